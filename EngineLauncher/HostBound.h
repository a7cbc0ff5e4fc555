#pragma once

// An action of a part that a component owns (a tip's button, a routine's step): it runs
// `action(part)` while the component lives and does nothing once it is gone, since the part went
// with it.
//
//   owner_.tips.showSingle(text, ok, HostBound(host_, this, [](StoreUpdate& store) { store.Retry(); }));

#include <functional>
#include <utility>

#include "Platform/Engine/MonoBehaviour.h"
#include "Platform/Engine/Object.h"

template <typename Part, typename F>
std::function<void()> HostBound(Engine::MonoBehaviour* host, Part* part, F action) {
    return [part, host = Engine::WeakRef<Engine::MonoBehaviour>(host), action = std::move(action)] {
        if (host.get() != nullptr) action(*part);
    };
}
