#pragma once

// One method of a scripted Java class, and its script. A call, once the class has recorded it,
// is answered by the first of:
//   1. the next queued outcome (Enqueue, EnqueueThrow), taken off the queue;
//   2. the standing behaviour: a fixed value (Returns), a handler (HandledBy), or a Java exception
//      (Throws) whose message reaches the caller unchanged as JavaException::what();
//   3. with no script, the default of the declared result kind (0, false, null, void).
// When the call did not throw, the messages given to PostsOnCall are then posted, in order,
// through Engine::SendMessage: this is how a stand-in answers "later", as the Java side does.
//
//   wrapper.StaticMethod("Login").PostsOnCall("Bridge", "_LoginSucceed", "{}");
//   service.Method("GetPlatform").Enqueue(int32_t{0}).Returns(int32_t{700});
//   service.Method("LoadFile").HandledBy([](const Java::JavaCall& call) -> Java::ScriptedResult {
//       return call.TextArg(0) == "a.bin" ? Java::ScriptedResult(Java::ByteArray{1, 2}) : nullptr;
//   });
//
// A handler may raise JavaException (a Java exception with that message); any other exception
// from it is passed on as a JavaException with the same what().
//
// Threading: scripting may happen on any thread while the main thread calls; each method guards
// its script with its own mutex and runs handlers without holding it, so a handler may re-script
// its own method.

#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "Platform/Engine/MessageQueue.h"
#include "tests/support/Java/JavaCall.h"
#include "tests/support/Java/ScriptedResult.h"

namespace Java {

class ScriptedJavaMethod {
public:
    using Handler = std::function<ScriptedResult(const JavaCall&)>;

    ScriptedJavaMethod(const ScriptedJavaMethod&) = delete;
    ScriptedJavaMethod& operator=(const ScriptedJavaMethod&) = delete;

    const std::string& Name() const { return name_; }
    bool IsStatic() const { return isStatic_; }
    JavaType ResultType() const { return resultType_; }
    // The declared parameter kinds; nullopt when the method takes any arguments.
    const std::optional<std::vector<JavaType>>& Parameters() const { return parameters_; }

    ScriptedJavaMethod& Returns(ScriptedResult value);
    ScriptedJavaMethod& HandledBy(Handler handler);
    ScriptedJavaMethod& Throws(std::string message);
    ScriptedJavaMethod& Enqueue(ScriptedResult value);
    ScriptedJavaMethod& EnqueueThrow(std::string message);
    ScriptedJavaMethod& PostsOnCall(std::string objectName, std::string methodName, std::string text);
    ScriptedJavaMethod& ClearPostsOnCall();
    // Back to the unscripted state: default result, empty queue, no posts.
    ScriptedJavaMethod& Reset();

private:
    friend class ScriptedJavaClass;

    struct Thrown {
        std::string message;
    };
    using Outcome = std::variant<ScriptedResult, Handler, Thrown>;

    ScriptedJavaMethod(std::string name, bool isStatic, JavaType resultType,
                       std::optional<std::vector<JavaType>> parameters);

    // Answers one recorded call; raises JavaException for a scripted Java exception.
    ScriptedResult Run(const JavaCall& call);

    const std::string name_;
    const bool isStatic_;
    const JavaType resultType_;
    const std::optional<std::vector<JavaType>> parameters_;

    std::mutex mutex_;
    Outcome behaviour_;
    std::deque<Outcome> queue_;
    std::vector<Engine::QueuedMessage> posts_;
};

}  // namespace Java
