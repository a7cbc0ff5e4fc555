#pragma once

// An instance of a scripted Java class (ScriptedJavaClass::NewObject). It has an identity and
// nothing else: its instance methods are the class's, and every call on it is recorded by the
// class with this object's Id(). It refers to its class weakly, so a class that scripts one of
// its own instances as a result (a singleton) forms no ownership cycle.

#include <cstdint>
#include <memory>
#include <string>

#include "Platform/Java/InProcessJavaObject.h"

namespace Java {

class ScriptedJavaClass;

class ScriptedJavaObject final : public InProcessJavaObject {
public:
    // Unique in the process, never 0.
    uint64_t Id() const { return id_; }
    const std::string& ClassName() const override { return className_; }
    // The class, or null when it no longer exists.
    std::shared_ptr<ScriptedJavaClass> Class() const { return class_.lock(); }
    std::shared_ptr<InProcessJavaClass> JavaClass() const override;

private:
    friend class ScriptedJavaClass;
    ScriptedJavaObject(std::weak_ptr<ScriptedJavaClass> javaClass, std::string className, uint64_t id);

    std::weak_ptr<ScriptedJavaClass> class_;
    std::string className_;
    uint64_t id_;
};

}  // namespace Java
