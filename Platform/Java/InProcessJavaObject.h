#pragma once

// An instance living in the in-process Java side: it knows the name of its class and, while that
// class exists, the class itself, whose instance methods answer the calls made on it. The
// in-process backend hands a new handle to the caller each time an instance is returned.

#include <memory>
#include <string>

namespace Java {

class InProcessJavaClass;

class InProcessJavaObject {
public:
    virtual ~InProcessJavaObject() = default;

    virtual const std::string& ClassName() const = 0;
    // The class, or null when it no longer exists.
    virtual std::shared_ptr<InProcessJavaClass> JavaClass() const = 0;
};

}  // namespace Java
