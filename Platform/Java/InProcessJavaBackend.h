#pragma once

// The Java side in this process: a registry of Java classes written in C++ (InProcessJavaClass)
// behind the JavaBackend interface. The desktop host and the tests register the stand-ins of the
// classes the system calls; everything else is "not found", as on a device without the class.
//
//   auto backend = Java::InProcessJavaBackend::Install();
//   backend->RegisterClass(std::make_shared<DeviceBuildClass>());   // an InProcessJavaClass
//   EXPECT_EQ(Java::AndroidJavaClass("android.os.Build").GetStatic<std::string>("MODEL"), "Desk");
//   EXPECT_EQ(backend->LiveHandleCount(), 0u);
//
// Handles: each class lookup and each object handed out gets a new handle (as JNI gives a new
// reference), counted until it is released. LiveHandleCount lets tests check that a caller gave
// back everything, also on its failure paths. A handle released twice, or one never issued, is
// reported on the engine's error log and otherwise ignored.
//
// Messages of failures are Java's: "java.lang.ClassNotFoundException: <name>" for a class that
// is not registered, java.lang.NoSuchMethodError and java.lang.NoSuchFieldError texts for
// members, and a scripted exception's own message.
//
// Threading: calls come from the main thread; registration, scripting, reading recorded calls,
// releasing handles and LiveHandleCount are safe from any thread. No lock is held while a
// scripted method runs.

#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <variant>

#include "Platform/Java/JavaBackend.h"
#include "Platform/Java/InProcessJavaClass.h"
#include "Platform/Java/InProcessJavaObject.h"

namespace Java {

class InProcessJavaBackend final : public JavaBackend {
public:
    // Makes a new backend and installs it as the process-wide Java side (JavaBridge::SetBackend).
    static std::shared_ptr<InProcessJavaBackend> Install();

    // Registers a class under its name, replacing any class of that name.
    void RegisterClass(std::shared_ptr<InProcessJavaClass> javaClass);
    // Removes the class if it is the one registered under its name. Live handles to it and its
    // objects stay usable until released.
    void UnregisterClass(const std::shared_ptr<InProcessJavaClass>& javaClass);
    // The registered class of that name, or null.
    std::shared_ptr<InProcessJavaClass> FindRegisteredClass(std::string_view name) const;

    // Handles issued and not yet released.
    size_t LiveHandleCount() const;

    JavaHandle FindClass(const std::string& className) override;
    JavaValue CallStatic(JavaHandle javaClass, const std::string& method, std::span<const JavaValue> args,
                         JavaType result) override;
    JavaValue Call(JavaHandle object, const std::string& method, std::span<const JavaValue> args,
                   JavaType result) override;
    JavaValue GetStatic(JavaHandle javaClass, const std::string& field, JavaType type) override;
    void Release(JavaHandle handle) noexcept override;

private:
    using Referent = std::variant<std::shared_ptr<InProcessJavaClass>, std::shared_ptr<InProcessJavaObject>>;

    JavaHandle Issue(Referent referent);
    Referent Resolve(JavaHandle handle) const;
    std::shared_ptr<InProcessJavaClass> ResolveClass(JavaHandle handle) const;
    // A class's answer as it crosses back: an instance becomes a new handle.
    JavaValue ToJava(const InProcessJavaAnswer& answer);

    mutable std::mutex mutex_;
    std::map<std::string, std::shared_ptr<InProcessJavaClass>, std::less<>> classes_;
    std::map<uint64_t, Referent> handles_;
    uint64_t nextHandle_ = 1;
};

}  // namespace Java
