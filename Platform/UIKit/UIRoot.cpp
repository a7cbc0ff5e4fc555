/*
 * Holds the font and shader hooks and the list of enabled roots in function-local statics, and
 * converts screen pixels to design units. Roots enter and leave the list through OnEnable and
 * OnDisable.
 */
#include "Platform/UIKit/UIRoot.h"

#include <algorithm>

#include "Platform/Engine/Application.h"
#include "Platform/Engine/ResetRegistration.h"
#include "Platform/Engine/Shader.h"

UIRoot::GetTrueTypeFont& UIRoot::getTrueTypeFont() {
    static UIRoot::GetTrueTypeFont slot;
    return slot;
}

UIRoot::GetShader& UIRoot::getShader() {
    static UIRoot::GetShader slot;
    return slot;
}

std::vector<UIRoot*>& UIRoot::Roots() {
    static std::vector<UIRoot*> roots;
    return roots;
}

const std::vector<UIRoot*>& UIRoot::list() { return Roots(); }

Engine::Shader* UIRoot::FindShader(const std::string& name) {
    if (getShader()) return getShader()(name);
    return Engine::Shader::Find(name);
}

double UIRoot::pixelSizeAdjustment() const {
    const int screenHeight = Engine::Application::screenHeight();
    // A design height of 720 on a 1440 pixel screen gives 0.5. The check avoids dividing by zero
    // while the screen has no height.
    return screenHeight > 0 ? static_cast<double>(manualHeight) / screenHeight : 1.0;
}

void UIRoot::OnEnable() { Roots().push_back(this); }

void UIRoot::OnDisable() {
    auto& roots = Roots();
    // std::remove keeps the remaining roots in order, and a root that is not listed changes
    // nothing.
    roots.erase(std::remove(roots.begin(), roots.end(), this), roots.end());
}

void UIRoot::ResetForTests() {
    getShader() = nullptr;
    getTrueTypeFont() = nullptr;
    Roots().clear();
}

namespace {

const Engine::ResetRegistration kReset{Engine::ResetLayer::Platform, "UIRoot", &UIRoot::ResetForTests};

}  // namespace
