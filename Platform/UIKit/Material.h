#pragma once

// A material: a shader, a main texture, and float properties by name. The kit copies materials
// (a draw call's own material, the gray and bright atlas materials) with the copy constructor;
// a copy is a new material whose later changes do not reach the original.
//
//   auto gray = std::make_shared<Material>(*atlas->spriteMaterial());
//   gray->SetFloat("_EffectAmount", 1);
//
// Shaders are not modelled beyond their names, so every property name is accepted; a property
// that was never set reads 0. A property can also be named by its id (PropertyToID), which a
// class looks up once and keeps.

#include <map>
#include <memory>
#include <string>

#include "Platform/UIKit/Color.h"

namespace Engine {
class Shader;
}
class Texture;

class Material {
public:
    explicit Material(Engine::Shader* shader = nullptr) : shader(shader) {}
    Material(const Material&) = default;
    Material& operator=(const Material&) = default;

    std::string name;
    Engine::Shader* shader = nullptr;
    std::shared_ptr<Texture> mainTexture;
    Color color = Color::white();

    // The process-wide id of a property name: the same name always gives the same id. Ids are
    // never handed back, so the table has nothing to reset: a class that keeps an id keeps a
    // valid one for the life of the process.
    static int PropertyToID(const std::string& property);

    void SetFloat(const std::string& property, float value) { floats_[property] = value; }
    // By id; an id PropertyToID never gave is ignored.
    void SetFloat(int propertyId, float value);
    float GetFloat(const std::string& property) const;
    float GetFloat(int propertyId) const;
    // Whether the property was ever set on this material (or on the one it was copied from).
    bool HasFloat(const std::string& property) const { return floats_.count(property) != 0; }

private:
    std::map<std::string, float> floats_;
};
