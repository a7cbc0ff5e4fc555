#pragma once

// Turns the kit's input events on one object into plain callbacks, for code that has no
// component of its own there (a scroll view listening to its scroll bar's presses).
//
//   UIEventListener::Get(bar->gameObject())->onPress.push_back(
//       [this](Engine::GameObject* go, bool isPressed) { Press_ScrollBar_Vertical(go, isPressed); });
//
// Each list runs in order with the listener's object; an exception goes on to the dispatcher,
// which logs it.

#include <functional>
#include <vector>

#include "Platform/Engine/GameObject.h"
#include "Platform/Engine/MonoBehaviour.h"
#include "Platform/UIKit/UIEventReceiver.h"

class UIEventListener : public Engine::MonoBehaviour, public UIEventReceiver {
public:
    using VoidDelegate = std::function<void(Engine::GameObject* go)>;
    using BoolDelegate = std::function<void(Engine::GameObject* go, bool state)>;
    using VectorDelegate = std::function<void(Engine::GameObject* go, Engine::Vector2 delta)>;

    UIEventListener() = default;
    UIEventListener(const UIEventListener&) = default;

    // The listener of the object, added when it has none.
    static UIEventListener* Get(Engine::GameObject* go);

    std::vector<VoidDelegate> onClick;
    std::vector<BoolDelegate> onHover;
    std::vector<BoolDelegate> onPress;
    std::vector<BoolDelegate> onSelect;
    std::vector<VectorDelegate> onDrag;
    std::vector<VoidDelegate> onDragOver;
    std::vector<VoidDelegate> onDragOut;

    void OnClick() override;
    void OnHover(bool isOver) override;
    void OnPress(bool isPressed) override;
    void OnSelect(bool selected) override;
    void OnDrag(Engine::Vector2 delta) override;
    void OnDragOver() override;
    void OnDragOut() override;
};
