#include "Platform/UIKit/Material.h"

float Material::GetFloat(const std::string& property) const {
    auto found = floats_.find(property);
    return found == floats_.end() ? 0.0f : found->second;
}
