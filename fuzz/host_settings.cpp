// The host's settings file as a user writes it, read by the host's settings reader. Whatever the
// text, the reader either gives settings or raises its one-line error, that line is a single
// line naming the file, and it never quotes a value of the file's secrets (the cipher key and
// IV, the package key).

#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "Host/HostSettingsReader.h"
#include "Host/SettingsError.h"
#include "Platform/Engine/JsonReader.h"
#include "fuzz/FuzzEnvironment.h"

namespace {

// A folder with what a good file names: the packed files, the resources, the CA bundle and the
// persistent-data folder (the reader is told not to make folders, so nothing is created).
const std::filesystem::path& Folder() {
    static const std::filesystem::path folder = [] {
        std::filesystem::path root = std::filesystem::temp_directory_path() / "fuzz-host-settings";
        for (const char* sub : {"streaming", "resources", "data", "images"}) {
            std::filesystem::create_directories(root / sub);
        }
        Fuzz::WriteFile(root / "ca.pem", "");
        return root;
    }();
    return folder;
}

// The error line for a text, or "" when the text reads as settings.
std::string ErrorLineFor(std::string_view text, const std::filesystem::path& file) {
    try {
        Host::HostSettingsReader::Parse(text, file, false);
    } catch (const Host::SettingsError& error) {
        return error.what();
    }
    return {};
}

// The texts of the secret settings, when the input holds them.
std::vector<std::string> SecretsOf(std::string_view text) {
    std::vector<std::string> secrets = Fuzz::SecretValuesIn(text);
    std::optional<nlohmann::json> document = Engine::JsonReader::Parse<nlohmann::json>(text);
    if (!document || !document->is_object()) return secrets;
    auto add = [&](const nlohmann::json* value) {
        // Short texts turn up in any message by chance.
        if (value != nullptr && value->is_string() && value->get_ref<const std::string&>().size() >= 6) {
            secrets.push_back(value->get<std::string>());
        }
    };
    if (auto cipher = document->find("cipher"); cipher != document->end() && cipher->is_object()) {
        if (auto key = cipher->find("key"); key != cipher->end()) add(&*key);
        if (auto iv = cipher->find("iv"); iv != cipher->end()) add(&*iv);
    }
    if (auto key = document->find("packagePublicKey"); key != document->end()) add(&*key);
    return secrets;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Fuzz::FuzzEnvironment& env = Fuzz::FuzzEnvironment::Begin();
    const std::string_view text = Fuzz::AsText(data, size);
    const std::filesystem::path file = Folder() / "settings.json";
    const std::string prefix = "launcher-host: " + file.string() + ": ";
    try {
        Host::HostSettings settings = Host::HostSettingsReader::Parse(text, file, false);
        Fuzz::Check(!settings.app.persistentDataPath.empty(), "settings without a persistent-data folder");
    } catch (const Host::SettingsError& error) {
        const std::string line = error.what();
        Fuzz::Check(line.rfind(prefix, 0) == 0, "a settings error that does not name the file");
        Fuzz::Check(line.find('\n') == std::string::npos && line.find('\r') == std::string::npos,
                    "a settings error of more than one line");
        for (const std::string& secret : SecretsOf(text)) {
            if (line.find(secret) == std::string::npos) continue;
            // A secret that happens to be one of the reader's own words ("syntax") is still in
            // the line when the document holds another secret; a quoted one is not.
            const std::string twinLine = ErrorLineFor(Fuzz::WithTwinOf(text, secret), file);
            Fuzz::Check(twinLine.find(secret) != std::string::npos, "a settings error quotes a secret");
        }
    }
    env.CheckNoExceptionLogged();
    return 0;
}
