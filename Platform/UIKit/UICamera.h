#pragma once

// The kit's input dispatcher. The host (from its own input) and tests call it to deliver
// touches to scene objects; it sends the kit's events to every UIEventReceiver component of the
// touched object, like the engine's message sending: disabled components receive them too, an
// inactive object receives nothing.
//
// Touch ids: 0 and up are fingers; -1, -2 and -3 are the left, right and middle mouse buttons.
// `currentTouchID` holds the id of the touch being delivered while a handler runs, and
// `kNoTouch` (-100) between deliveries.
//
//   UICamera::Press(button->gameObject(), 0);      // OnPress(true)
//   UICamera::Release(0);                          // OnPress(false) to what touch 0 pressed
//   UICamera::Click(button->gameObject(), 0);      // OnClick
//   UICamera::Tap(button->gameObject(), -1);       // the three above, for the left mouse button
//
// An exception that a handler lets out is written to the engine log at exception level
// ("UICamera OnPress: ...") and the other receivers still get the event; it never reaches the
// caller. Main thread only.

#include <functional>
#include <map>
#include <string_view>

#include "Platform/Engine/GameObject.h"
#include "Platform/Engine/Vector3.h"

class UIEventReceiver;

class UICamera {
public:
    static constexpr int kNoTouch = -100;

    // The id of the touch whose event is being delivered.
    static int& currentTouchID();
    // Where the latest touch hit, in world space (what link look-ups on labels ask for).
    static Engine::Vector3& lastWorldPosition();

    static Engine::GameObject* hoveredObject();
    static Engine::GameObject* selectedObject();
    // The object a touch went down on and has not been released from, or null.
    static Engine::GameObject* GetPressedObject(int touchId);

    // The touch goes down on the object: OnPress(true), then the object becomes the selection.
    static void Press(Engine::GameObject* target, int touchId = -1, Engine::Vector3 worldPosition = {});
    // The touch comes up: OnPress(false) to the object it pressed (nothing when it pressed none).
    static void Release(int touchId = -1);
    static void Click(Engine::GameObject* target, int touchId = -1, Engine::Vector3 worldPosition = {});
    // Press, release and click on one object, as a quick tap does.
    static void Tap(Engine::GameObject* target, int touchId = -1, Engine::Vector3 worldPosition = {});
    // The pointer moves over the object (null: over nothing): OnHover(false) to the previous one,
    // OnHover(true) to the new one.
    static void Hover(Engine::GameObject* target);
    // Moves the selection: OnSelect(false) to the previous object, OnSelect(true) to the new one.
    static void Select(Engine::GameObject* target);
    // A pressed touch moves by `delta` local units: OnDrag(delta) to the object it pressed.
    static void Drag(Engine::Vector2 delta, int touchId = -1);

    // Sends one event to the receivers of the object, as the touch `touchId`.
    static void Notify(Engine::GameObject* target, std::string_view event, int touchId,
                       const std::function<void(UIEventReceiver&)>& deliver);

    // Forgets pressed, hovered and selected objects and the current touch (tests).
    static void ResetForTests();

private:
    static std::map<int, Engine::WeakRef<Engine::GameObject>>& Pressed();
    static Engine::WeakRef<Engine::GameObject>& Hovered();
    static Engine::WeakRef<Engine::GameObject>& Selected();
};
