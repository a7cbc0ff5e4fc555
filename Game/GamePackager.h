#pragma once

// The build step's work: the game module scrambled into "eg1.bin", and "tp1.bin" with one
// metadata block for each supporting assembly the game was compiled against.

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <vector>

class GamePackager {
public:
    // The assemblies whose metadata the sample's "tp1.bin" carries, in file order.
    static std::vector<std::string> MetadataAssemblies();

    static std::vector<uint8_t> ScrambledModule(std::span<const uint8_t> module);
    static std::vector<uint8_t> MetadataFile();
    // Writes both files into `outputDir`; throws std::runtime_error when a file cannot be read or written.
    static void Write(const std::filesystem::path& modulePath, const std::filesystem::path& outputDir);
};
