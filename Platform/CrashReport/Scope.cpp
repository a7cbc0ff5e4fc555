/*
 * Stores tags in a vector searched linearly by key, so the order of first setting survives and a
 * key appears at most once.
 */
#include "Platform/CrashReport/Scope.h"

#include <algorithm>

namespace CrashReport {

namespace {

template <class Tags>
auto FindTag(Tags& tags, const std::string& key) {
    return std::find_if(tags.begin(), tags.end(), [&key](const auto& tag) { return tag.first == key; });
}

}  // namespace

void Scope::SetTag(const std::string& key, const std::string& value) {
    auto found = FindTag(tags_, key);
    if (found != tags_.end()) {
        // Overwriting in place keeps the position: setting a, b, then a again leaves a first.
        found->second = value;
    } else {
        tags_.emplace_back(key, value);
    }
}

void Scope::UnsetTag(const std::string& key) {
    auto found = FindTag(tags_, key);
    // A removed key loses its place, so setting it again appends it at the end.
    if (found != tags_.end()) tags_.erase(found);
}

std::optional<std::string> Scope::GetTag(const std::string& key) const {
    auto found = FindTag(tags_, key);
    if (found == tags_.end()) return std::nullopt;
    return found->second;
}

}  // namespace CrashReport
