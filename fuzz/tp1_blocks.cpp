// Fuzzed bytes as "tp1.bin": through the block reader, then each block through the metadata form
// check and the interpreter's load in the superset mode, as the launcher hands them over. The
// blocks must tile the input up to the stop, the stop must describe the bytes left, and a block
// the form check accepts must read back to the same image. The launcher's own entry then takes
// the same bytes: it raises nothing and names a stop in exactly one log line, with its place.

#include <algorithm>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "EngineLauncher/GameModule.h"
#include "Platform/HotUpdate/MetadataBlockFile.h"
#include "Platform/HotUpdate/MetadataImage.h"
#include "Platform/HotUpdate/RuntimeApi.h"
#include "fuzz/FuzzEnvironment.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Fuzz::FuzzEnvironment& env = Fuzz::FuzzEnvironment::Begin();
    const std::span<const uint8_t> bytes(data, size);
    using HotUpdate::MetadataBlockFile;
    const MetadataBlockFile::Contents contents = MetadataBlockFile::Read(bytes);

    uint64_t pos = 0;
    for (const auto block : contents.blocks) {
        Fuzz::Check(block.data() == data + pos + 4, "a block does not start after its length field");
        pos += 4 + block.size();
        const HotUpdate::LoadImageErrorCode form = HotUpdate::MetadataImage::Read(block, nullptr);
        const HotUpdate::LoadImageErrorCode loaded = HotUpdate::RuntimeApi::LoadMetadataForAOTAssembly(
            block, HotUpdate::HomologousImageMode::SuperSet);
        Fuzz::Check(form == loaded, "the interpreter's load disagrees with the form check");
        if (form == HotUpdate::LoadImageErrorCode::OK) {
            HotUpdate::MetadataImage image;
            HotUpdate::MetadataImage::Read(block, &image);
            const std::vector<uint8_t> again =
                HotUpdate::MetadataImage::Write(image.AssemblyName(), image.Payload());
            Fuzz::Check(std::vector<uint8_t>(block.begin(), block.end()) == again,
                        "an accepted image does not write back to the same bytes");
        }
    }
    if (contents.stop) {
        const MetadataBlockFile::Stop& stop = *contents.stop;
        Fuzz::Check(stop.fileSize == size, "the stop names another file size");
        if (stop.reason == MetadataBlockFile::StopReason::ShortLength) {
            Fuzz::Check(stop.position == pos && size - pos < 4, "a short length stop at the wrong place");
        } else {
            Fuzz::Check(stop.position == pos + 4 && stop.blockLength > size - stop.position,
                        "a block past the end stops at the wrong place");
        }
    } else {
        Fuzz::Check(pos == size && size > 0, "the blocks do not cover the whole file");
    }

    env.ClearLog();
    GameModule::LoadMetadataBlocks(bytes);
    env.CheckNoExceptionLogged();
    env.CheckNoControlCharactersLogged(false);
    std::string expected;
    if (contents.stop) {
        const MetadataBlockFile::Stop& stop = *contents.stop;
        expected = "Load-ThirdParty-dll tpPos=" + std::to_string(stop.position) +
                   " tpSize=" + std::to_string(stop.fileSize);
        if (stop.reason != MetadataBlockFile::StopReason::ShortLength)
            expected += " headLength=" + std::to_string(stop.blockLength);
    }
    const auto& log = env.Log();
    const auto named = std::count_if(log.begin(), log.end(), [](const Fuzz::FuzzEnvironment::LogLine& line) {
        return line.message.find("Load-ThirdParty-dll") != std::string::npos;
    });
    Fuzz::Check(named == (contents.stop ? 1 : 0), "the launcher did not name the stop in exactly one line");
    if (contents.stop) {
        Fuzz::Check(std::any_of(log.begin(), log.end(),
                                [&expected](const Fuzz::FuzzEnvironment::LogLine& line) {
                                    return line.type == Engine::LogType::Error && line.message == expected;
                                }),
                    "the launcher's stop line is not the stop's place");
    }
    return 0;
}
