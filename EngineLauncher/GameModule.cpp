#include "EngineLauncher/GameModule.h"

#include <exception>

#include "Platform/HotUpdate/Assembly.h"
#include "Platform/HotUpdate/MetadataBlockFile.h"
#include "Platform/HotUpdate/RuntimeApi.h"
#include "ThirdParty/Wrapper/LogUtils.h"

using ThirdParty::Extensions::LogUtils;

namespace {

constexpr const char* kGameAssemblyName = "EngineGame";
constexpr const char* kEntryType = "GameManager";
constexpr const char* kEntryMethod = "CreateNew";

}  // namespace

void GameModule::LoadMetadataBlocks(std::span<const uint8_t> bytes) {
    const HotUpdate::MetadataBlockFile::Contents contents = HotUpdate::MetadataBlockFile::Read(bytes);
    for (const std::span<const uint8_t> block : contents.blocks) {
        // Each image gets an array of its own, as the interpreter keeps what it is handed.
        const std::vector<uint8_t> image(block.begin(), block.end());
        // A rejected image only leaves that assembly without extra metadata: the next follows.
        (void)HotUpdate::RuntimeApi::LoadMetadataForAOTAssembly(image,
                                                                HotUpdate::HomologousImageMode::SuperSet);
    }
    if (!contents.stop) return;
    const HotUpdate::MetadataBlockFile::Stop& stop = *contents.stop;
    const auto position = static_cast<int64_t>(stop.position);
    const auto size = static_cast<int64_t>(stop.fileSize);
    if (stop.reason == HotUpdate::MetadataBlockFile::StopReason::ShortLength) {
        LogUtils::LogErrorFormat("Load-ThirdParty-dll tpPos={0} tpSize={1}", position, size);
    } else {
        LogUtils::LogErrorFormat("Load-ThirdParty-dll tpPos={0} tpSize={1} headLength={2}", position, size,
                                 static_cast<int64_t>(stop.blockLength));
    }
}

std::shared_ptr<HotUpdate::Assembly> GameModule::Load(const std::vector<uint8_t>& bytes, std::string* error) {
    try {
        return HotUpdate::Assembly::Load(bytes);
    } catch (const std::exception& e) {
        if (error != nullptr) *error = e.what();
        return nullptr;
    }
}

std::shared_ptr<HotUpdate::Assembly> GameModule::Find(std::shared_ptr<HotUpdate::Assembly> loaded) {
    if (loaded) return loaded;
    for (const auto& candidate : HotUpdate::Assembly::GetLoadedAssemblies()) {
        if (candidate->GetName().find(kGameAssemblyName) != std::string::npos) return candidate;
    }
    return nullptr;
}

GameModule::Entry GameModule::Call(const HotUpdate::Assembly& game, int resVersion, int platform,
                                   const std::string& launch, const std::string& serverInfo, std::string* error) {
    const HotUpdate::Type* entry = game.GetType(kEntryType);
    if (entry == nullptr) return Entry::NoEntryType;
    using HotUpdate::ValueKind;
    const HotUpdate::MethodInfo* method =
        entry->GetMethod(kEntryMethod, {ValueKind::Int, ValueKind::Int, ValueKind::String, ValueKind::String});
    if (method == nullptr) return Entry::NoEntryMethod;
    try {
        method->Invoke({resVersion, platform, launch, serverInfo});
    } catch (const std::exception& e) {
        if (error != nullptr) *error = e.what();
        return Entry::Raised;
    }
    return Entry::Called;
}
