// A build without a window: every run is headless. The window's own Display::CreateWindowed
// replaces this one.
#include "Host/Display.h"

namespace Host {

__attribute__((weak)) std::unique_ptr<Display> Display::CreateWindowed(const HostSettings&,
                                                                       std::string* problem) {
    if (problem != nullptr) *problem = "no window in this build";
    return nullptr;
}

}  // namespace Host
