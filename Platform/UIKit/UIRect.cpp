/*
 * Gives widgets and panels their shared alpha, root and move logic, working upwards through the
 * transform's parents where the answer depends on them.
 */
#include "Platform/UIKit/UIRect.h"

#include <cmath>

#include "Platform/Engine/GameObject.h"
#include "Platform/UIKit/UIPanel.h"
#include "Platform/UIKit/UIRoot.h"

bool UIRect::isAnchored() const {
    return leftAnchor.target || rightAnchor.target || bottomAnchor.target || topAnchor.target;
}

float UIRect::finalAlpha() const {
    float value = alpha();
    const Engine::GameObject* object = gameObject();
    if (object == nullptr) return value;
    // Panels above this rectangle dim everything below them.
    for (Engine::Transform* t = transform(); t != nullptr; t = t->parent()) {
        auto* panel = t->gameObject()->GetComponent<UIPanel>();
        // This rectangle's own alpha is already in the value, so a panel skips itself. A widget at
        // 0.5 under panels at 0.5 and 0.8 ends at 0.2.
        if (panel != nullptr && panel != this) value *= panel->alpha();
    }
    return value;
}

UIRoot* UIRect::root() const {
    return gameObject() != nullptr ? gameObject()->GetComponentInParent<UIRoot>(true) : nullptr;
}

void UIRect::MoveRect(double x, double y) {
    // Floor after adding 0.5 sends halves upwards: 2.5 becomes 3 and -2.5 becomes -2.
    const int fx = static_cast<int>(std::floor(x + 0.5));
    const int fy = static_cast<int>(std::floor(y + 0.5));
    Engine::Transform* t = transform();
    Engine::Vector3 position = t->localPosition();
    position.x += fx;
    position.y += fy;
    t->SetLocalPosition(position);
    if (leftAnchor.target) leftAnchor.absolute += fx;
    if (rightAnchor.target) rightAnchor.absolute += fx;
    if (bottomAnchor.target) bottomAnchor.absolute += fy;
    if (topAnchor.target) topAnchor.absolute += fy;
}
