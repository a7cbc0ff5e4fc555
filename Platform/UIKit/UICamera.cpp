/*
 * Turns touches and pointer moves into events on scene objects, and remembers the pressed object
 * per touch, the hovered one and the selected one. The methods that change such a record do so
 * before they send the event through Notify, so handlers see the new situation. Notify publishes
 * the touch id and calls the receivers one by one under a guard. Release and Drag act only on a
 * touch that Press recorded, while Click needs no earlier press.
 */
#include "Platform/UIKit/UICamera.h"

#include <fmt/format.h>

#include "Platform/Engine/PlayerGuard.h"
#include "Platform/Engine/ResetRegistration.h"
#include "Platform/UIKit/UIEventReceiver.h"

Engine::Vector3& UICamera::lastWorldPosition() {
    static Engine::Vector3 slot;
    return slot;
}

int& UICamera::currentTouchID() {
    static int slot = UICamera::kNoTouch;
    return slot;
}

std::map<int, Engine::WeakRef<Engine::GameObject>>& UICamera::Pressed() {
    static std::map<int, Engine::WeakRef<Engine::GameObject>> pressed;
    return pressed;
}

Engine::WeakRef<Engine::GameObject>& UICamera::Hovered() {
    static Engine::WeakRef<Engine::GameObject> hovered;
    return hovered;
}

Engine::WeakRef<Engine::GameObject>& UICamera::Selected() {
    static Engine::WeakRef<Engine::GameObject> selected;
    return selected;
}

Engine::GameObject* UICamera::hoveredObject() { return Hovered().get(); }
Engine::GameObject* UICamera::selectedObject() { return Selected().get(); }

Engine::GameObject* UICamera::GetPressedObject(int touchId) {
    // Uses find instead of the index operator, so asking about an unknown touch does not add an
    // entry for it.
    auto found = Pressed().find(touchId);
    return found == Pressed().end() ? nullptr : found->second.get();
}

void UICamera::Notify(Engine::GameObject* target, std::string_view event, int touchId,
                      const std::function<void(UIEventReceiver&)>& deliver) {
    // Callers may pass null here, as Release does when the pressed object is gone by the time the
    // touch comes up.
    if (!Engine::Object::IsValid(target) || !target->activeInHierarchy()) return;
    // The old id is saved, not assumed to be kNoTouch, because a handler may send events itself.
    // If a handler for touch 0 calls Click with -1, the id is -1 during that click and 0 again for
    // the remaining receivers of the first event.
    const int previousTouch = currentTouchID();
    currentTouchID() = touchId;
    const std::string where = fmt::format("UICamera {}", event);
    for (Engine::Component* component : target->components()) {
        // A handler may destroy a later component of the same object; that one gets nothing.
        if (!component->IsAlive()) continue;
        if (auto* receiver = dynamic_cast<UIEventReceiver*>(component)) {
            Engine::CallGuarded(where, [&] { deliver(*receiver); });
        }
    }
    // Reached even when a handler throws, since CallGuarded keeps the exception from leaving the
    // loop.
    currentTouchID() = previousTouch;
}

void UICamera::Press(Engine::GameObject* target, int touchId, Engine::Vector3 worldPosition) {
    if (!Engine::Object::IsValid(target)) return;
    lastWorldPosition() = worldPosition;
    // Recorded before the event, so a handler can already find the object with GetPressedObject. A
    // second press with the same id replaces the entry without sending OnPress(false) to the
    // earlier object.
    Pressed()[touchId] = target;
    Notify(target, "OnPress", touchId, [](UIEventReceiver& r) { r.OnPress(true); });
    // The selection moves after OnPress(true) has been delivered. By then Notify has restored the
    // touch id, so OnSelect handlers see the surrounding id, not touchId.
    if (Selected().get() != target) Select(target);
}

void UICamera::Release(int touchId) {
    auto found = Pressed().find(touchId);
    if (found == Pressed().end()) return;
    Engine::GameObject* pressed = found->second.get();
    // The pointer is read first because erasing invalidates the iterator. Erasing before the event
    // means that handlers no longer find the touch as pressed, and an entry made by a new press
    // from a handler survives.
    Pressed().erase(found);
    Notify(pressed, "OnPress", touchId, [](UIEventReceiver& r) { r.OnPress(false); });
}

void UICamera::Click(Engine::GameObject* target, int touchId, Engine::Vector3 worldPosition) {
    lastWorldPosition() = worldPosition;
    Notify(target, "OnClick", touchId, [](UIEventReceiver& r) { r.OnClick(); });
}

void UICamera::Tap(Engine::GameObject* target, int touchId, Engine::Vector3 worldPosition) {
    // Held weakly because the press and release handlers run before the click and may destroy the
    // object.
    Engine::WeakRef<Engine::GameObject> tapped(target);
    Press(target, touchId, worldPosition);
    Release(touchId);
    // A press handler may have hidden or destroyed the object; then there is nothing to click.
    if (Engine::GameObject* still = tapped.get()) Click(still, touchId, worldPosition);
}

void UICamera::Hover(Engine::GameObject* target) {
    Engine::GameObject* previous = Hovered().get();
    if (previous == target) return;
    // Updated before either event: during OnHover(false) hoveredObject() already gives the new
    // object, or null when the pointer is over nothing.
    Hovered() = target;
    if (previous != nullptr)
        Notify(previous, "OnHover", currentTouchID(), [](UIEventReceiver& r) { r.OnHover(false); });
    if (target != nullptr)
        Notify(target, "OnHover", currentTouchID(), [](UIEventReceiver& r) { r.OnHover(true); });
}

void UICamera::Select(Engine::GameObject* target) {
    Engine::GameObject* previous = Selected().get();
    if (previous == target) return;
    // As with hover, selectedObject() already gives the new object while the previous one handles
    // OnSelect(false).
    Selected() = target;
    if (previous != nullptr)
        Notify(previous, "OnSelect", currentTouchID(), [](UIEventReceiver& r) { r.OnSelect(false); });
    if (target != nullptr)
        Notify(target, "OnSelect", currentTouchID(), [](UIEventReceiver& r) { r.OnSelect(true); });
}

void UICamera::Drag(Engine::Vector2 delta, int touchId) {
    Engine::GameObject* pressed = GetPressedObject(touchId);
    if (pressed == nullptr) return;
    Notify(pressed, "OnDrag", touchId, [delta](UIEventReceiver& r) { r.OnDrag(delta); });
}

void UICamera::ResetForTests() {
    Pressed().clear();
    Hovered().reset();
    Selected().reset();
    currentTouchID() = kNoTouch;
    lastWorldPosition() = {};
}

namespace {

const Engine::ResetRegistration kReset{Engine::ResetLayer::Platform, "UICamera", &UICamera::ResetForTests};

}  // namespace
