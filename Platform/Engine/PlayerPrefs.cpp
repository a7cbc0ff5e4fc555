/*
 * Serves typed preferences from one process-wide map and exchanges that map with a JSON file as a
 * whole. Public calls reach the map through Loaded, which reads the file on first use; sets and
 * deletes then change memory alone until Save. Reading and saving are linked by the keepStoreAside
 * flag: a file that defeated the reader is linked under another name before a rename replaces it.
 * Save builds the complete temporary file first, so each earlier failure leaves the store's name
 * pointing at the old contents.
 */
#include "Platform/Engine/PlayerPrefs.h"

#include "Platform/Engine/Application.h"
#include "Platform/Engine/Debug.h"
#include "Platform/Engine/JsonReader.h"
#include "Platform/Engine/LogText.h"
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

// The temporary file sits in the store's own folder because rename replaces a file atomically only
// within one file system.
constexpr const char* kTempSuffix = ".tmp";
constexpr const char* kKeptSuffix = ".unreadable";

struct PrefsState {
    // False means the other fields may be stale: the next call to Loaded refills the folder, the
    // values and keepStoreAside.
    bool loaded = false;
    // The folder the store was read from; empty keeps everything in memory.
    fs::path folder;
    // The variant's alternative is the stored type, so writing a key with another setter changes
    // its type as well as its value.
    std::map<std::string, Value> values;
    // The store on disk could not be read: the next save keeps it aside before replacing it.
    bool keepStoreAside = false;
    // One-shot flag for tests. Reload leaves it set, while ResetForTests clears it with the rest.
    bool crashBeforeRename = false;
};

// A function-local static is built on first call, so code running during static initialisation can
// use it in any order.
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

// Accepts any JSON number, so an integer such as 2 loads as 2.0f. The three texts mirror
// FloatToJson; any other string gives nullopt, and ReadStore then skips the entry.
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
    // The unsigned test must come first, because the library's is_number_integer is also true for
    // unsigned values and reading a huge one as int64_t would wrap. For example, 2147483648 is
    // rejected here, while -2147483648 passes the signed branch below. A number with a fraction or
    // exponent, such as 3.0, matches neither branch and gives nullopt.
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
    // The type must be known to be a string before get_ref below, which throws on a mismatch.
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

// Must stay the mirror of EntryFromJson: a type name written here but not recognised there would
// make the entry malformed on the next load.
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
                                  LogText::Escape(path.string()), reason));
}

// Tells an absent store from one that exists but defeated the reader. Both give empty values, but
// the second makes Save preserve the old file.
struct StoreContents {
    std::map<std::string, Value> values;
    // A file is there but nothing could be read from it.
    bool unreadable = false;
};

StoreContents Unreadable(const fs::path& path, std::string_view reason) {
    WarnUnreadable(path, reason);
    return {{}, true};
}

// Reads the store. A missing store is simply empty. A store that cannot be read as a whole is
// one warning and an empty result marked unreadable; a malformed entry is one warning and is
// skipped, the other entries are kept.
StoreContents ReadStore(const fs::path& path) {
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
    if (!stream) return Unreadable(path, std::strerror(errno));
    std::string text{std::istreambuf_iterator<char>(stream), std::istreambuf_iterator<char>()};
    if (stream.bad()) return Unreadable(path, "read failed");
    std::string problem;
    std::optional<nlohmann::json> document = JsonReader::Parse<nlohmann::json>(text, &problem);
    if (!document) return Unreadable(path, "not valid JSON: " + problem);
    if (!document->is_object()) return Unreadable(path, "not a JSON object");
    StoreContents contents;
    // Entries are judged one at a time: with one good and one malformed entry, the good one is
    // still loaded.
    for (auto item = document->begin(); item != document->end(); ++item) {
        std::optional<Value> value = EntryFromJson(item.value());
        if (!value) {
            Debug::LogWarning(
                fmt::format("PlayerPrefs: the store {} has a malformed entry \"{}\"; it is skipped",
                            LogText::Escape(path.string()), LogText::Escape(item.key())));
            continue;
        }
        contents.values.emplace(item.key(), std::move(*value));
    }
    return contents;
}

// Keeps the unreadable store under a name of its own beside it, never over an earlier kept
// file: "<store>.unreadable", then "<store>.unreadable.1" and so on. A hard link keeps the file
// while the save's rename replaces the store's name. Gives the kept path, or nullopt (logged).
std::optional<fs::path> KeepAside(const fs::path& store) {
    for (int attempt = 0; attempt < 1000; ++attempt) {
        fs::path kept = store;
        kept += kKeptSuffix;
        if (attempt > 0) kept += "." + std::to_string(attempt);
        // link fails with EEXIST when the name is taken, so testing and claiming the name are one
        // step and no earlier file can be overwritten. Attempt 0 tries ".unreadable", attempt 1
        // ".unreadable.1", and the last is ".unreadable.999".
        if (::link(store.c_str(), kept.c_str()) == 0) return kept;
        // The store has gone since it was read. The empty path tells Save that there is nothing to
        // keep and that it may go on, unlike nullopt, which stops it.
        if (errno == ENOENT) return fs::path();
        if (errno != EEXIST) {
            Debug::LogError(fmt::format("PlayerPrefs: could not keep the unreadable store {} aside: {}",
                                        LogText::Escape(store.string()), std::strerror(errno)));
            return std::nullopt;
        }
    }
    Debug::LogError(
        fmt::format("PlayerPrefs: could not keep the unreadable store {} aside: too many kept files",
                    LogText::Escape(store.string())));
    return std::nullopt;
}

