// The enciphered preferences (BaseUtil): a stored value taken from the input is deciphered as
// the client reads it, and the input as plain text is enciphered, stored and read back. Nothing
// raises, a value that does not decipher reads as "", a round trip gives the text back without
// logging, and no line ever holds the cipher's key or IV.

#include <string>

#include "Platform/Engine/PlayerPrefs.h"
#include "Platform/Engine/Utf8.h"
#include "ThirdParty/Util/BaseUtil.h"
#include "fuzz/FuzzEnvironment.h"

using ThirdParty::BaseUtil;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Fuzz::FuzzEnvironment& env = Fuzz::FuzzEnvironment::Begin();
    const std::string text(Fuzz::AsText(data, size));

    Engine::PlayerPrefs::SetString("stored", text);
    const std::string read = BaseUtil::LoadDecryptString("stored", "the default");
    if (text.empty()) Fuzz::Check(read == "the default", "an empty stored value does not give the default");
    if (!text.empty())
        Fuzz::Check(read == BaseUtil::DecryptStr(text), "a stored value reads unlike its decipher");
    env.CheckNoSecretLogged({std::string(Fuzz::kPlantedCipherKey), std::string(Fuzz::kPlantedCipherIv)});

    // Texts of the system are UTF-8, so the plain text is the input made valid.
    const std::string plain = Engine::Utf8::Decode(text);
    if (plain.empty()) return 0;
    env.ClearLog();
    BaseUtil::SaveEncryptString("roundtrip", plain);
    Fuzz::Check(BaseUtil::LoadDecryptString("roundtrip", "the default") == plain,
                "an enciphered value does not read back");
    Fuzz::Check(env.Log().empty(), "a round trip logged a line");
    return 0;
}
