#pragma once

// How the device reaches the network, as the host reports it. A local-area link is Wi-Fi or
// cable; a carrier data link is a mobile network, on which large downloads ask the player first.

namespace Engine {

enum class NetworkReachability : int {
    NotReachable = 0,
    ReachableViaCarrierDataNetwork = 1,
    ReachableViaLocalAreaNetwork = 2,
};

}  // namespace Engine
