#pragma once

// What a component implements to receive the kit's input events from UICamera. A component of
// the kit (a button, an event listener, an input field) derives from this beside its engine base;
// the dispatcher finds receivers on the touched object with a cross cast, so no registration is
// needed. Every handler is a no-op by default.
//
//   class OpenURLOnClick : public Engine::MonoBehaviour, public UIEventReceiver {
//       void OnClick() override { ... }
//   };
//
// Handlers run on the main thread, inside a UICamera call. An exception a handler lets out is
// caught and logged by the dispatcher; the other receivers still get the event.

#include "Platform/Engine/Vector3.h"

class UIEventReceiver {
public:
    virtual ~UIEventReceiver() = default;

    virtual void OnHover(bool isOver) { (void)isOver; }
    // True when a touch goes down on the object, false when that touch is released.
    virtual void OnPress(bool isPressed) { (void)isPressed; }
    virtual void OnClick() {}
    virtual void OnSelect(bool selected) { (void)selected; }
    virtual void OnDrag(Engine::Vector2 delta) { (void)delta; }
    virtual void OnDragOver() {}
    virtual void OnDragOut() {}
};
