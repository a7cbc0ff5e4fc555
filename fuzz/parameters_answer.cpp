// The Java side's start-up parameters (GetParameters), read as the crash-report and analytics
// set-up read them: into their parameter records. The only error that may come out is the JSON
// reader's, and neither it nor any log line quotes a secret value of the answer.

#include <string>

#include "Velkin/Runtime/Core/SentryManager.h"
#include "Velkin/Runtime/Core/ThinkingDataManager.h"
#include "Velkin/Runtime/Model/JsonReaderException.h"
#include "Velkin/Runtime/Native/Native.h"
#include "fuzz/FuzzEnvironment.h"
#include "tests/support/Java/VelkinSdkWrapperStub.h"

namespace {

// The reader's error for the answer the Java side holds now, or "" when it reads.
template <class T>
std::string ErrorOf() {
    try {
        Velkin::Platform::Native::GetParameters<T>();
    } catch (const Velkin::Core::JsonReaderException& error) {
        return error.what();
    }
    return {};
}

template <class T>
void ReadAs(Fuzz::FuzzEnvironment& env, const std::string& text, const std::vector<std::string>& secrets) {
    const std::string message = ErrorOf<T>();
    for (const std::string& secret : secrets) {
        if (message.find(secret) == std::string::npos) continue;
        // A secret that happens to be one of the reader's own words ("syntax") stays in the
        // message when the answer holds another secret; a quoted one does not.
        env.Sdk().SetParametersText(Fuzz::WithTwinOf(text, secret));
        const std::string twinMessage = ErrorOf<T>();
        env.Sdk().SetParametersText(text);
        Fuzz::Check(twinMessage.find(secret) != std::string::npos,
                    "the reader's error quotes a secret value");
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Fuzz::FuzzEnvironment& env = Fuzz::FuzzEnvironment::Begin();
    const std::string text(Fuzz::AsText(data, size));
    const std::vector<std::string> secrets = Fuzz::SecretValuesIn(text);
    env.Sdk().SetParametersText(text);

    ReadAs<Velkin::Core::SentryManager::Parameters>(env, text, secrets);
    ReadAs<Velkin::Core::ThinkingDataManager::Parameters>(env, text, secrets);

    env.CheckNoExceptionLogged();
    env.CheckNoSecretLogged(secrets);
    return 0;
}
