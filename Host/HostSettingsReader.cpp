#include "Host/HostSettingsReader.h"

#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <fstream>
#include <limits>
#include <nlohmann/json.hpp>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <system_error>
#include <vector>

#include "EngineLauncher/LauncherSettings.h"
#include "Host/SettingsError.h"
#include "Platform/Crypto/Base64.h"
#include "Platform/Engine/CultureInfo.h"
#include "Platform/Engine/JsonReader.h"
#include "Platform/Engine/LogText.h"

namespace Host {

namespace {

using Json = nlohmann::json;

// The settings file is small and flat; anything nested deeper is not a settings file.
constexpr std::size_t kMaxDepth = 16;

// Names are compared exactly, including case, and a feature outside this list stops the read, so a
// new feature has to be added here before a settings file can use it.
constexpr std::array<std::string_view, 6> kFeatureNames = {"UPDATE_GAME",      "QUIT",
                                                           "PRODUCT_QUANTITY", "BRINDLE_ACCOUNT",
                                                           "CONTACT_SUPPORT",  "REPORT_DOUYIN_CUSTOM_EVENT"};

// Walks the document, naming each setting by its dotted path in the errors it raises.
class Walker {
public:
    // The walker keeps a reference to the document, which must outlive it. The folder is taken
    // from file_ because the parameter has already been moved from.
    Walker(const Json& root, std::filesystem::path file) : root_(root), file_(std::move(file)) {
        folder_ = file_.parent_path();
        // A bare name such as "settings.json" has an empty parent path; "." makes its relative
        // settings resolve against the current folder.
        if (folder_.empty()) folder_ = ".";
    }

    // Being noreturn lets callers use a value right after its check, and lets Language and
    // Reachability end in a call to this without a return statement.
    [[noreturn]] void Fail(std::string_view setting, std::string_view problem) const {
        throw SettingsError(file_, setting, problem);
    }

    // The member at the dotted path, or null when a member on the way is missing.
    const Json* Find(std::string_view path) const {
        // For "app.screen.width" the loop steps through app, screen and width, while walked holds
        // the part already passed. If screen is a number, the error therefore names "app.screen",
        // the member that is wrong, and not the full path. A missing member gives null, but a
        // non-object on the way throws, even for optional settings.
        const Json* node = &root_;
        std::string_view rest = path;
        std::string walked;
        while (!rest.empty()) {
            size_t dot = rest.find('.');
            std::string_view name = rest.substr(0, dot);
            if (!node->is_object()) Fail(walked, "must be an object");
            auto found = node->find(std::string(name));
            if (found == node->end()) return nullptr;
            node = &*found;
            walked += walked.empty() ? std::string(name) : "." + std::string(name);
            rest = dot == std::string_view::npos ? std::string_view() : rest.substr(dot + 1);
        }
        return node;
    }

    const Json& Required(std::string_view path) const {
        const Json* node = Find(path);
        // A member holding JSON null is present, so it passes here and fails the caller's type
        // check instead of being reported as missing.
        if (node == nullptr) Fail(path, "is missing");
        return *node;
    }

    std::string String(std::string_view path) const { return StringOf(path, Required(path)); }
    // Only an absent member gives nullopt. One that is present with another type, null included,
    // is an error, so a mistyped optional setting is not silently ignored.
    std::optional<std::string> OptionalString(std::string_view path) const {
        const Json* node = Find(path);
        if (node == nullptr) return std::nullopt;
        return StringOf(path, *node);
    }
    // Takes the node separately from its path so that array elements, which Find cannot reach, get
    // the same check and an error under a path of their own.
    std::string StringOf(std::string_view path, const Json& node) const {
        if (!node.is_string()) Fail(path, "must be a string");
        return node.get<std::string>();
    }
    std::string NonEmpty(std::string_view path) const {
        std::string text = String(path);
        if (text.empty()) Fail(path, "must not be empty");
        return text;
    }

