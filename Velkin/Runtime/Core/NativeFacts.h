#pragma once

// What the crash-report and analytics managers ask of the SDK's Java side: its start-up
// parameters and a few device facts. Core sits below the Native bridge, so the bridge hands these
// queries in (Platform::Native::Facts()). A manager runs each query only when it needs the answer,
// so the Java side is asked in the manager's own order and a failing query reaches the manager's
// caller unchanged.
//
//   Core::SentryManager::Setup(Platform::Native::Facts());
//
// Threading: main thread only, like the queries it holds.

#include <functional>
#include <optional>
#include <string>

#include "Velkin/Runtime/Model/RecordJson.h"

namespace Velkin::Core {

struct NativeFacts {
    using TextQuery = std::function<std::optional<std::string>()>;

    // The start-up parameters as a JSON object of texts (a null for an absent text); absent when
    // the Java side hands over no parameter map at all.
    std::function<std::optional<Json>()> parameters;
    TextQuery variant;
    TextQuery subvariant;
    TextQuery deviceId;
    TextQuery distro;

    // Reads the start-up parameters into T with the JSON reader's default reading; an absent map
    // gives an absent T, and a value that does not convert raises JsonReaderException.
    template <JsonRecord T>
    std::optional<T> ReadParameters() const {
        std::optional<Json> object = parameters();
        if (!object) return std::nullopt;
        return RecordJson::ReadObject<T>(*object);
    }
};

}  // namespace Velkin::Core
