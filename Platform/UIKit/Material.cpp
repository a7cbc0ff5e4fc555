/*
 * Keeps one process-wide table of property names, in which an id is the index of its name. The id
 * overloads turn the id back into the name and then use the name overloads, so a value set by id
 * can be read by name and the reverse.
 */
#include "Platform/UIKit/Material.h"

#include <vector>

namespace {

std::vector<std::string>& PropertyNames() {
    static std::vector<std::string> names;
    return names;
}

const std::string* PropertyName(int propertyId) {
    const auto& names = PropertyNames();
    if (propertyId < 0 || static_cast<size_t>(propertyId) >= names.size()) return nullptr;
    // Points into the table, so use it before PropertyToID appends a name, which may move the
    // strings.
    return &names[static_cast<size_t>(propertyId)];
}

}  // namespace

int Material::PropertyToID(const std::string& property) {
    auto& names = PropertyNames();
    for (size_t i = 0; i < names.size(); ++i) {
        if (names[i] == property) return static_cast<int>(i);
    }
    // Appending only keeps every index already given out valid.
    names.push_back(property);
    return static_cast<int>(names.size() - 1);
}

void Material::SetFloat(int propertyId, float value) {
    if (const std::string* name = PropertyName(propertyId)) SetFloat(*name, value);
}

float Material::GetFloat(int propertyId) const {
    const std::string* name = PropertyName(propertyId);
    return name != nullptr ? GetFloat(*name) : 0.0f;
}

float Material::GetFloat(const std::string& property) const {
    auto found = floats_.find(property);
    return found == floats_.end() ? 0.0f : found->second;
}