PrefsState& Loaded() {
    PrefsState& state = State();
    if (!state.loaded) {
        // Set before reading, so a store that fails to load is tried and warned about once, not on
        // each access. The folder is remembered too: Save writes where the values came from, even
        // if the configured path changes before a Reload.
        state.loaded = true;
        state.folder = Application::persistentDataPath();
        state.values.clear();
        state.keepStoreAside = false;
        if (!state.folder.empty()) {
            StoreContents contents = ReadStore(StorePath(state.folder));
            state.values = std::move(contents.values);
            state.keepStoreAside = contents.unreadable;
        }
    }
    return state;
}

// T must be exactly one of the variant's types. A missing key and a key of another type both give
// the default, and neither adds an entry to the map.
template <typename T>
T Get(const std::string& key, T defaultValue) {
    PrefsState& state = Loaded();
    auto found = state.values.find(key);
    if (found == state.values.end()) return defaultValue;
    if (const T* value = std::get_if<T>(&found->second)) return *value;
    return defaultValue;
}

// write may accept only part of the data. If 4 of 10 bytes are taken, the next call starts at
// offset 4 with 6 left. A signal interruption is retried; on any other failure errno is left for
// the caller to report.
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
    Debug::LogError(fmt::format("PlayerPrefs: could not save {}: {}", LogText::Escape(path.string()), what));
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

// True for a key of any type, so GetInt can still return its default for a key that exists as a
// string.
bool PlayerPrefs::HasKey(const std::string& key) { return Loaded().values.count(key) > 0; }
void PlayerPrefs::DeleteKey(const std::string& key) {
    MainThread::Check("PlayerPrefs::DeleteKey");
    Loaded().values.erase(key);
}
// Empties memory only; the file keeps its entries until Save, and a Reload before that brings them
// back.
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
    // The replace handler matters because the default one throws on invalid UTF-8, which would
    // make a single bad string abort the whole save.
    const std::string text = document.dump(2, ' ', false, nlohmann::json::error_handler_t::replace) + "\n";

    std::error_code error;
    fs::create_directories(state.folder, error);
    if (error) {
        LogSaveError(store, error.message());
        return;
    }
    // O_TRUNC discards what an interrupted save may have left under this name. Mode 0600 limits a
    // newly created file to its owner, and the rename carries that mode over to the store.
    int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0) {
        LogSaveError(store, std::strerror(errno));
        return;
    }
    // The data must reach the disk before the rename; otherwise a power loss could leave the
    // store's name on an empty or partial file.
    bool ok = WriteAll(fd, text) && ::fsync(fd) == 0;
    // Saved at once because close, and later the clean-up, may overwrite errno. A close error is
    // recorded only if writing and flushing succeeded, so the first failure is the one reported.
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
    // Leaves the temporary file in place, as a real crash would, and leaves keepStoreAside as it
    // was for the next save.
    if (state.crashBeforeRename) {
        state.crashBeforeRename = false;
        return;
    }
    // Done only once the new contents are on disk, so a failed write creates no kept file.
    if (state.keepStoreAside) {
        // The store was there but could not be read: it may be the only copy of the account id,
        // so it is kept, not replaced. The warning was given when it was read.
        std::optional<fs::path> kept = KeepAside(store);
        if (!kept) {
            fs::remove(temp, error);
            return;
        }
        // Cleared before the rename: the old contents now have a second name, so even if the
        // rename fails, a later save need not link them again.
        state.keepStoreAside = false;
        if (!kept->empty()) {
            Debug::Log(fmt::format("PlayerPrefs: the unreadable store was kept as {}",
                                   LogText::Escape(kept->string())));
        }
    }
    if (::rename(temp.c_str(), store.c_str()) != 0) {
        LogSaveError(store, std::strerror(errno));
        fs::remove(temp, error);
        return;
    }
    SyncFolder(state.folder);
}

// Rereads at once, so load warnings appear here. ResetForTests instead leaves the read to the next
// access.
void PlayerPrefs::Reload() {
    MainThread::Check("PlayerPrefs::Reload");
    State().loaded = false;
    Loaded();
}

void PlayerPrefs::CrashNextSaveBeforeRenameForTesting() { State().crashBeforeRename = true; }

void PlayerPrefs::ResetForTests() { State() = PrefsState{}; }

}  // namespace Engine

namespace {

// The reset only replaces the state with defaults, so running it neither reads nor writes the
// store.
const Engine::ResetRegistration kReset{Engine::ResetLayer::Engine, "PlayerPrefs",
                                       &Engine::PlayerPrefs::ResetForTests};

}  // namespace
