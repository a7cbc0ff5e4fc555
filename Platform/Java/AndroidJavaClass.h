#pragma once

// A handle to one Java class, found by its fully qualified name on the installed Java side
// (JavaBridge). Owning: the destructor gives the class handle back; movable, not copyable.
// Construction raises JavaException when the Java side has no such class.
//
//   Java::AndroidJavaClass version("android.os.Build$VERSION");
//   int32_t level = version.GetStatic<int32_t>("SDK_INT");
//
//   Java::AndroidJavaClass wrapper("com.example.Wrapper");
//   wrapper.CallStatic("Setup", json);                                   // static void Setup(String)
//   bool ok = wrapper.CallStatic<bool>("IsFeatureAvailable", int32_t{1}); // static boolean (int)
//
// Result and argument types as for AndroidJavaObject. GetStatic reads a static field of kind R
// (R is not void). Failures raise JavaException: a missing method or field, an exception thrown
// on the Java side (its message as given), a result of another kind than R.
//
// Threading: main thread only.

#include <string>

#include "Platform/Java/AndroidJavaObject.h"

namespace Java {

class AndroidJavaClass {
public:
    explicit AndroidJavaClass(std::string className);
    AndroidJavaClass(AndroidJavaClass&&) noexcept = default;
    AndroidJavaClass& operator=(AndroidJavaClass&&) noexcept = default;
    AndroidJavaClass(const AndroidJavaClass&) = delete;
    AndroidJavaClass& operator=(const AndroidJavaClass&) = delete;
    ~AndroidJavaClass() = default;

    const std::string& ClassName() const { return className_; }
    JavaHandle Handle() const { return handle_.Get(); }

    // Gives the class handle back now; later calls raise JavaException.
    void Dispose() noexcept { handle_.Reset(); }

    template <JavaResult R = void, JavaArgument... Args>
    R CallStatic(std::string_view method, Args&&... args) const {
        const std::array<JavaValue, sizeof...(Args)> boxed{ToJavaValue(std::forward<Args>(args))...};
        return CallStatic<R>(method, std::span<const JavaValue>(boxed));
    }

    template <JavaResult R = void>
    R CallStatic(std::string_view method, std::span<const JavaValue> args) const {
        return Detail::TakeResult<R>(InvokeStatic(method, args, JavaResultKind<R>::value), handle_.Backend());
    }

    template <JavaResult R>
    requires(!std::is_void_v<R>) R GetStatic(std::string_view field)
    const { return Detail::TakeResult<R>(ReadStatic(field, JavaResultKind<R>::value), handle_.Backend()); }

private:
    JavaValue InvokeStatic(std::string_view method, std::span<const JavaValue> args, JavaType result) const;
    JavaValue ReadStatic(std::string_view field, JavaType type) const;
    void ExpectOpen(std::string_view member) const;

    std::string className_;
    ScopedJavaHandle handle_;
};

}  // namespace Java
