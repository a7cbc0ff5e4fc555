/*
 * Keeps one process-wide list of metadata images, at most one for each assembly name. A load
 * parses the image first and then adds it, replaces the earlier one or refuses it, depending on
 * the mode.
 */
#include "Platform/HotUpdate/RuntimeApi.h"

#include <algorithm>
#include <utility>

#include "Platform/Engine/MainThread.h"
#include "Platform/Engine/ResetRegistration.h"

namespace HotUpdate {

namespace {

// Built on first use, so it does not depend on the order in which static objects of different
// source files are initialised.
std::vector<MetadataImage>& Loaded() {
    static std::vector<MetadataImage> images;
    return images;
}

}  // namespace

LoadImageErrorCode RuntimeApi::LoadMetadataForAOTAssembly(std::span<const uint8_t> bytes,
                                                          HomologousImageMode mode) {
    Engine::MainThread::Check("HotUpdate::RuntimeApi::LoadMetadataForAOTAssembly");
    if (mode != HomologousImageMode::Consistent && mode != HomologousImageMode::SuperSet) {
        return LoadImageErrorCode::INVALID_HOMOLOGOUS_MODE;
    }
    MetadataImage image;
    // Parsing into a local image leaves the list unchanged when the bytes are bad.
    if (const LoadImageErrorCode code = MetadataImage::Read(bytes, &image); code != LoadImageErrorCode::OK) {
        return code;
    }
    auto& loaded = Loaded();
    const auto same = std::find_if(loaded.begin(), loaded.end(), [&](const MetadataImage& earlier) {
        return earlier.AssemblyName() == image.AssemblyName();
    });
    // Replacing in place keeps the order of first loads: loading A, B and then A again in superset
    // mode still lists A, B.
    if (same == loaded.end()) {
        loaded.push_back(std::move(image));
    } else if (mode == HomologousImageMode::SuperSet) {
        *same = std::move(image);
    } else {
        return LoadImageErrorCode::HOMOLOGOUS_ASSEMBLY_HAS_LOADED;
    }
    return LoadImageErrorCode::OK;
}

std::vector<std::string> RuntimeApi::LoadedMetadataAssemblies() {
    std::vector<std::string> names;
    for (const MetadataImage& image : Loaded()) names.push_back(image.AssemblyName());
    return names;
}

void RuntimeApi::ResetForTests() { Loaded().clear(); }

namespace {
const Engine::ResetRegistration kReset{Engine::ResetLayer::Platform, "HotUpdate::RuntimeApi",
                                       &RuntimeApi::ResetForTests};
}  // namespace

}  // namespace HotUpdate
