#pragma once

// Base of everything that has a rectangle in the UI: widgets and panels. It caches its
// transform, carries an alpha, reports its corners, and holds four anchor points.
//
// Anchors are kept but not solved: a rectangle never follows its anchor targets here. What the
// kit does with them is record them and shift them when the rectangle is moved by hand, so
// that `isAnchored` and `MoveRect` behave as the layout code expects.
//
// Corners are returned in the order bottom-left, top-left, top-right, bottom-right.
//
//   widget->MoveRect(2.4, -1.6);   // moves by (2, -2) and shifts the anchors alike

#include <array>

#include "Platform/Engine/MonoBehaviour.h"
#include "Platform/Engine/Transform.h"
#include "Platform/Engine/Vector3.h"

class UIRoot;

class UIRect : public Engine::MonoBehaviour {
public:
    // One side's anchor: the target's side at `relative` (0 = its left or bottom edge, 1 = its
    // right or top edge) plus `absolute` local units.
    struct AnchorPoint {
        Engine::WeakRef<Engine::Transform> target;
        float relative = 0;
        int absolute = 0;

        void Set(Engine::Transform* target_, float relative_, int absolute_) {
            target = target_;
            relative = relative_;
            absolute = absolute_;
        }
    };

    AnchorPoint leftAnchor;
    AnchorPoint rightAnchor;
    AnchorPoint bottomAnchor;
    AnchorPoint topAnchor;

    // True when any of the four anchors has a live target.
    bool isAnchored() const;

    virtual float alpha() const = 0;
    virtual void SetAlpha(float value) = 0;
    // The product of this rectangle's alpha and its parent panels' alphas.
    virtual float finalAlpha() const;

    virtual std::array<Engine::Vector3, 4> localCorners() const = 0;
    virtual std::array<Engine::Vector3, 4> worldCorners() const = 0;

    Engine::Transform* cachedTransform() const { return transform(); }
    Engine::GameObject* cachedGameObject() const { return gameObject(); }
    // The nearest UIRoot at or above this object, or null.
    UIRoot* root() const;

    // Moves the rectangle by (x, y), each rounded to the nearest whole unit (floor of the value
    // + 0.5), and shifts the anchors' absolute offsets by the same amounts (x for left and right,
    // y for bottom and top, only for anchors that have a target).
    void MoveRect(double x, double y);

protected:
    UIRect() = default;
    UIRect(const UIRect&) = default;
};
