// A build without the demo's content host. The demo's own DemoSession::Start replaces this one.
#include "Host/DemoSession.h"

namespace Host {

__attribute__((weak)) std::unique_ptr<DemoSession> DemoSession::Start(const CommandLine&, HostSettings&,
                                                                      std::string* problem) {
    if (problem != nullptr) *problem = "the demo's content host is not part of this build";
    return nullptr;
}

}  // namespace Host
