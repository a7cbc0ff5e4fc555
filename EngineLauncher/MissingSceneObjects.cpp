#include "EngineLauncher/MissingSceneObjects.h"

#include "Platform/Engine/Transform.h"
#include "ThirdParty/Wrapper/LogUtils.h"

void MissingSceneObjects::Report(const std::string& name) {
    if (!reported_.insert(name).second) return;
    ThirdParty::Extensions::LogUtils::LogError("ready: the scene has no " + name);
}

UILabel* MissingSceneObjects::ButtonLabel(const Engine::WeakRef<UIButton>& button, const char* name) {
    UIButton* target = button.get();
    if (target == nullptr) {
        Report(name);
        return nullptr;
    }
    Engine::Transform* txt = target->transform()->Find("txt");
    UILabel* label = txt != nullptr ? txt->GetComponent<UILabel>() : nullptr;
    if (label == nullptr) Report(std::string(name) + "/txt");
    return label;
}
