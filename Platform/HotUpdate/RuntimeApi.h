#pragma once

// The interpreter's calls that the launcher makes: loading the supplementary metadata of an
// ahead-of-time compiled assembly from one image (see MetadataImage.h for its form).
//
// In the consistent mode an assembly's metadata may be loaded once; in the superset mode a later
// image of the same assembly replaces the earlier one. The launcher loads in the superset mode
// and does not examine the result. Main thread only.

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "Platform/HotUpdate/MetadataImage.h"

namespace HotUpdate {

enum class HomologousImageMode {
    Consistent = 0,
    SuperSet = 1,
};

class RuntimeApi {
public:
    static LoadImageErrorCode LoadMetadataForAOTAssembly(std::span<const uint8_t> bytes,
                                                         HomologousImageMode mode);
    // The assemblies whose metadata is loaded, in the order of their first load.
    static std::vector<std::string> LoadedMetadataAssemblies();
    static void ResetForTests();
};

}  // namespace HotUpdate
