#pragma once

// What a flow-mode label needs of the marquee that scrolls it: the kit builds the clipping panel
// and the two copies of the label, and the marquee component on the panel object moves them.
//
// The marquee component itself is not part of the kit. Whoever provides it installs a factory
// once at start-up; until then a flow-mode label whose text does not fit stays as it is and
// prints as clamped content.
//
//   UILabelMarquee::factory() = [](Engine::GameObject* panel) -> UILabelMarquee* {
//       return panel->AddComponent<MyMarquee>();
//   };

#include <functional>
#include <string>
#include <vector>

#include "Platform/Engine/MonoBehaviour.h"

namespace Engine {
class GameObject;
class Transform;
}  // namespace Engine

class UILabelMarquee : public Engine::MonoBehaviour {
public:
    using Factory = std::function<UILabelMarquee*(Engine::GameObject* panel)>;

    // Adds the marquee component to a new panel object; empty until a provider installs it.
    static Factory& factory();

    // Puts the copies back at their rest positions.
    virtual void ResetPosition() = 0;
    // Takes the leading copy (the label's clone) and the trailing one (the label itself, a child
    // of the clone), and the width of the label.
    virtual void SetCopies(Engine::Transform* lead, Engine::Transform* trail, float width) = 0;
    // The copies that still exist, leading first.
    virtual std::vector<Engine::Transform*> copies() const = 0;

    // Empties the factory (tests).
    static void ResetForTests();

protected:
    UILabelMarquee() = default;
    UILabelMarquee(const UILabelMarquee&) = default;
};
