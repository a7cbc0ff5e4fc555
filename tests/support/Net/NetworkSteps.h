#pragma once

// Frame stepping while the network works: between frames the harness waits on the network
// client's sockets (never a fixed sleep), and gives up after a real-time limit.
//
//   ASSERT_TRUE(TestSupport::StepUntil([&] { return done; }));
//   ASSERT_TRUE(TestSupport::RunUntilNetworkIdle());

#include <functional>

namespace TestSupport {

// Steps the player with `deltaSeconds` until the predicate holds; false when `realLimitSeconds`
// of real time passed first.
bool StepUntil(const std::function<bool()>& predicate, double realLimitSeconds = 20,
               double deltaSeconds = 1.0 / 60);
// Steps until the network pump holds no transfer.
bool RunUntilNetworkIdle(double realLimitSeconds = 20);

}  // namespace TestSupport
