/*
 * Reads a built module whole into memory, scrambles a copy of it, builds a metadata container from
 * a fixed list of names and writes the two results side by side. Write drives the other methods;
 * the two that produce bytes touch no files themselves.
 */
#include "Game/GamePackager.h"

#include <fstream>
#include <iterator>
#include <stdexcept>

#include "Platform/HotUpdate/GameDllScrambler.h"
#include "Platform/HotUpdate/MetadataBlockFile.h"
#include "Platform/HotUpdate/MetadataImage.h"

std::vector<std::string> GamePackager::MetadataAssemblies() {
    return {"Runtime.Core", "Runtime.Collections", "EngineGame.Shared"};
}

std::vector<uint8_t> GamePackager::ScrambledModule(std::span<const uint8_t> module) {
    // Apply changes its buffer in place, so the caller's read-only view is copied first.
    std::vector<uint8_t> bytes(module.begin(), module.end());
    HotUpdate::GameDllScrambler().Apply(bytes);
    return bytes;
}

std::vector<uint8_t> GamePackager::MetadataFile() {
    std::vector<std::vector<uint8_t>> blocks;
    for (const std::string& name : MetadataAssemblies()) {
        // The payload stands in for the metadata tables; its content is the assembly's name.
        const std::vector<uint8_t> payload(name.begin(), name.end());
        blocks.push_back(HotUpdate::MetadataImage::Write(name, payload));
    }
    return HotUpdate::MetadataBlockFile::Write(blocks);
}

namespace {

void WriteFile(const std::filesystem::path& path, const std::vector<uint8_t>& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    // Checked after the write, this also reports a failed open, since a stream that did not open
    // stays failed.
    if (!out) throw std::runtime_error("cannot write " + path.string());
}

}  // namespace

void GamePackager::Write(const std::filesystem::path& modulePath, const std::filesystem::path& outputDir) {
    std::ifstream in(modulePath, std::ios::binary);
    if (!in) throw std::runtime_error("cannot read " + modulePath.string());
    const std::vector<uint8_t> module((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // Runs only after the module was read, so an unreadable module path creates no output folder.
    std::filesystem::create_directories(outputDir);
    WriteFile(outputDir / "eg1.bin", ScrambledModule(module));
    WriteFile(outputDir / "tp1.bin", MetadataFile());
}
