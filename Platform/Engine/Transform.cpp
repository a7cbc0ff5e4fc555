/*
 * Keeps the parent and child links of the scene hierarchy in step and works out world positions
 * and scales from local ones. World values are not cached: each query recurses through the parents
 * up to the root, so a moved or rescaled parent shows in its descendants at once. A link is stored
 * twice, in the child's parent pointer and in the parent's ordered child list, and both must
 * change together.
 */
#include "Platform/Engine/Transform.h"

#include <algorithm>

#include "Platform/Engine/Debug.h"
#include "Platform/Engine/GameObject.h"

namespace Engine {

void Transform::DetachFromParent() {
    if (parent_ == nullptr) return;
    auto& siblings = parent_->children_;
    siblings.erase(std::remove(siblings.begin(), siblings.end(), this), siblings.end());
    parent_ = nullptr;
}

void Transform::SetParent(Transform* parent, bool worldPositionStays) {
    if (parent == parent_) return;
    // IsChildOf starts at the parent, so the transform itself needs its own test. A cycle would
    // make the walks up the parent chain endless.
    if (parent != nullptr && (parent == this || parent->IsChildOf(this))) {
        Debug::LogWarning("A transform cannot become a child of itself or of its own children");
        return;
    }
    // Read before the links change, because both values depend on the current parent.
    const Vector3 worldPosition = position();
    const Vector3 worldScale = lossyScale();
    DetachFromParent();
    parent_ = parent;
    if (parent_ != nullptr) parent_->children_.push_back(this);
    if (worldPositionStays) {
        // With a parent at x 4 and scale 2, a world x of 10 becomes local x 3. On an axis where
        // the parent's scale is 0 the local value becomes 0.
        localScale_ = parent_ != nullptr ? Vector3::InverseScale(worldScale, parent_->lossyScale()) : worldScale;
        SetPosition(worldPosition);
    }
    gameObject()->RefreshHierarchy();
}

Transform* Transform::root() {
    Transform* t = this;
    while (t->parent_ != nullptr) t = t->parent_;
    return t;
}

Transform* Transform::GetChild(int index) const {
    if (index < 0 || index >= childCount()) return nullptr;
    return children_[static_cast<size_t>(index)];
}

int Transform::GetSiblingIndex() const {
    if (parent_ == nullptr) return 0;
    auto it = std::find(parent_->children_.begin(), parent_->children_.end(), this);
    return static_cast<int>(it - parent_->children_.begin());
}

void Transform::SetSiblingIndex(int index) {
    if (parent_ == nullptr) return;
    auto& siblings = parent_->children_;
    siblings.erase(std::remove(siblings.begin(), siblings.end(), this), siblings.end());
    // Clamped after the removal, so the index is the final place: in A, B, C, moving A to 1 gives
    // B, A, C, and 5 becomes 2, the end.
    index = std::max(0, std::min(index, static_cast<int>(siblings.size())));
    siblings.insert(siblings.begin() + index, this);
}

Transform* Transform::Find(std::string_view path) const {
    const Transform* current = this;
    while (!path.empty()) {
        size_t slash = path.find('/');
        std::string_view segment = path.substr(0, slash);
        const Transform* next = nullptr;
        for (Transform* child : current->children_) {
            // The first live match wins with no backtracking: a later sibling of the same name is
            // not searched.
            if (child->gameObject()->IsAlive() && child->gameObject()->name() == segment) {
                next = child;
                break;
            }
        }
        if (next == nullptr) return nullptr;
        current = next;
        path = slash == std::string_view::npos ? std::string_view() : path.substr(slash + 1);
    }
    // An empty path gives nullptr, not this transform.
    return current == this ? nullptr : const_cast<Transform*>(current);
}

bool Transform::IsChildOf(const Transform* ancestor) const {
    for (const Transform* t = parent_; t != nullptr; t = t->parent_) {
        if (t == ancestor) return true;
    }
    return false;
}

Vector3 Transform::lossyScale() const {
    return parent_ != nullptr ? Vector3::Scale(parent_->lossyScale(), localScale_) : localScale_;
}

Vector3 Transform::position() const {
    return parent_ != nullptr ? parent_->TransformPoint(localPosition_) : localPosition_;
}

void Transform::SetPosition(const Vector3& world) {
    localPosition_ = parent_ != nullptr ? parent_->InverseTransformPoint(world) : world;
}

Vector3 Transform::TransformPoint(const Vector3& local) const {
    return position() + Vector3::Scale(lossyScale(), local);
}

Vector3 Transform::InverseTransformPoint(const Vector3& world) const {
    return Vector3::InverseScale(world - position(), lossyScale());
}

}  // namespace Engine
