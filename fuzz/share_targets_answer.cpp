// The Java side's answer to GetAvailableShareTargets, through the facade: a list of targets,
// absent, or the JSON reader's error; nothing else comes out and nothing is logged at exception
// level.

#include <string>

#include "Velkin/Runtime/Model/JsonReaderException.h"
#include "Velkin/Runtime/VelkinSDK.h"
#include "fuzz/FuzzEnvironment.h"
#include "tests/support/Java/VelkinSdkWrapperStub.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Fuzz::FuzzEnvironment& env = Fuzz::FuzzEnvironment::Begin();
    env.Sdk().SetText("GetAvailableShareTargets", std::string(Fuzz::AsText(data, size)));
    try {
        Velkin::VelkinSDK::GetAvailableShareTargets();
    } catch (const Velkin::Core::JsonReaderException&) {
    }
    env.CheckNoExceptionLogged();
    env.CheckNoControlCharactersLogged(false);
    return 0;
}
