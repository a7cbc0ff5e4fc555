/*
 * Keeps shaders in a map from name to an owned object, so adding further names leaves pointers
 * handed out earlier valid. `Find` only looks up and never adds an entry.
 */
#include "Platform/Engine/Shader.h"

#include <map>
#include <memory>

#include "Platform/Engine/ResetRegistration.h"

namespace Engine {

namespace {

std::map<std::string, std::unique_ptr<Shader>>& Registry() {
    static std::map<std::string, std::unique_ptr<Shader>> registry;
    return registry;
}

}  // namespace

Shader* Shader::Find(const std::string& name) {
    auto found = Registry().find(name);
    return found == Registry().end() ? nullptr : found->second.get();
}

Shader* Shader::Register(const std::string& name) {
    // `operator[]` inserts an empty slot for a new name, and the null check then fills it just
    // once.
    std::unique_ptr<Shader>& slot = Registry()[name];
    if (!slot) slot = std::make_unique<Shader>(name);
    return slot.get();
}

void Shader::ResetForTests() { Registry().clear(); }

}  // namespace Engine

namespace {

const Engine::ResetRegistration kReset{Engine::ResetLayer::Engine, "Shader", &Engine::Shader::ResetForTests};

}  // namespace
