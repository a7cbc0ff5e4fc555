#pragma once

// Kinds of work a test can leave behind when it ends. The harness fails a test that leaves any
// of them, unless the test allowed that kind (LeftoverCheck::Allow, or the fixture's
// AllowLeftovers) because leaving it is the point of the test.

namespace TestSupport {

enum class Leftover {
    Messages,     // messages still queued for delivery
    Routines,     // routines neither finished nor stopped
    SceneLoad,    // a LoadScene that no frame has performed yet
    JavaHandles,  // Java handles nobody released (checked once every owner is gone)
};

}  // namespace TestSupport