    int64_t Integer(std::string_view path, int64_t low, int64_t high) const {
        return IntegerOf(path, Required(path), low, high);
    }
    int64_t IntegerOf(std::string_view path, const Json& node, int64_t low, int64_t high) const {
        // True for signed and unsigned integers alike, but not for a number written with a
        // fraction: 1280.0 is refused.
        if (!node.is_number_integer()) Fail(path, "must be an integer");
        // An unsigned value beyond the int64 range would turn negative in the conversion below, so
        // it is compared while still unsigned. The cast needs high to be zero or more, which holds
        // for each call in these readers.
        if (node.is_number_unsigned() && node.get<uint64_t>() > static_cast<uint64_t>(high)) {
            Fail(path, fmt::format("must be from {} to {}", low, high));
        }
        int64_t value = node.get<int64_t>();
        if (value < low || value > high) Fail(path, fmt::format("must be from {} to {}", low, high));
        return value;
    }

    std::filesystem::path Path(const std::string& text) const {
        std::filesystem::path value(text);
        // With the settings in /opt/host, "../res" becomes /opt/res. The dots are removed by text
        // alone, without following symbolic links, and an absolute path is returned as written.
        return value.is_absolute() ? value : (folder_ / value).lexically_normal();
    }
    // A folder that must exist.
    std::string Folder(std::string_view path, const std::string& text) const {
        // Joined to the settings folder, an empty text would name that folder itself and pass the
        // directory check, so it is refused first.
        if (text.empty()) Fail(path, "must not be empty");
        std::filesystem::path folder = Path(text);
        std::error_code error;
        // The error_code overload does not throw. A path that cannot be examined counts as no
        // folder and ends in the same SettingsError.
        if (!std::filesystem::is_directory(folder, error)) Fail(path, "must name an existing folder");
        return folder.string();
    }
    // A file that must exist.
    std::string File(std::string_view path, const std::string& text) const {
        if (text.empty()) Fail(path, "must not be empty");
        std::filesystem::path file = Path(text);
        std::error_code error;
        if (!std::filesystem::is_regular_file(file, error)) Fail(path, "must name an existing file");
        return file.string();
    }
    std::string Url(std::string_view path) const {
        std::string url = String(path);
        // Checks just the lower-case scheme and the absence of blanks and line breaks.
        // Placeholders such as {0} pass through unchanged for later use.
        if (!(url.starts_with("https://") || url.starts_with("http://")) ||
            url.find_first_of(" \t\r\n") != std::string::npos) {
            Fail(path, "must be an http or https URL");
        }
        return url;
    }

private:
    const Json& root_;
    std::filesystem::path file_;
    std::filesystem::path folder_;
};

Engine::SystemLanguage Language(const Walker& walker) {
    std::string name = walker.String("app.language");
    // Tries each code from 0 up to Russian, so that must stay the highest language a file may
    // name; one added after it is not found until this bound moves.
    for (int code = 0; code <= static_cast<int>(Engine::SystemLanguage::Russian); ++code) {
        auto language = static_cast<Engine::SystemLanguage>(code);
        if (Engine::SystemLanguageName(language) == name) return language;
    }
    walker.Fail("app.language", "must name a system language (\"English\", \"ChineseSimplified\", ...)");
}

Engine::NetworkReachability Reachability(const Walker& walker) {
    std::string name = walker.String("app.reachability");
    if (name == "wifi") return Engine::NetworkReachability::ReachableViaLocalAreaNetwork;
    if (name == "carrier") return Engine::NetworkReachability::ReachableViaCarrierDataNetwork;
    if (name == "none") return Engine::NetworkReachability::NotReachable;
    walker.Fail("app.reachability", "must be \"wifi\", \"carrier\" or \"none\"");
}

void ReadApp(const Walker& walker, HostSettings& settings) {
    // Checking the section first makes a missing "app" the setting that is named; going straight
    // to its members would report "app.version" as missing.
    if (!walker.Required("app").is_object()) walker.Fail("app", "must be an object");
    Engine::ApplicationSettings& app = settings.app;
    app.version = walker.NonEmpty("app.version");
    for (char c : app.version) {
        // Looks at characters and not at the number of parts: "1.2.3" passes, "1.2b" does not.
        if (!(c == '.' || (c >= '0' && c <= '9'))) walker.Fail("app.version", "must be a dotted version");
    }
    // The upper bound is the int32 maximum, so narrowing from int64 loses nothing.
    settings.platformCode =
        static_cast<int>(walker.Integer("app.platform", 1, std::numeric_limits<int32_t>::max()));
    app.systemLanguage = Language(walker);
    app.internetReachability = Reachability(walker);
    if (!walker.Required("app.screen").is_object()) walker.Fail("app.screen", "must be an object");
    app.screenWidth = static_cast<int>(walker.Integer("app.screen.width", 1, 16384));
    app.screenHeight = static_cast<int>(walker.Integer("app.screen.height", 1, 16384));
    // Without the member, the device model keeps the default from ApplicationSettings.
    if (auto model = walker.OptionalString("app.deviceModel")) app.deviceModel = *model;
    // A desktop player: the clients write their files (the analytics events among them).
    app.platform = Engine::RuntimePlatform::LinuxPlayer;
}

void ReadFolders(const Walker& walker, HostSettings& settings, bool makeFolders) {
    if (!walker.Required("folders").is_object()) walker.Fail("folders", "must be an object");
    std::string persistent = walker.String("folders.persistentData");
    if (persistent.empty()) walker.Fail("folders.persistentData", "must not be empty");
    std::filesystem::path persistentFolder = walker.Path(persistent);
    std::error_code error;
    // The result of making the folder is not examined here, because the directory check that
    // follows decides. A folder that already exists passes, and with makeFolders false it has to
    // exist beforehand.
    if (makeFolders) std::filesystem::create_directories(persistentFolder, error);
    if (!std::filesystem::is_directory(persistentFolder, error)) {
        walker.Fail("folders.persistentData", "must name a folder that exists or can be made");
    }
    settings.app.persistentDataPath = persistentFolder.string();
    // The packed files are a folder or a zip archive.
    std::string streaming = walker.String("folders.streamingAssets");
    if (streaming.empty()) walker.Fail("folders.streamingAssets", "must not be empty");
    std::filesystem::path streamingPath = walker.Path(streaming);
    // Existence is enough because either kind is accepted; the contents are not opened here.
    if (!std::filesystem::exists(streamingPath, error)) {
        walker.Fail("folders.streamingAssets", "must name an existing folder or zip archive");
    }
    settings.app.streamingAssetsPath = streamingPath.string();
    settings.app.resourcesPath = walker.Folder("folders.resources", walker.String("folders.resources"));
    // Leaving the member out keeps imagesFolder empty, whereas a member with an empty text is
    // refused by Folder. The loadFile member below works the same way.
    if (auto images = walker.OptionalString("folders.images")) {
        settings.imagesFolder = walker.Folder("folders.images", *images);
    }
    if (auto loadFile = walker.OptionalString("folders.loadFile")) {
        settings.loadFileFolder = walker.Folder("folders.loadFile", *loadFile);
    }
}

void ReadSecrets(const Walker& walker, HostSettings& settings) {
    if (!walker.Required("cipher").is_object()) walker.Fail("cipher", "must be an object");
    settings.cipherKey = walker.String("cipher.key");
    size_t keySize = settings.cipherKey.size();
    if (keySize != 16 && keySize != 24 && keySize != 32)
        walker.Fail("cipher.key", "must be 16, 24 or 32 bytes long");
    settings.cipherIv = walker.String("cipher.iv");
    if (settings.cipherIv.size() != 16) walker.Fail("cipher.iv", "must be 16 bytes long");
    settings.packageKey = LauncherSettings::DecodePackageKey(walker.String("packagePublicKey"));
    if (!settings.packageKey) walker.Fail("packagePublicKey", "must be the Base64 text of 32 bytes");
}

void ReadScrambler(const Walker& walker, HostSettings& settings) {
    // Leaving out the whole section keeps the default scrambler. Once it is present, every member
    // is required, so a file cannot mix its own values with defaults.
    const Json* scrambler = walker.Find("scrambler");
    if (scrambler == nullptr) return;
    if (!scrambler->is_object()) walker.Fail("scrambler", "must be an object");
    HotUpdate::ScramblerSettings& out = settings.scrambler;
    // The same limit serves positions, moduli and remainders. Together with the lower bound of 0
    // it keeps the casts to size_t from changing a value.
    constexpr int64_t kMaxPosition = std::numeric_limits<int32_t>::max();
    out.headKey = static_cast<uint8_t>(walker.Integer("scrambler.headKey", 0, 255));
    out.key = static_cast<uint8_t>(walker.Integer("scrambler.key", 0, 255));
    out.keyBoundary = static_cast<size_t>(walker.Integer("scrambler.keyBoundary", 0, kMaxPosition));
    out.headEnd = static_cast<size_t>(walker.Integer("scrambler.headEnd", 0, kMaxPosition));
    const Json& windows = walker.Required("scrambler.windows");
    if (!windows.is_array() || windows.size() != 3)
        walker.Fail("scrambler.windows", "must be an array of 3 windows");
    // Find descends through objects only, so elements are taken from the array by index and the
    // path is built for messages. Indexes count from 0: the modulus of the second window is
    // "scrambler.windows.1.2".
    for (size_t i = 0; i < 3; ++i) {
        std::string path = fmt::format("scrambler.windows.{}", i);
        const Json& window = windows[i];
        if (!window.is_array() || window.size() != 4) {
            walker.Fail(path, "must be [begin, end, modulus, remainder]");
        }
        size_t values[4];
        for (size_t j = 0; j < 4; ++j) {
            values[j] = static_cast<size_t>(
                walker.IntegerOf(fmt::format("{}.{}", path, j), window[j], 0, kMaxPosition));
        }
        out.windows[i] = HotUpdate::ScramblerWindow{values[0], values[1], values[2], values[3]};
    }
    // The scrambler's constructor is used as the check of how the windows relate, and the object
    // is then dropped. Its invalid_argument is turned into a SettingsError, the type HostApp
    // catches to print one line and exit with status 2.
    try {
        HotUpdate::GameDllScrambler check(out);
    } catch (const std::invalid_argument&) {
        walker.Fail("scrambler.windows", "must follow each other in order, each modulus above its remainder");
    }
}

void ReadJava(const Walker& walker, HostSettings& settings) {
    if (!walker.Required("java").is_object()) walker.Fail("java", "must be an object");
    settings.javaChannel = walker.String("java.channel");
    settings.javaVariant = walker.String("java.variant");
    settings.javaDistro = walker.String("java.distro");
    // The member is required but may be an empty array, which leaves javaFeatures empty. Repeated
    // names are kept, in the order of the file.
    const Json& features = walker.Required("java.features");
    if (!features.is_array()) walker.Fail("java.features", "must be an array of feature names");
    for (size_t i = 0; i < features.size(); ++i) {
        std::string path = fmt::format("java.features.{}", i);
        std::string name = walker.StringOf(path, features[i]);
        bool known = false;
        for (std::string_view feature : kFeatureNames) known = known || feature == name;
        if (!known) walker.Fail(path, "must name a feature (\"UPDATE_GAME\", \"QUIT\", ...)");
        settings.javaFeatures.push_back(std::move(name));
    }
}

// Every member the reader knows: objects it walks into and the settings below them (arrays and
// plain values are leaves).
constexpr std::array<std::string_view, 7> kKnownObjects = {"app", "app.screen", "folders", "urls",
                                                           "cipher", "scrambler", "java"};
constexpr std::array<std::string_view, 30> kKnownLeaves = {
    "app.version",        "app.platform",          "app.language",      "app.reachability",
    "app.screen.width",   "app.screen.height",     "app.deviceModel",   "folders.persistentData",
    "folders.streamingAssets", "folders.resources", "folders.images",   "folders.loadFile",
    "urls.conf",          "urls.confChannel",      "urls.update",       "caBundle",
    "cipher.key",         "cipher.iv",             "packagePublicKey",  "scrambler.key",
    "scrambler.keyBoundary", "scrambler.headKey",  "scrambler.headEnd", "scrambler.windows",
    "timeZone",           "culture",               "java.channel",      "java.variant",
    "java.distro",        "java.features"};

template <size_t N>
bool Listed(const std::array<std::string_view, N>& names, std::string_view name) {
    return std::find(names.begin(), names.end(), name) != names.end();
}

void FindUnknown(const Json& node, const std::string& prefix, std::vector<std::string>& unknown) {
    for (auto it = node.begin(); it != node.end(); ++it) {
        const std::string path = prefix.empty() ? it.key() : prefix + "." + it.key();
        if (Listed(kKnownObjects, path) && it->is_object()) {
            FindUnknown(*it, path, unknown);
        } else if (!Listed(kKnownLeaves, path) && !Listed(kKnownObjects, path)) {
            unknown.push_back(path);
        }
    }
}

std::string SystemWords(int error) { return std::error_code(error, std::generic_category()).message(); }

}  // namespace

HostSettings HostSettingsReader::Read(const std::filesystem::path& file, std::optional<std::string>* warning) {
    // Told apart, as the user's fix differs: a folder named in place of the file, a file that is
    // not there, one that is there but cannot be read.
    std::error_code error;
    const std::filesystem::file_status status = std::filesystem::status(file, error);
    if (std::filesystem::is_directory(status)) throw SettingsError(file, "is a folder, not a settings file");
    if (status.type() == std::filesystem::file_type::not_found) {
        throw SettingsError(file, "does not exist (" + SystemWords(ENOENT) + ")");
    }
    errno = 0;
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        const int reason = errno != 0 ? errno : (error ? error.value() : EIO);
        throw SettingsError(file, "cannot be read (" + SystemWords(reason) + ")");
    }
    std::ostringstream text;
    text << in.rdbuf();
    if (in.bad()) throw SettingsError(file, "cannot be read (" + SystemWords(errno != 0 ? errno : EIO) + ")");
    return Parse(text.str(), file, true, warning);
}

