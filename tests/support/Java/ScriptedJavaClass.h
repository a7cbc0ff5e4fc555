#pragma once

// A Java class written in C++ for the in-process Java side: its static and instance methods,
// static fields and instances, and a record of every call that reached it.
//
//   auto service = Java::ScriptedJavaClass::Create("com.example.Service");
//   auto singleton = service->NewObject();
//   service->DefineStaticMethod("getInstance", Java::JavaType::Object, Java::NoParameters())
//       .Returns(singleton);
//   service->DefineMethod("GetCode", Java::JavaType::Int).Returns(int32_t{7});
//   service->SetStaticField("VERSION", "1.0");
//   backend.RegisterClass(service);
//
// Resolution, as JNI resolves by name and signature: a call names a method of the right kind
// (static or instance); when the method declares parameter kinds, the call's argument kinds must
// equal them. Anything else raises JavaException with a java.lang.NoSuchMethodError message and
// is not recorded. Which result kind the caller asked for is the bridge's check, not the class's.
//
// Threading: a class may be scripted and its calls read from any thread while the main thread
// calls it. Method references stay valid for the class's life; methods are never removed.

#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "Platform/Java/InProcessJavaClass.h"
#include "tests/support/Java/JavaCall.h"
#include "tests/support/Java/ScriptedJavaMethod.h"
#include "tests/support/Java/ScriptedJavaObject.h"
#include "tests/support/Java/ScriptedResult.h"

namespace Java {

// The parameter list of a method that takes no arguments (as opposed to nullopt, any arguments).
inline std::vector<JavaType> NoParameters() { return {}; }

class ScriptedJavaClass final : public InProcessJavaClass,
                                public std::enable_shared_from_this<ScriptedJavaClass> {
public:
    static std::shared_ptr<ScriptedJavaClass> Create(std::string name);

    ScriptedJavaClass(const ScriptedJavaClass&) = delete;
    ScriptedJavaClass& operator=(const ScriptedJavaClass&) = delete;

    const std::string& Name() const override { return name_; }

    // Declares a method; `parameters` fixes its argument kinds (nullopt accepts any arguments).
    // Declaring a name twice for the same kind (static or instance) raises std::logic_error.
    ScriptedJavaMethod& DefineStaticMethod(std::string name, JavaType result,
                                           std::optional<std::vector<JavaType>> parameters = std::nullopt);
    ScriptedJavaMethod& DefineMethod(std::string name, JavaType result,
                                     std::optional<std::vector<JavaType>> parameters = std::nullopt);

    // A declared method; raises std::out_of_range for one that was not declared.
    ScriptedJavaMethod& StaticMethod(std::string_view name) const;
    ScriptedJavaMethod& Method(std::string_view name) const;

    void SetStaticField(std::string name, ScriptedResult value);
    void RemoveStaticField(std::string_view name);

    std::shared_ptr<ScriptedJavaObject> NewObject();

    // The recorded calls, oldest first.
    std::vector<JavaCall> Calls() const;
    std::vector<JavaCall> CallsTo(std::string_view method) const;
    size_t CallCount(std::string_view method) const;
    void ClearCalls();

private:
    explicit ScriptedJavaClass(std::string name) : name_(std::move(name)) {}

    using MethodTable = std::map<std::string, std::unique_ptr<ScriptedJavaMethod>, std::less<>>;

    ScriptedJavaMethod& Define(MethodTable& table, bool isStatic, std::string name, JavaType result,
                               std::optional<std::vector<JavaType>> parameters);
    ScriptedJavaMethod& Find(const MethodTable& table, std::string_view name) const;

    // The in-process backend's entry points. `instance` is null for a static call; `result` is
    // the kind the caller asked for, used in the message of a failed resolution.
    InProcessJavaAnswer Invoke(const InProcessJavaObject* instance, const std::string& method,
                               std::span<const JavaValue> args, JavaType result) override;
    InProcessJavaAnswer ReadStaticField(const std::string& field, JavaType type) const override;

    const std::string name_;
    mutable std::mutex mutex_;
    MethodTable staticMethods_;
    MethodTable instanceMethods_;
    std::map<std::string, ScriptedResult, std::less<>> staticFields_;
    std::vector<JavaCall> calls_;
};

}  // namespace Java
