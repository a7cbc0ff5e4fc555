#pragma once

// How a run of the host ended, and the exit status that tells a script so. The statuses are
// part of the host's interface: they are listed in --help and README and kept as they are.
//
//   Host::RunEnding ending;
//   ... after each frame: ending.Observe(kinds.KindOf(view));
//   ... on a store jump or an opened URL: ending.StoreOpened();
//   ... when the app asked to quit: return ending.QuitStatus();
//
// A quit is told apart by what the launcher showed when it came: the repair's question is still
// up when the repair quits (it never hides it), the store road's message follows the app update
// tip directly, and every other quit is the player's.

#include <string_view>

#include "Host/TipKinds.h"

namespace Host {

class RunEnding {
public:
    static constexpr int kHandedOver = 0;
    static constexpr int kUsage = 1;
    static constexpr int kSettings = 2;
    static constexpr int kPlayerQuit = 3;
    static constexpr int kRepaired = 4;
    static constexpr int kSentToStore = 5;
    static constexpr int kGaveUp = 6;
    static constexpr int kDataFolderInUse = 7;
    static constexpr int kDataFolderUnusable = 8;
    static constexpr int kSignalBase = 128;

    // The table as --help prints it.
    static constexpr std::string_view kTable =
        "exit status:\n"
        "  0        the game took the hand-over\n"
        "  1        a bad command line, or another start failure (the demo's content missing)\n"
        "  2        a settings file that is missing, unreadable or malformed\n"
        "  3        the player quit (at a tip, the quit question, or by closing the window)\n"
        "  4        the repair ended the run (it deleted the installed version and quit)\n"
        "  5        the app sent the player to the store for a newer app\n"
        "  6        --auto gave up: a third failure, or one only the repair would get past\n"
        "  7        another launcher-host holds the persistent-data folder\n"
        "  8        the persistent-data folder is unusable (read-only, full, not a folder)\n"
        "  128+N    stopped by signal N (SIGINT, SIGTERM), after the same orderly end as a quit\n";

    void Observe(TipKinds::Kind kind);
    // The store was opened for the player (the utility interface's jump, or a page).
    void StoreOpened() { storeOpened_ = storeRoad_ = true; }
    bool storeOpened() const { return storeOpened_; }
    // The status of a quit the app asked for.
    int QuitStatus() const;

private:
    TipKinds::Kind last_ = TipKinds::None;
    bool storeRoad_ = false;
    bool storeOpened_ = false;
};

}  // namespace Host
