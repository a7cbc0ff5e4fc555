/*
 * Reads one optional text from the answer, by the key listed in Members.
 */
#pragma once

// The answer to a download-URL request.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "Velkin/Runtime/Model/SerializableRecord.h"

namespace Velkin {

class DownloadUrlResult final : public SerializableRecord<DownloadUrlResult> {
public:
    static constexpr std::string_view kClassName = "DownloadUrlResult";

    // Absent after both a missing key and a null, so test it before use.
    std::optional<std::string> downloadUrl;

    static void Members(auto& self, auto& visit) { visit("downloadUrl", self.downloadUrl); }
};

}  // namespace Velkin
