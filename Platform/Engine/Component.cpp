/*
 * Drives a component's lifecycle callbacks from a few flags. Refresh compares what should be
 * running with what was already announced and sends only the missing calls, so repeating it is
 * harmless. DestroyNow closes the lifecycle once.
 */
#include "Platform/Engine/Component.h"

#include "Platform/Engine/GameObject.h"
#include "Platform/Engine/PlayerGuard.h"
#include "Platform/Engine/SceneRegistry.h"

namespace Engine {

// The object pointer and lifecycle flags keep their defaults, so a copy starts unattached and gets
// its own Awake.
Component::Component(const Component& other) : Object(other), enabled_(other.enabled_), cloner_(other.cloner_) {}

Component::~Component() = default;

Transform* Component::transform() const { return gameObject_ != nullptr ? gameObject_->transform() : nullptr; }

void Component::SetEnabled(bool enabled) {
    if (enabled_ == enabled) return;
    enabled_ = enabled;
    Refresh();
}

bool Component::isActiveAndEnabled() const {
    return !destroyed_ && enabled_ && gameObject_ != nullptr && gameObject_->activeInHierarchy();
}

void Component::Refresh() {
    if (gameObject_ == nullptr || destroyed_) return;
    if (gameObject_->activeInHierarchy() && !awoken_) {
        awoken_ = true;
        CallGuarded("Awake", [this] { Awake(); });
    }
    // Worked out after Awake, which may itself disable the component; OnEnable is then skipped.
    const bool shouldRun = isActiveAndEnabled();
    if (shouldRun && !onEnableCalled_) {
        onEnableCalled_ = true;
        CallGuarded("OnEnable", [this] { OnEnable(); });
    } else if (!shouldRun && onEnableCalled_) {
        onEnableCalled_ = false;
        CallGuarded("OnDisable", [this] { OnDisable(); });
        OnStopRunning();
    }
}

void Component::DestroyNow() {
    if (destroyed_) return;
    if (gameObject_ != nullptr && gameObject_->transform() == this && !gameObject_->destroyed_) {
        Debug::LogWarning("Destroying a transform is not allowed; destroy its object instead");
        return;
    }
    // Set before the callbacks, so a nested DestroyNow or Refresh returns at once.
    destroyed_ = true;
    if (onEnableCalled_) {
        onEnableCalled_ = false;
        CallGuarded("OnDisable", [this] { OnDisable(); });
    }
    OnStopRunning();
    if (awoken_) CallGuarded("OnDestroy", [this] { OnDestroy(); });
    life()->alive = false;
    SceneRegistry::Instance().MarkDirty();
}

}  // namespace Engine
