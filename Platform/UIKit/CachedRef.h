#pragma once

// A cached look-up of another engine object (a widget's panel, a button's label). It reads as
// absent once the object is destroyed, like Engine::WeakRef, and a copy starts empty: a component
// copied by GameObject::Instantiate must look its neighbours up again in its new tree instead of
// keeping the original's.
//
//   CachedRef<UILabel> mLabel;
//   if (!mLabel) mLabel = gameObject()->GetComponentInChildren<UILabel>(true);
//   return mLabel.get();

#include "Platform/Engine/Object.h"

template <class T>
class CachedRef {
public:
    CachedRef() = default;
    CachedRef(const CachedRef&) {}
    CachedRef& operator=(const CachedRef&) {
        ref_.reset();
        return *this;
    }
    CachedRef& operator=(T* object) {
        ref_ = Engine::WeakRef<T>(object);
        return *this;
    }

    T* get() const { return ref_.get(); }
    T* operator->() const { return ref_.get(); }
    explicit operator bool() const { return ref_.get() != nullptr; }
    void reset() { ref_.reset(); }

private:
    Engine::WeakRef<T> ref_;
};
