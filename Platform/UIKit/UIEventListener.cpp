/*
 * Forwards each kit event to a list of callbacks, passing them the listener's object first and
 * then the event's argument, if it has one.
 */
#include "Platform/UIKit/UIEventListener.h"

namespace {

// Runs a snapshot, so a callback may add to or clear the list it runs from.
template <class List, class... Args>
void Run(const List& list, Args... args) {
    const List snapshot = list;
    for (const auto& callback : snapshot) {
        // Empty callbacks are skipped because calling one would throw. A callback added during the
        // run is first called at the next event.
        if (callback) callback(args...);
    }
}

}  // namespace

// Reuses an existing listener, so separate callers add to the same lists; the object must not be
// null.
UIEventListener* UIEventListener::Get(Engine::GameObject* go) {
    auto* listener = go->GetComponent<UIEventListener>();
    return listener != nullptr ? listener : go->AddComponent<UIEventListener>();
}

void UIEventListener::OnClick() { Run(onClick, gameObject()); }
void UIEventListener::OnHover(bool isOver) { Run(onHover, gameObject(), isOver); }
void UIEventListener::OnPress(bool isPressed) { Run(onPress, gameObject(), isPressed); }
void UIEventListener::OnSelect(bool selected) { Run(onSelect, gameObject(), selected); }
void UIEventListener::OnDrag(Engine::Vector2 delta) { Run(onDrag, gameObject(), delta); }
void UIEventListener::OnDragOver() { Run(onDragOver, gameObject()); }
void UIEventListener::OnDragOut() { Run(onDragOut, gameObject()); }
