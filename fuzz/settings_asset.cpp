// The SDK's settings asset "VelkinSDKSettings" as found in the resources folder, read through
// the engine's resources and the SDK's Configuration (and the facade's GetGameId). The only
// errors are the documented ones (missing asset, missing required value), and neither they nor
// any log line quote the publishable key.

#include <stdexcept>
#include <string>

#include "Platform/Engine/Resources.h"
#include "Velkin/Runtime/Core/Configuration.h"
#include "Velkin/Runtime/Core/FileNotFoundException.h"
#include "Velkin/Runtime/VelkinSDK.h"
#include "fuzz/FuzzEnvironment.h"

namespace {

void CheckMessage(const std::exception& error, const std::vector<std::string>& secrets) {
    const std::string message = error.what();
    for (const std::string& secret : secrets) {
        Fuzz::Check(message.find(secret) == std::string::npos, "a settings error quotes the publishable key");
    }
}

template <class Read>
void ReadSettings(Read&& read, const std::vector<std::string>& secrets) {
    try {
        read();
    } catch (const Velkin::Core::FileNotFoundException& error) {
        CheckMessage(error, secrets);
    } catch (const std::invalid_argument& error) {
        CheckMessage(error, secrets);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Fuzz::FuzzEnvironment& env = Fuzz::FuzzEnvironment::Begin();
    const std::string text(Fuzz::AsText(data, size));
    Fuzz::WriteFile(env.ResourcesPath() / (std::string(Velkin::Configuration::ConfigName) + ".json"), text);
    const std::vector<std::string> secrets = Fuzz::SecretValuesIn(text);

    ReadSettings([] { (void)Velkin::Configuration::Instance(); }, secrets);
    ReadSettings([] { (void)Velkin::VelkinSDK::GetGameId(); }, secrets);
    // Once the engine drops the asset, the next read loads it again.
    Engine::Resources::ResetForTests();
    ReadSettings([] { (void)Velkin::Configuration::Instance(); }, secrets);

    env.CheckNoExceptionLogged();
    env.CheckNoSecretLogged(secrets);
    env.CheckNoControlCharactersLogged(false);
    return 0;
}
