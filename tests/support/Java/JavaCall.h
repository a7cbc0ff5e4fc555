#pragma once

// One call that reached a scripted Java class, as the class recorded it: the method name, the
// boxed arguments in order and with their kinds, and whether it was a static call or a call on an
// instance (then `instanceId` is that ScriptedJavaObject's Id()).
//
//   auto calls = wrapper.CallsTo("Setup");
//   ASSERT_EQ(calls.size(), 1u);
//   EXPECT_EQ(calls[0].args, (std::vector<Java::JavaValue>{Java::ToJavaValue(json)}));

#include <cstdint>
#include <iosfwd>
#include <string>
#include <vector>

#include "Platform/Java/JavaValue.h"

namespace Java {

struct JavaCall {
    std::string method;
    std::vector<JavaValue> args;
    bool isStatic = true;
    uint64_t instanceId = 0;

    // The text of a String argument; nullopt for a null String. Raises std::bad_variant_access
    // when argument `index` is of another kind, and std::out_of_range when there is none.
    std::optional<std::string> TextArg(size_t index) const;

    friend bool operator==(const JavaCall&, const JavaCall&) = default;
};

// "static Setup(\"{}\")" or "#3.InitSDK(\"\", false)", for test output.
std::ostream& operator<<(std::ostream& out, const JavaCall& call);

}  // namespace Java