HostSettings HostSettingsReader::Parse(std::string_view text, const std::filesystem::path& file,
                                       bool makeFolders, std::optional<std::string>* warning) {
    if (Engine::JsonReader::FindTooDeep(text, kMaxDepth)) {
        throw SettingsError(file, fmt::format("is nested deeper than {} levels", kMaxDepth));
    }
    std::string problem;
    std::optional<Json> document = Engine::JsonReader::Parse<Json>(text, &problem);
    if (!document) throw SettingsError(file, "is not JSON (" + problem + ")");
    if (!document->is_object()) throw SettingsError(file, "must hold a JSON object");
    Walker walker(*document, file);
    HostSettings settings;
    ReadApp(walker, settings);
    ReadFolders(walker, settings, makeFolders);
    if (!walker.Required("urls").is_object()) walker.Fail("urls", "must be an object");
    settings.confUrl = walker.Url("urls.conf");
    settings.confChannelUrl = walker.Url("urls.confChannel");
    settings.updateUrl = walker.Url("urls.update");
    settings.caBundle = walker.File("caBundle", walker.String("caBundle"));
    ReadSecrets(walker, settings);
    ReadScrambler(walker, settings);
    settings.timeZone = walker.NonEmpty("timeZone");
    settings.culture = walker.String("culture");
    if (Engine::CultureInfo::GetCulture(settings.culture) == nullptr) {
        walker.Fail("culture", "must name a known culture (\"zh-CN\", \"en-US\", ...)");
    }
    ReadJava(walker, settings);
    std::vector<std::string> unknown;
    FindUnknown(*document, "", unknown);
    if (warning != nullptr && !unknown.empty()) {
        std::string line = "launcher-host: " + Engine::LogText::Escape(file.string()) + ": unknown settings, ignored:";
        for (size_t i = 0; i < unknown.size(); ++i) {
            line += (i == 0 ? " \"" : ", \"") + Engine::LogText::Escape(unknown[i]) + "\"";
        }
        *warning = line;
    }
    return settings;
}

}  // namespace Host
