#pragma once

// Gives a variable a value for the length of a scope and puts the previous value back when the
// scope ends, however it ends. Flags and depth counters that say "inside" are set this way, so
// no path out, an exception included, leaves them raised.
//
//   Engine::ScopedValue inFrame(inFrame_, true);
//   Engine::ScopedValue depth(iterating_, iterating_ + 1);

#include <utility>

namespace Engine {

template <class T>
class [[nodiscard]] ScopedValue {
public:
    ScopedValue(T& variable, T value)
        : variable_(variable), previous_(std::exchange(variable, std::move(value))) {}
    ~ScopedValue() { variable_ = std::move(previous_); }
    ScopedValue(const ScopedValue&) = delete;
    ScopedValue& operator=(const ScopedValue&) = delete;

private:
    T& variable_;
    T previous_;
};

}  // namespace Engine
