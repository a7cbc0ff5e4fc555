#pragma once

// A handle to one Java object, such as the singleton that a static "getInstance" returns.
// Owning: the destructor gives the handle back to the Java side; movable, not copyable. An
// object may be null (a Java method answered null, or default-constructed, or moved from);
// calling a method on a null object raises JavaException.
//
//   Java::AndroidJavaClass type("com.example.Service");
//   Java::AndroidJavaObject service = type.CallStatic<Java::AndroidJavaObject>("getInstance");
//   service.Call("Start", std::string("fast"), true);            // void Start(String, boolean)
//   int32_t code = service.Call<int32_t>("GetCode");             // int GetCode()
//   auto bytes = service.Call<std::optional<Java::ByteArray>>("Load", "a/b.bin");
//
// Result types R: void (the default), int32_t, int64_t, float, bool, std::optional<std::string>,
// std::optional<ByteArray>, AndroidJavaObject. Arguments: see JavaArgument in JavaValue.h, or one
// span of already boxed values for argument lists built at run time. A result of another kind
// than R raises JavaException (and any handle in it is given back first).
//
// Threading: main thread only, like every call into the Java side.

#include <array>
#include <memory>
#include <span>
#include <string_view>
#include <type_traits>

#include "Platform/Java/JavaException.h"
#include "Platform/Java/JavaValue.h"
#include "Platform/Java/ScopedJavaHandle.h"

namespace Java {

class AndroidJavaObject;

template <>
struct JavaResultKind<AndroidJavaObject> {
    static constexpr JavaType value = JavaType::Object;
};

template <typename R>
concept JavaResult = requires {
    JavaResultKind<R>::value;
};

namespace Detail {

// Raises JavaException when value is not of the expected kind; `subject` names what answered
// ("Java method android.os.Build.GetX"). A handle inside a rejected value is released first.
JavaValue ExpectKind(JavaValue value, JavaType expected, const std::shared_ptr<JavaBackend>& backend,
                     std::string_view subject);

template <JavaResult R>
R TakeResult(JavaValue&& value, const std::shared_ptr<JavaBackend>& backend);

}  // namespace Detail

class AndroidJavaObject {
public:
    AndroidJavaObject() = default;
    AndroidJavaObject(AndroidJavaObject&&) noexcept = default;
    AndroidJavaObject& operator=(AndroidJavaObject&&) noexcept = default;
    AndroidJavaObject(const AndroidJavaObject&) = delete;
    AndroidJavaObject& operator=(const AndroidJavaObject&) = delete;
    ~AndroidJavaObject() = default;

    // Takes ownership of a handle that `backend` gave out; a null handle makes a null object.
    static AndroidJavaObject Adopt(std::shared_ptr<JavaBackend> backend, JavaHandle handle);

    bool IsNull() const { return handle_.IsNull(); }
    explicit operator bool() const { return !IsNull(); }
    JavaHandle Handle() const { return handle_.Get(); }

    // Gives the handle back now; the object is null afterwards.
    void Dispose() noexcept { handle_.Reset(); }

    template <JavaResult R = void, JavaArgument... Args>
    R Call(std::string_view method, Args&&... args) const {
        const std::array<JavaValue, sizeof...(Args)> boxed{ToJavaValue(std::forward<Args>(args))...};
        return Call<R>(method, std::span<const JavaValue>(boxed));
    }

    template <JavaResult R = void>
    R Call(std::string_view method, std::span<const JavaValue> args) const {
        return Detail::TakeResult<R>(Invoke(method, args, JavaResultKind<R>::value), handle_.Backend());
    }

private:
    explicit AndroidJavaObject(ScopedJavaHandle handle) : handle_(std::move(handle)) {}

    JavaValue Invoke(std::string_view method, std::span<const JavaValue> args, JavaType result) const;

    ScopedJavaHandle handle_;
};

namespace Detail {

template <JavaResult R>
R TakeResult(JavaValue&& value, const std::shared_ptr<JavaBackend>& backend) {
    if constexpr (std::is_void_v<R>) {
        (void)value;
        (void)backend;
    } else if constexpr (std::is_same_v<R, AndroidJavaObject>) {
        return AndroidJavaObject::Adopt(backend, std::get<JavaHandle>(value));
    } else {
        return std::get<R>(std::move(value));
    }
}

}  // namespace Detail

}  // namespace Java
