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

template <class T>
void ReadAs(const std::vector<std::string>& secrets) {
    try {
        Velkin::Platform::Native::GetParameters<T>();
    } catch (const Velkin::Core::JsonReaderException& error) {
        const std::string message = error.what();
        for (const std::string& secret : secrets) {
            Fuzz::Check(message.find(secret) == std::string::npos,
                        "the reader's error quotes a secret value");
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Fuzz::FuzzEnvironment& env = Fuzz::FuzzEnvironment::Begin();
    const std::string text(Fuzz::AsText(data, size));
    const std::vector<std::string> secrets = Fuzz::SecretValuesIn(text);
    env.Sdk().SetParametersText(text);

    ReadAs<Velkin::Core::SentryManager::Parameters>(secrets);
    ReadAs<Velkin::Core::ThinkingDataManager::Parameters>(secrets);

    env.CheckNoExceptionLogged();
    env.CheckNoSecretLogged(secrets);
    return 0;
}
