#pragma once

// What the streaming-assets reader raises: a root that cannot be opened at Init, or a packed file
// that exists but cannot be read whole (an I/O error, a damaged zip entry). A file that is not
// there is no error: Read answers nullopt.

#include <stdexcept>

namespace StreamingAssets {

class ReaderError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

}  // namespace StreamingAssets
