#pragma once

// The engine's shader registry. Shaders are scene assets; the host (or a test) registers the ones
// the app ships, and code looks them up by exact, case-sensitive name.
//
//   Engine::Shader* text = Engine::Shader::Find("Unlit/Text");   // null when none is registered
//
// Lifetime: a registered shader lives until `ResetForTests`, which invalidates every pointer handed out.
// Threading: main thread only.

#include <string>

namespace Engine {

class Shader {
public:
    // Returns the shader registered under exactly this name, or null.
    static Shader* Find(const std::string& name);
    // Registers a shader under the name and returns it; a name already registered returns the
    // shader it already has. Distinct names give distinct shaders.
    static Shader* Register(const std::string& name);
    // Forgets every shader.
    static void ResetForTests();

    const std::string& name() const { return name_; }

    explicit Shader(std::string name) : name_(std::move(name)) {}
    Shader(const Shader&) = delete;
    Shader& operator=(const Shader&) = delete;

private:
    std::string name_;
};

}  // namespace Engine
