#pragma once

// The game's code as the launcher hands over to it: the metadata blocks of "tp1.bin" given to the
// interpreter, the unscrambled module of "eg1.bin" loaded, and the game's entry
// `GameManager.CreateNew(int, int, string, string)` called.
//
//   GameModule::LoadMetadataBlocks(tp1);
//   auto game = GameModule::Load(eg1, &error);
//   GameModule::Entry entry = GameModule::Call(GameModule::Find(game), resVersion, platform, launch, info);
//
// Main thread.

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace HotUpdate {
class Assembly;
}

class GameModule {
public:
    GameModule() = delete;

    // Hands every block to the interpreter, logging where the blocks stop.
    static void LoadMetadataBlocks(std::span<const uint8_t> bytes);

    // The module loaded from its bytes; null with `error` filled when they do not load.
    static std::shared_ptr<HotUpdate::Assembly> Load(const std::vector<uint8_t>& bytes, std::string* error);

    // `loaded`, or else the first assembly loaded in this process whose name holds "EngineGame".
    static std::shared_ptr<HotUpdate::Assembly> Find(std::shared_ptr<HotUpdate::Assembly> loaded);

    // What calling the entry came to; `error` holds the exception's text for Raised.
    enum class Entry { Called, NoEntryType, NoEntryMethod, Raised };
    static Entry Call(const HotUpdate::Assembly& game, int resVersion, int platform, const std::string& launch,
                      const std::string& serverInfo, std::string* error);
};
