#pragma once

// The body a WebRequest downloaded, as bytes or as text.

#include <cstdint>
#include <string>
#include <vector>

namespace Net {

class DownloadHandler {
public:
    const std::vector<uint8_t>& data() const { return data_; }
    std::string text() const { return std::string(data_.begin(), data_.end()); }

private:
    friend class WebRequest;
    std::vector<uint8_t> data_;
};

}  // namespace Net
