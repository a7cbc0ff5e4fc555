/*
 * Stores the script of one Java method and plays it back. The chainable setters edit three pieces
 * of state under mutex_: a standing behaviour, a queue of one-time outcomes and a list of engine
 * messages. Run takes one outcome and a copy of the messages under the same lock, then works on
 * those locals, so re-scripting during a call affects later calls only.
 */
#include "tests/support/Java/ScriptedJavaMethod.h"

#include <fmt/format.h>

#include <exception>

#include "Platform/Java/JavaException.h"

namespace Java {

namespace {

ScriptedResult DefaultResult(JavaType type) {
    // An Object default is the null object, which a plain JavaValue cannot carry here.
    if (type == JavaType::Object) return nullptr;
    return DefaultValue(type);
}

}  // namespace

ScriptedJavaMethod::ScriptedJavaMethod(std::string name, bool isStatic, JavaType resultType,
                                       std::optional<std::vector<JavaType>> parameters)
    : name_(std::move(name)),
      isStatic_(isStatic),
      resultType_(resultType),
      parameters_(std::move(parameters)),
      behaviour_(DefaultResult(resultType)) {}

ScriptedJavaMethod& ScriptedJavaMethod::Returns(ScriptedResult value) {
    std::lock_guard lock(mutex_);
    behaviour_ = std::move(value);
    return *this;
}

ScriptedJavaMethod& ScriptedJavaMethod::HandledBy(Handler handler) {
    std::lock_guard lock(mutex_);
    behaviour_ = std::move(handler);
    return *this;
}

ScriptedJavaMethod& ScriptedJavaMethod::Throws(std::string message) {
    std::lock_guard lock(mutex_);
    behaviour_ = Thrown{std::move(message)};
    return *this;
}

// Each queued outcome answers one call, ahead of the standing behaviour: after Enqueue(0) and
// Returns(700), the first call gives 0 and the later ones 700.
ScriptedJavaMethod& ScriptedJavaMethod::Enqueue(ScriptedResult value) {
    std::lock_guard lock(mutex_);
    queue_.emplace_back(std::move(value));
    return *this;
}

ScriptedJavaMethod& ScriptedJavaMethod::EnqueueThrow(std::string message) {
    std::lock_guard lock(mutex_);
    queue_.emplace_back(Thrown{std::move(message)});
    return *this;
}

ScriptedJavaMethod& ScriptedJavaMethod::PostsOnCall(std::string objectName, std::string methodName,
                                                    std::string text) {
    std::lock_guard lock(mutex_);
    posts_.push_back({std::move(objectName), std::move(methodName), std::move(text)});
    return *this;
}

ScriptedJavaMethod& ScriptedJavaMethod::ClearPostsOnCall() {
    std::lock_guard lock(mutex_);
    posts_.clear();
    return *this;
}

ScriptedJavaMethod& ScriptedJavaMethod::Reset() {
    std::lock_guard lock(mutex_);
    behaviour_ = DefaultResult(resultType_);
    queue_.clear();
    posts_.clear();
    return *this;
}

ScriptedResult ScriptedJavaMethod::Run(const JavaCall& call) {
    Outcome outcome;
    std::vector<Engine::QueuedMessage> posts;
    {
        // std::mutex is not recursive, so the lock ends with this block; a handler that called
        // Returns on its own method would otherwise deadlock.
        std::lock_guard lock(mutex_);
        if (!queue_.empty()) {
            outcome = std::move(queue_.front());
            queue_.pop_front();
        } else {
            // Copied, not moved, because the standing behaviour has to answer the next call too;
            // the posts are copied for the same reason.
            outcome = behaviour_;
        }
        posts = posts_;
    }

    ScriptedResult result;
    if (const Thrown* thrown = std::get_if<Thrown>(&outcome)) {
        throw JavaException(thrown->message);
    } else if (const Handler* handler = std::get_if<Handler>(&outcome)) {
        try {
            result = (*handler)(call);
        } catch (const JavaException&) {
            throw;
        } catch (const std::exception& error) {
            throw JavaException(error.what());
        } catch (...) {
            throw JavaException(
                fmt::format("scripted Java method {} raised a non-standard exception", name_));
        }
    } else {
        result = std::get<ScriptedResult>(outcome);
    }

    // Reached only when nothing was thrown, so a call that raises a Java exception sends no
    // messages. The strings can be moved out because posts is this call's own copy.
    for (Engine::QueuedMessage& post : posts) {
        Engine::SendMessage(std::move(post.objectName), std::move(post.methodName), std::move(post.text));
    }
    return result;
}

}  // namespace Java
