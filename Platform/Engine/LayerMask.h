#pragma once

// The engine's built-in layers by name. Scene objects carry a layer number (GameObject::layer);
// code that places an object on a named layer asks here.
//
//   panel->layer = Engine::LayerMask::NameToLayer("UI");   // 5

#include <string_view>

namespace Engine {

class LayerMask {
public:
    // The built-in layer of that name, or -1 when there is none.
    static int NameToLayer(std::string_view name) {
        if (name == "Default") return 0;
        if (name == "TransparentFX") return 1;
        if (name == "Ignore Raycast") return 2;
        if (name == "Water") return 4;
        if (name == "UI") return 5;
        return -1;
    }
};

}  // namespace Engine
