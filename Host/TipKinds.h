#pragma once

// What a tip the launcher shows is for, told from its text by the launcher's own UI strings, so
// that --auto and the host's exit status can act on it without reaching into the launcher.
//
//   Host::TipKinds kinds = Host::TipKinds::Of(*launcher);   // the launcher's texts, once strings load
//   if (kinds.Kind(view) == Host::TipKinds::Failure) ...
//
// The kinds:
//   Failure        a failed step whose first button retries (the configuration, the lookup,
//                  the download or unpack, the store-update document)
//   OffersRepair   a failure whose only way on is the repair (a game load that failed, the
//                  enter-game and repair buttons after the third update failure)
//   RepairQuestion the repair's own question; its first button deletes the installed version
//   QuitQuestion   the back key's question whether to quit
//   StoreUpdate    the app update tip: its first button takes the store road
//   Ask            any other tip (the size prompt, the store's message, a changed game)

#include <string>

class ready;

namespace Host {

struct LauncherView;

class TipKinds {
public:
    enum Kind { None, Ask, Failure, OffersRepair, RepairQuestion, QuitQuestion, StoreUpdate };

    // The texts the launcher shows its tips with, as its UI strings give them (a "{0}" item
    // stands for any text).
    struct Texts {
        std::string loadConfFail;
        std::string loadResFail;
        std::string updateResFail;
        std::string updateResCompressFail;
        std::string fixClient;
        std::string quitGame;
        std::string bigVersionUpdate;
    };

    TipKinds() = default;
    explicit TipKinds(Texts texts) : texts_(std::move(texts)) {}
    static TipKinds Of(const ready& launcher);

    // None when no tip is shown.
    Kind KindOf(const LauncherView& view) const;
    static const char* Name(Kind kind);

    // Whether `text` is `pattern` with each format item ("{0}", "{0:F2}") standing for any text.
    static bool Matches(const std::string& pattern, const std::string& text);

private:
    Texts texts_;
};

}  // namespace Host
