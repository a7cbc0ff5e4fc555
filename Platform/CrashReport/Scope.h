#pragma once

// What the crash-report client attaches to captured events: text tags (insertion order kept),
// the user's id, a level and a fingerprint (the texts that group events into one issue).
// A plain value: the client keeps one global scope and hands a copy to each capture as its
// local scope.

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace CrashReport {

struct ScopeUser {
    std::optional<std::string> id;
};

class Scope {
public:
    // Sets or replaces a tag; the first setting fixes its place in the order.
    void SetTag(const std::string& key, const std::string& value);
    void UnsetTag(const std::string& key);
    std::optional<std::string> GetTag(const std::string& key) const;
    // In the order in which each key was first set.
    const std::vector<std::pair<std::string, std::string>>& Tags() const { return tags_; }

    ScopeUser User;
    std::vector<std::string> Fingerprint;

private:
    std::vector<std::pair<std::string, std::string>> tags_;
};

}  // namespace CrashReport
