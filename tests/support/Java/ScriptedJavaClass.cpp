/*
 * Plays a Java class whose methods and static fields are set up by test code. Define fills one of
 * two method tables, and Invoke picks the table by whether there is an instance, matches the
 * arguments, records the call and runs the method. Calls, CallsTo and CallCount then report from
 * that record. One mutex guards the tables, fields and record, but it is released before a method
 * runs. Misuse by the test raises standard exceptions, while a failed lookup from the calling side
 * raises JavaException.
 */
#include "tests/support/Java/ScriptedJavaClass.h"

#include <fmt/format.h>

#include <atomic>
#include <stdexcept>

#include "Platform/Java/JavaException.h"

namespace Java {

namespace {

// Ids are unique across all scripted classes in the process and start at 1, which leaves 0 for
// static calls.
uint64_t NextObjectId() {
    static std::atomic<uint64_t> next{1};
    return next.fetch_add(1);
}

// Kinds must be equal position by position, with no conversion between them; the size check keeps
// the loop within `parameters`.
bool ArgumentsMatch(const std::vector<JavaType>& parameters, std::span<const JavaValue> args) {
    if (parameters.size() != args.size()) return false;
    for (size_t i = 0; i < args.size(); ++i) {
        if (TypeOf(args[i]) != parameters[i]) return false;
    }
    return true;
}

}  // namespace

// The object must be owned by a shared_ptr, because NewObject calls weak_from_this.
std::shared_ptr<ScriptedJavaClass> ScriptedJavaClass::Create(std::string name) {
    return std::shared_ptr<ScriptedJavaClass>(new ScriptedJavaClass(std::move(name)));
}

ScriptedJavaMethod& ScriptedJavaClass::DefineStaticMethod(std::string name, JavaType result,
                                                          std::optional<std::vector<JavaType>> parameters) {
    return Define(staticMethods_, true, std::move(name), result, std::move(parameters));
}

ScriptedJavaMethod& ScriptedJavaClass::DefineMethod(std::string name, JavaType result,
                                                    std::optional<std::vector<JavaType>> parameters) {
    return Define(instanceMethods_, false, std::move(name), result, std::move(parameters));
}

ScriptedJavaMethod& ScriptedJavaClass::Define(MethodTable& table, bool isStatic, std::string name,
                                              JavaType result,
                                              std::optional<std::vector<JavaType>> parameters) {
    std::lock_guard lock(mutex_);
    // The name alone is the key, so overloads can't be declared, but a static and an instance
    // method may share a name.
    if (table.contains(name)) {
        throw std::logic_error(
            fmt::format("{} already declares the {}method {}", name_, isStatic ? "static " : "", name));
    }
    auto method = std::unique_ptr<ScriptedJavaMethod>(
        new ScriptedJavaMethod(name, isStatic, result, std::move(parameters)));
    // The reference is taken before the pointer moves into the table. It stays valid as the table
    // grows, since the method itself lives on the heap.
    ScriptedJavaMethod& declared = *method;
    table.emplace(std::move(name), std::move(method));
    return declared;
}

ScriptedJavaMethod& ScriptedJavaClass::StaticMethod(std::string_view name) const {
    return Find(staticMethods_, name);
}

ScriptedJavaMethod& ScriptedJavaClass::Method(std::string_view name) const {
    return Find(instanceMethods_, name);
}

ScriptedJavaMethod& ScriptedJavaClass::Find(const MethodTable& table, std::string_view name) const {
    std::lock_guard lock(mutex_);
    auto found = table.find(name);
    if (found == table.end()) {
        // The table's address tells which kind was searched, so callers must pass the member
        // itself, not a copy.
        throw std::out_of_range(fmt::format("{} declares no {}method {}", name_,
                                            &table == &staticMethods_ ? "static " : "", name));
    }
    return *found->second;
}

void ScriptedJavaClass::SetStaticField(std::string name, ScriptedResult value) {
    std::lock_guard lock(mutex_);
    staticFields_.insert_or_assign(std::move(name), std::move(value));
}

void ScriptedJavaClass::RemoveStaticField(std::string_view name) {
    std::lock_guard lock(mutex_);
    if (auto found = staticFields_.find(name); found != staticFields_.end()) staticFields_.erase(found);
}

// The object gets a weak pointer to its class, which avoids an ownership cycle when a method of
// the class holds the object as its answer.
std::shared_ptr<ScriptedJavaObject> ScriptedJavaClass::NewObject() {
    return std::shared_ptr<ScriptedJavaObject>(
        new ScriptedJavaObject(weak_from_this(), name_, NextObjectId()));
}

// Returns a copy, so a test can walk the list while further calls are being recorded.
std::vector<JavaCall> ScriptedJavaClass::Calls() const {
    std::lock_guard lock(mutex_);
    return calls_;
}

// Static and instance calls of the same name are both included, in the order they were recorded.
std::vector<JavaCall> ScriptedJavaClass::CallsTo(std::string_view method) const {
    std::lock_guard lock(mutex_);
    std::vector<JavaCall> matching;
    for (const JavaCall& call : calls_) {
        if (call.method == method) matching.push_back(call);
    }
    return matching;
}

size_t ScriptedJavaClass::CallCount(std::string_view method) const {
    std::lock_guard lock(mutex_);
    size_t count = 0;
    for (const JavaCall& call : calls_) {
        if (call.method == method) ++count;
    }
    return count;
}

// Declared methods and fields stay; only the record is emptied.
void ScriptedJavaClass::ClearCalls() {
    std::lock_guard lock(mutex_);
    calls_.clear();
}

InProcessJavaAnswer ScriptedJavaClass::Invoke(const InProcessJavaObject* instance, const std::string& method,
                                              std::span<const JavaValue> args, JavaType result) {
    const bool isStatic = instance == nullptr;
    // The backend calls an instance's own class, so an instance here is one of this class's.
    const auto* object = dynamic_cast<const ScriptedJavaObject*>(instance);
    // The cast gives null both for a static call and for a foreign object, so `isStatic` is needed
    // to tell them apart.
    if (!isStatic && object == nullptr) {
        throw JavaException(fmt::format("java.lang.IncompatibleClassChangeError: an instance of \"{}\" is no "
                                        "instance of class \"{}\"",
                                        instance->ClassName(), name_));
    }
    ScriptedJavaMethod* target = nullptr;
    // The arguments are copied because the span only views the caller's storage, while the record
    // outlives the call.
    JavaCall call{method, std::vector<JavaValue>(args.begin(), args.end()), isStatic,
                  isStatic ? 0 : object->Id()};
    {
        std::lock_guard lock(mutex_);
        const MethodTable& table = isStatic ? staticMethods_ : instanceMethods_;
        auto found = table.find(method);
        // A method declared without a parameter list accepts any arguments.
        if (found != table.end() &&
            (!found->second->Parameters() || ArgumentsMatch(*found->second->Parameters(), args))) {
            target = found->second.get();
            // Recorded before the method runs, so a handler finds its own call in the list and a
            // call that throws still counts. A call that matches no method is not recorded.
            calls_.push_back(call);
        }
    }
    if (target == nullptr) {
        throw JavaException(fmt::format("java.lang.NoSuchMethodError: no {}method \"{}{}\" in class \"{}\"",
                                        isStatic ? "static " : "", method, JavaSignature(args, result),
                                        name_));
    }
    // The method runs unlocked: a handler may read this class's calls or script it.
    return target->Run(call).Answer();
}

InProcessJavaAnswer ScriptedJavaClass::ReadStaticField(const std::string& field, JavaType type) const {
    std::lock_guard lock(mutex_);
    auto found = staticFields_.find(field);
    if (found == staticFields_.end()) {
        throw JavaException(
            fmt::format("java.lang.NoSuchFieldError: no static field \"{}\" of type {} in class \"{}\"",
                        field, JavaTypeDescriptor(type), name_));
    }
    // The answer is built under the lock, so a concurrent SetStaticField can't replace the value
    // halfway. `type` serves only the error text above.
    return found->second.Answer();
}

}  // namespace Java
