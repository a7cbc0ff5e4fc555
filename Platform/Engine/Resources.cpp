/*
 * Turns an asset name into a shared object: the name is checked, the cache is tried, and only then
 * is a file located, read and wrapped. The cache holds a strong reference, so an asset stays
 * loaded after its callers let go of it, until it is destroyed. Only successful loads are stored,
 * so a missing file is looked for again on the next call. Destroying an asset clears its alive
 * flag and removes its cache entry, which lets the next load build a new object.
 */
#include "Platform/Engine/Resources.h"

#include "Platform/Engine/Application.h"
#include "Platform/Engine/Debug.h"
#include "Platform/Engine/JsonReader.h"
#include "Platform/Engine/LogText.h"

#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>
#include <utility>

#include "Platform/Engine/ResetRegistration.h"

namespace Engine {

namespace {

namespace fs = std::filesystem;

// Part of the cache key, so one name loaded both as text and as settings gives two separate
// assets.
enum class Kind { Text, Settings };

using CacheKey = std::pair<Kind, std::string>;

std::map<CacheKey, std::shared_ptr<Asset>>& Cache() {
    static std::map<CacheKey, std::shared_ptr<Asset>> cache;
    return cache;
}

// Asset names are plain relative paths; anything that could climb out of the folder, or that
// would give one file two names, is refused before the file system is touched.
bool IsValidName(std::string_view name) {
    if (name.empty() || name.front() == '/' || name.find('\0') != std::string_view::npos) return false;
    size_t start = 0;
    // The bound is <= so that a trailing slash is caught: for "a/" the second pass starts at 2,
    // equal to the size, finds an empty segment and refuses the name.
    while (start <= name.size()) {
        size_t end = name.find('/', start);
        if (end == std::string_view::npos) end = name.size();
        std::string_view segment = name.substr(start, end - start);
        if (segment.empty() || segment == "." || segment == "..") return false;
        start = end + 1;
    }
    return true;
}

// Compares whole path components, not characters: with root /app/res, the candidate /app/res2/a
// differs at the second folder and is outside, though its text begins with the root's. A candidate
// equal to the root is not inside either.
bool IsInside(const fs::path& root, const fs::path& candidate) {
    auto [rootEnd, candidateAt] = std::mismatch(root.begin(), root.end(), candidate.begin(), candidate.end());
    return rootEnd == root.end() && candidateAt != candidate.end();
}

enum class Lookup { Found, Missing, Refused };

struct Located {
    Lookup lookup = Lookup::Missing;
    fs::path path;
};

Located Locate(std::string_view name, std::string_view extension) {
    const std::string folder = Application::resourcesPath();
    if (folder.empty()) return {};
    std::error_code error;
    fs::path candidate = fs::path(folder) / (std::string(name) + std::string(extension));
    // A directory or a failed status query counts as missing too, so a text load goes on to its
    // next extension.
    if (!fs::is_regular_file(candidate, error)) return {};
    // The name is already free of "..", so only a link can lead elsewhere; compare real paths.
    fs::path realRoot = fs::canonical(folder, error);
    if (error) return {};
    fs::path realFile = fs::canonical(candidate, error);
    if (error) return {};
    if (!IsInside(realRoot, realFile)) {
        Debug::LogWarning(fmt::format("Resources: refused \"{}\": it resolves outside the resources folder",
                                      LogText::Escape(name)));
        return {Lookup::Refused, {}};
    }
    return {Lookup::Found, std::move(realFile)};
}

std::optional<std::string> ReadFile(const fs::path& path, std::string_view name) {
    std::ifstream stream(path, std::ios::binary);
    std::string contents;
    if (stream) contents.assign(std::istreambuf_iterator<char>(stream), std::istreambuf_iterator<char>());
    // A file that cannot be opened sets the fail bit without the end-of-file bit and is reported
    // here; an empty file gives an empty string, not nullopt.
    if (!stream && !stream.eof()) {
        Debug::LogWarning(fmt::format("Resources: could not read asset \"{}\"", LogText::Escape(name)));
        return std::nullopt;
    }
    return contents;
}

bool CheckName(std::string_view name) {
    if (IsValidName(name)) return true;
    Debug::LogWarning(fmt::format("Resources: refused asset name \"{}\"", LogText::Escape(name)));
    return false;
}

template <typename T>
std::shared_ptr<T> Cached(Kind kind, std::string_view name) {
    auto& cache = Cache();
    auto found = cache.find({kind, std::string(name)});
    if (found == cache.end()) return nullptr;
    // The cast is unchecked and relies on each Load storing only its own asset type under its
    // Kind.
    return std::static_pointer_cast<T>(found->second);
}

}  // namespace

std::string SettingsAsset::typeName() const {
    auto found = data_.find("$type");
    if (found == data_.end() || !found->is_string()) return {};
    return found->get<std::string>();
}

template <>
std::shared_ptr<TextAsset> Resources::Load<TextAsset>(std::string_view name) {
    if (!CheckName(name)) return nullptr;
    if (auto cached = Cached<TextAsset>(Kind::Text, name)) return cached;
    static constexpr std::array<std::string_view, 4> kExtensions = {".txt", ".json", ".xml", ".bytes"};
    for (std::string_view extension : kExtensions) {
        Located located = Locate(name, extension);
        // A refused file ends the search; a later extension is not tried in its place.
        if (located.lookup == Lookup::Refused) return nullptr;
        if (located.lookup == Lookup::Missing) continue;
        std::optional<std::string> contents = ReadFile(located.path, name);
        if (!contents) return nullptr;
        auto asset = std::make_shared<TextAsset>(std::string(name), std::move(*contents));
        Cache()[{Kind::Text, std::string(name)}] = asset;
        return asset;
    }
    return nullptr;
}

template <>
std::shared_ptr<SettingsAsset> Resources::Load<SettingsAsset>(std::string_view name) {
    if (!CheckName(name)) return nullptr;
    if (auto cached = Cached<SettingsAsset>(Kind::Settings, name)) return cached;
    Located located = Locate(name, ".json");
    if (located.lookup != Lookup::Found) return nullptr;
    std::optional<std::string> contents = ReadFile(located.path, name);
    if (!contents) return nullptr;
    std::string problem;
    std::optional<nlohmann::json> data = JsonReader::Parse<nlohmann::json>(*contents, &problem);
    // Broken JSON and valid JSON of another shape, such as an array, both end here; only the first
    // has parser text to append.
    if (!data || !data->is_object()) {
        Debug::LogWarning(fmt::format("Resources: settings asset \"{}\" is not a JSON object{}",
                                      LogText::Escape(name), data ? "" : " (" + problem + ")"));
        return nullptr;
    }
    auto asset = std::make_shared<SettingsAsset>(std::string(name), std::move(*data));
    Cache()[{Kind::Settings, std::string(name)}] = asset;
    return asset;
}

void Asset::DestroyNow() {
    if (!IsAlive()) return;
    life()->alive = false;
    auto& cache = Cache();
    for (auto entry = cache.begin(); entry != cache.end();) {
        if (entry->second.get() == this) {
            // Erasing may drop the last reference and free this object, so no member may be
            // touched from here on.
            entry = cache.erase(entry);
        } else {
            ++entry;
        }
    }
}

void Resources::UnloadAsset(Asset& asset) { Object::Destroy(&asset); }

void Resources::ResetForTests() {
    // Take the cache out first: destroying an asset edits the cache.
    auto assets = std::exchange(Cache(), {});
    // The local map still owns each asset during the loop, so Destroy is given a pointer that is
    // still valid.
    for (auto& [key, asset] : assets) Object::Destroy(asset.get());
}

}  // namespace Engine

namespace {

const Engine::ResetRegistration kReset{Engine::ResetLayer::Engine, "Resources",
                                       &Engine::Resources::ResetForTests};

}  // namespace
