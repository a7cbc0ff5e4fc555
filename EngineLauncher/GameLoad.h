#pragma once

// The game load and the hand-over: on the first arrival in the process the metadata file
// ("tp1.bin") and the game module ("eg1.bin") are read from the version folder, the app's packed
// files or the Java side (the web player fetches them through the retry unit), the module is
// unscrambled, loaded and remembered by size and MD5; on a later arrival the module must be the
// one loaded before. The entry type is then called with the launch values. A failure shows the
// repair or quit question, a refused file the repair question at once, a changed module a tip
// whose button quits.
//
//   GameLoad load(launcher, retry, {.scene = ..., .stringByKey = ..., ...});
//   load.Start();
//
// The launcher's tip window, strings, facts and repair are reached through the owner's
// callbacks, which do nothing once the launcher is gone. The routines run on the host, so they
// end when it is destroyed, and no tip action made here runs once it is gone. Main thread.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "EngineLauncher/GameFiles.h"
#include "EngineLauncher/HostBound.h"
#include "EngineLauncher/LauncherTips.h"
#include "EngineLauncher/RetryHttpGet.h"
#include "Platform/Engine/MonoBehaviour.h"
#include "Platform/Engine/Object.h"
#include "Platform/Engine/Routine.h"
#include "Platform/UIKit/UIButton.h"

namespace HotUpdate {
class Assembly;
}

class GameLoad {
public:
    // The scene's pieces the load touches (btnFixClient).
    struct Scene {
        Engine::WeakRef<UIButton> fixClient;
    };
    // The configuration values and versions the hand-over passes on.
    struct LaunchFacts {
        std::string reviewAppVersion;
        std::string appStoreURL;
        std::string newsURL;
        std::string channelSwitchURL;
        std::string confURL;
        std::string updateURL;
        std::string serverInfo;
        int resVersion = 0;
        int fullPlatformCode = 0;
    };
    struct Owner {
        std::function<Scene()> scene;
        // The launcher's tip window and strings.
        LauncherTips tips;
        // The repair question.
        std::function<void()> fixClient;
        // Hides the tip and quits.
        std::function<void()> exitApp;
        // The platform's folder name of the game files.
        std::function<std::string()> osDir;
        std::function<LaunchFacts()> launchFacts;
    };

    GameLoad(Engine::MonoBehaviour& host, RetryHttpGet& retry, Owner owner)
        : host_(&host), retry_(&retry), owner_(std::move(owner)) {}
    // Bound to its host: a copy would run on the original's.
    GameLoad(const GameLoad&) = delete;
    GameLoad& operator=(const GameLoad&) = delete;

    // The size and MD5 of the module loaded in this process; they survive returns to the first
    // scene.
    static int& assemblySize();
    static std::string& assemblyMD5();

    // Starts the load and the hand-over on the host.
    void Start();

    // The scrambler, in place; an absent array is left alone. Its parameters (the two keys among
    // them) are deployment settings shared with the build step (LauncherSettings::scrambler).
    static void EncryptGameDllBytes(std::optional<std::vector<uint8_t>>& bytes);
    static uint8_t GAMEDLL_ENCRYPT_KEY_HEAD();
    static uint8_t GAMEDLL_ENCRYPT_KEY();
    // The streaming-assets path joined with the file path (an absolute path replaces it).
    static std::string GameDataPath(const std::string& strFilePath);

    // The relative path of a game file: "<osDir>/clr/<name>", the name mapped through dictManifest.
    std::string GameFilePath(const std::string& name) const;
    // Maps a game file's name to the name it is stored under.
    void MapGameFile(const std::string& name, const std::string& stored) { dictManifest[name] = stored; }
    // The eight launch values joined with ",", unquoted.
    std::string LaunchString() const;
    // Whether the web player's retry unit of a file being fetched exists.
    bool HasPreLoadUnit() const { return static_cast<bool>(PreLoadTPDll); }

private:
    using EN_LOAD_TYPE = RetryHttpGet::EN_LOAD_TYPE;
    using RetryHttpGetUnit = RetryHttpGet::RetryHttpGetUnit;

    // The routine only sequences the steps below.
    Engine::Routine OnLoadGameAssembly();
    // The web player's fetch of a game file: the retry unit, looked at once a frame until loaded.
    Engine::Routine FetchGameFile(std::string path, std::shared_ptr<GameFiles::File> out);
    // Loads the unscrambled module and remembers its size and MD5; none (logged, the failure
    // tip shown) when the bytes do not load.
    std::shared_ptr<HotUpdate::Assembly> LoadGameAssembly(const std::vector<uint8_t>& bytes);
    // Whether the module differs from the one loaded in this process.
    static bool IsEngineGameChanged(const std::vector<uint8_t>& bytes);
    // Finds the entry type and calls it with the launch values (or shows the failure tip).
    void HandOverToGame(std::shared_ptr<HotUpdate::Assembly> assembly);
    // A failed game load: the repair or quit question, so the player is not left on the screen.
    void ShowGameLoadFailTip();
    // The tip of a module that changed since it was loaded: its button quits.
    void ShowEngineGameChangeTip();

    // A tip action on this part: it runs `action(*this)` while the host lives and does nothing
    // once it is gone (the host owns this part).
    template <typename F>
    std::function<void()> WhileAlive(F action) {
        return HostBound(host_, this, std::move(action));
    }

    Engine::MonoBehaviour* host_;
    RetryHttpGet* retry_;
    Owner owner_;
    std::unordered_map<std::string, std::string> dictManifest;
    // The web player's retry unit of the file being fetched; none otherwise.
    std::shared_ptr<RetryHttpGetUnit> PreLoadTPDll;
};
