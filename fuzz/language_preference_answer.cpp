// The Java side's answer to GetLanguagePreference, through the facade: a preference or the JSON
// reader's error; nothing else comes out and nothing is logged at exception level.

#include <string>

#include "Velkin/Runtime/Model/JsonReaderException.h"
#include "Velkin/Runtime/VelkinSDK.h"
#include "fuzz/FuzzEnvironment.h"
#include "tests/support/Java/VelkinSdkWrapperStub.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Fuzz::FuzzEnvironment& env = Fuzz::FuzzEnvironment::Begin();
    env.Sdk().SetText("GetLanguagePreference", std::string(Fuzz::AsText(data, size)));
    try {
        Velkin::VelkinSDK::GetLanguagePreference();
    } catch (const Velkin::Core::JsonReaderException&) {
    }
    env.CheckNoExceptionLogged();
    env.CheckNoControlCharactersLogged(false);
    return 0;
}
