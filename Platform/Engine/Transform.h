#pragma once

// Position and scale of a scene object, and its place in the hierarchy. World values compose
// down the parent chain: world position = parent world position + parent world scale * local
// position. Rotation is stored (the UI kit resets it) but takes no part in the 2D composition.

#include <vector>

#include "Platform/Engine/Component.h"
#include "Platform/Engine/Vector3.h"

namespace Engine {

class Transform final : public Component {
public:
    Transform() = default;
    Transform(const Transform&) = delete;

    Transform* parent() const { return parent_; }
    // Keeps the world position and scale by default, like the engine.
    void SetParent(Transform* parent, bool worldPositionStays = true);
    Transform* root();

    int childCount() const { return static_cast<int>(children_.size()); }
    Transform* GetChild(int index) const;
    const std::vector<Transform*>& children() const { return children_; }
    int GetSiblingIndex() const;
    void SetSiblingIndex(int index);
    // A direct child by name, inactive ones included; "a/b" walks down.
    Transform* Find(std::string_view path) const;
    bool IsChildOf(const Transform* ancestor) const;

    Vector3 localPosition() const { return localPosition_; }
    void SetLocalPosition(const Vector3& position) { localPosition_ = position; }
    Vector3 localScale() const { return localScale_; }
    void SetLocalScale(const Vector3& scale) { localScale_ = scale; }
    Vector3 localEulerAngles() const { return localEulerAngles_; }
    void SetLocalEulerAngles(const Vector3& angles) { localEulerAngles_ = angles; }

    Vector3 position() const;
    void SetPosition(const Vector3& world);
    Vector3 lossyScale() const;

    // World <-> local point conversions through the parent chain.
    Vector3 TransformPoint(const Vector3& local) const;
    Vector3 InverseTransformPoint(const Vector3& world) const;

private:
    friend class GameObject;
    friend class SceneRegistry;
    void DetachFromParent();

    Transform* parent_ = nullptr;
    std::vector<Transform*> children_;
    Vector3 localPosition_;
    Vector3 localScale_ = Vector3::one();
    Vector3 localEulerAngles_;
};

}  // namespace Engine
