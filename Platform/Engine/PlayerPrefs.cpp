#include "Platform/Engine/PlayerPrefs.h"

#include "Platform/Engine/Application.h"
#include "Platform/Engine/Debug.h"
#include "Platform/Engine/MainThread.h"

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include <cerrno>
#include <cmath>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <limits>
#include <map>
#include <optional>
#include <iterator>
#include <unistd.h>
#include <variant>

#include "Platform/Engine/ResetRegistration.h"

namespace Engine {

namespace {

namespace fs = std::filesystem;
using Value = std::variant<int32_t, float, std::string>;

constexpr const char* kTempSuffix = ".tmp";

struct PrefsState {
    bool loaded = false;
    // The folder the store was read from; empty keeps everything in memory.
    fs::path folder;
    std::map<std::string, Value> values;
    bool crashBeforeRename = false;
};

PrefsState& State() {
    static PrefsState state;
    return state;
}

fs::path StorePath(const fs::path& folder) { return folder / PlayerPrefs::kStoreFileName; }

// JSON has no spelling for NaN or the infinities, so those floats are stored as text.
nlohmann::json FloatToJson(float value) {
    if (std::isnan(value)) return "NaN";
    if (std::isinf(value)) return value > 0 ? "Infinity" : "-Infinity";
    return value;
}

std::optional<float> FloatFromJson(const nlohmann::json& value) {
    if (value.is_number()) return static_cast<float>(value.get<double>());
    if (value.is_string()) {
        const std::string& text = value.get_ref<const std::string&>();
        if (text == "NaN") return std::numeric_limits<float>::quiet_NaN();
        if (text == "Infinity") return std::numeric_limits<float>::infinity();
        if (text == "-Infinity") return -std::numeric_limits<float>::infinity();
    }
    return std::nullopt;
}

std::optional<int32_t> IntFromJson(const nlohmann::json& value) {
    if (value.is_number_unsigned()) {
        auto number = value.get<uint64_t>();
        if (number > static_cast<uint64_t>(std::numeric_limits<int32_t>::max())) return std::nullopt;
        return static_cast<int32_t>(number);
    }
    if (value.is_number_integer()) {
        auto number = value.get<int64_t>();
        if (number < std::numeric_limits<int32_t>::min() || number > std::numeric_limits<int32_t>::max()) {
            return std::nullopt;
        }
        return static_cast<int32_t>(number);
    }
    return std::nullopt;
}

std::optional<Value> EntryFromJson(const nlohmann::json& entry) {
    if (!entry.is_object()) return std::nullopt;
    auto type = entry.find("type");
    auto value = entry.find("value");
    if (type == entry.end() || value == entry.end() || !type->is_string()) return std::nullopt;
    const std::string& name = type->get_ref<const std::string&>();
    if (name == "int") {
        if (auto number = IntFromJson(*value)) return Value(*number);
    } else if (name == "float") {
        if (auto number = FloatFromJson(*value)) return Value(*number);
    } else if (name == "string") {
        if (value->is_string()) return Value(value->get<std::string>());
    }
    return std::nullopt;
}

nlohmann::json EntryToJson(const Value& value) {
    nlohmann::json entry = nlohmann::json::object();
    if (const auto* number = std::get_if<int32_t>(&value)) {
        entry["type"] = "int";
        entry["value"] = *number;
    } else if (const auto* real = std::get_if<float>(&value)) {
        entry["type"] = "float";
        entry["value"] = FloatToJson(*real);
    } else {
        entry["type"] = "string";
        entry["value"] = std::get<std::string>(value);
    }
    return entry;
}

void WarnUnreadable(const fs::path& path, std::string_view reason) {
    Debug::LogWarning(fmt::format("PlayerPrefs: the store {} could not be read ({}); starting with no preferences",
                                  path.string(), reason));
}

// Reads the store into `values`. A missing store is simply empty; any other failure is one warning
// and an empty result.
std::map<std::string, Value> ReadStore(const fs::path& path) {
    std::error_code error;
    fs::file_status status = fs::status(path, error);
    if (status.type() == fs::file_type::not_found) return {};
    if (error) {
        WarnUnreadable(path, error.message());
        return {};
    }
    if (status.type() != fs::file_type::regular) {
        WarnUnreadable(path, "not a regular file");
        return {};
    }
    std::ifstream stream(path, std::ios::binary);
    if (!stream) {
        WarnUnreadable(path, std::strerror(errno));
        return {};
    }
    std::string text{std::istreambuf_iterator<char>(stream), std::istreambuf_iterator<char>()};
    if (stream.bad()) {
        WarnUnreadable(path, "read failed");
        return {};
    }
    nlohmann::json document = nlohmann::json::parse(text, nullptr, false);
    if (document.is_discarded()) {
        WarnUnreadable(path, "not valid JSON");
        return {};
    }
    if (!document.is_object()) {
        WarnUnreadable(path, "not a JSON object");
        return {};
    }
    std::map<std::string, Value> values;
    for (auto item = document.begin(); item != document.end(); ++item) {
        std::optional<Value> value = EntryFromJson(item.value());
        if (!value) {
            WarnUnreadable(path, fmt::format("malformed entry \"{}\"", item.key()));
            return {};
        }
        values.emplace(item.key(), std::move(*value));
    }
    return values;
}

PrefsState& Loaded() {
    PrefsState& state = State();
    if (!state.loaded) {
        state.loaded = true;
        state.folder = Application::persistentDataPath();
        state.values.clear();
        if (!state.folder.empty()) state.values = ReadStore(StorePath(state.folder));
    }
    return state;
}

template <typename T>
T Get(const std::string& key, T defaultValue) {
    PrefsState& state = Loaded();
    auto found = state.values.find(key);
    if (found == state.values.end()) return defaultValue;
    if (const T* value = std::get_if<T>(&found->second)) return *value;
    return defaultValue;
}

bool WriteAll(int fd, const std::string& data) {
    size_t written = 0;
    while (written < data.size()) {
        ssize_t result = ::write(fd, data.data() + written, data.size() - written);
        if (result < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        written += static_cast<size_t>(result);
    }
    return true;
}

void LogSaveError(const fs::path& path, std::string_view what) {
    Debug::LogError(fmt::format("PlayerPrefs: could not save {}: {}", path.string(), what));
}

// Makes the rename itself durable; a failure here only weakens durability, so it is not reported.
void SyncFolder(const fs::path& folder) {
    int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

}  // namespace

void PlayerPrefs::SetInt(const std::string& key, int32_t value) {
    MainThread::Check("PlayerPrefs::SetInt");
    Loaded().values[key] = value;
}
int32_t PlayerPrefs::GetInt(const std::string& key, int32_t defaultValue) { return Get(key, defaultValue); }
void PlayerPrefs::SetFloat(const std::string& key, float value) {
    MainThread::Check("PlayerPrefs::SetFloat");
    Loaded().values[key] = value;
}
float PlayerPrefs::GetFloat(const std::string& key, float defaultValue) { return Get(key, defaultValue); }
void PlayerPrefs::SetString(const std::string& key, const std::string& value) {
    MainThread::Check("PlayerPrefs::SetString");
    Loaded().values[key] = value;
}
std::string PlayerPrefs::GetString(const std::string& key, const std::string& defaultValue) {
    return Get(key, defaultValue);
}

bool PlayerPrefs::HasKey(const std::string& key) { return Loaded().values.count(key) > 0; }
void PlayerPrefs::DeleteKey(const std::string& key) {
    MainThread::Check("PlayerPrefs::DeleteKey");
    Loaded().values.erase(key);
}
void PlayerPrefs::DeleteAll() {
    MainThread::Check("PlayerPrefs::DeleteAll");
    Loaded().values.clear();
}

void PlayerPrefs::Save() {
    MainThread::Check("PlayerPrefs::Save");
    PrefsState& state = Loaded();
    if (state.folder.empty()) {
        Debug::LogWarning("PlayerPrefs: no persistent-data folder is configured; preferences are kept in memory only");
        return;
    }
    const fs::path store = StorePath(state.folder);
    fs::path temp = store;
    temp += kTempSuffix;

    nlohmann::json document = nlohmann::json::object();
    for (const auto& [key, value] : state.values) document[key] = EntryToJson(value);
    const std::string text = document.dump(2, ' ', false, nlohmann::json::error_handler_t::replace) + "\n";

    std::error_code error;
    fs::create_directories(state.folder, error);
    if (error) {
        LogSaveError(store, error.message());
        return;
    }
    int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0) {
        LogSaveError(store, std::strerror(errno));
        return;
    }
    bool ok = WriteAll(fd, text) && ::fsync(fd) == 0;
    int savedErrno = errno;
    if (::close(fd) != 0 && ok) {
        ok = false;
        savedErrno = errno;
    }
    if (!ok) {
        LogSaveError(store, std::strerror(savedErrno));
        fs::remove(temp, error);
        return;
    }
    if (state.crashBeforeRename) {
        state.crashBeforeRename = false;
        return;
    }
    if (::rename(temp.c_str(), store.c_str()) != 0) {
        LogSaveError(store, std::strerror(errno));
        fs::remove(temp, error);
        return;
    }
    SyncFolder(state.folder);
}

void PlayerPrefs::Reload() {
    MainThread::Check("PlayerPrefs::Reload");
    State().loaded = false;
    Loaded();
}

void PlayerPrefs::CrashNextSaveBeforeRenameForTesting() { State().crashBeforeRename = true; }

void PlayerPrefs::ResetForTests() { State() = PrefsState{}; }

}  // namespace Engine

namespace {

const Engine::ResetRegistration kReset{Engine::ResetLayer::Engine, "PlayerPrefs",
                                       &Engine::PlayerPrefs::ResetForTests};

}  // namespace
