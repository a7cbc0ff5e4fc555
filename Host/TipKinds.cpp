#include "Host/TipKinds.h"

#include <string_view>
#include <vector>

#include "EngineLauncher/ready.h"
#include "Host/LauncherView.h"

namespace Host {

TipKinds TipKinds::Of(const ready& launcher) {
    Texts texts;
    texts.loadConfFail = launcher.GetStringByKey("LoadConfFail");
    texts.loadResFail = launcher.GetStringByKey(StringKeys::KEY_LOADRESFAIL);
    texts.updateResFail = launcher.GetStringByKey(StringKeys::KEY_UPDATERESFAIL);
    texts.updateResCompressFail = launcher.GetStringByKey(StringKeys::KEY_UPDATERESCOMPRESSFAIL);
    texts.fixClient = launcher.GetStringByKey(StringKeys::KEY_FIXCLIENT);
    texts.quitGame = launcher.GetStringByKey(StringKeys::KEY_QUITGAME);
    texts.bigVersionUpdate = launcher.GetStringByKey(StringKeys::KEY_BIGVERSIONUPDATE);
    return TipKinds(std::move(texts));
}

bool TipKinds::Matches(const std::string& pattern, const std::string& text) {
    if (pattern.empty()) return false;
    // The literal pieces between the format items, in order; "{{" and "}}" stand for braces.
    std::vector<std::string> pieces(1);
    for (size_t i = 0; i < pattern.size(); ++i) {
        const char c = pattern[i];
        if ((c == '{' || c == '}') && i + 1 < pattern.size() && pattern[i + 1] == c) {
            pieces.back() += c;
            ++i;
        } else if (c == '{') {
            const size_t close = pattern.find('}', i);
            if (close == std::string::npos) return pattern == text;
            pieces.emplace_back();
            i = close;
        } else {
            pieces.back() += c;
        }
    }
    if (pieces.size() == 1) return pieces.front() == text;
    const std::string_view whole(text);
    if (!whole.starts_with(pieces.front()) || !whole.ends_with(pieces.back())) return false;
    if (whole.size() < pieces.front().size() + pieces.back().size()) return false;
    size_t at = pieces.front().size();
    const size_t end = whole.size() - pieces.back().size();
    for (size_t i = 1; i + 1 < pieces.size(); ++i) {
        const size_t found = whole.substr(0, end).find(pieces[i], at);
        if (found == std::string_view::npos) return false;
        at = found + pieces[i].size();
    }
    return true;
}

TipKinds::Kind TipKinds::KindOf(const LauncherView& view) const {
    if (!view.tipShown) return None;
    if (view.repairButtons) return OffersRepair;
    const std::string& text = view.tipText;
    if (Matches(texts_.fixClient, text)) return RepairQuestion;
    if (Matches(texts_.quitGame, text)) return QuitQuestion;
    // The update's failure and a failed game load share one text: only the update's failure
    // leaves the update road failed, and its first button retries; the game load's repairs.
    if (Matches(texts_.updateResFail, text)) return view.updateFailed ? Failure : OffersRepair;
    if (Matches(texts_.loadConfFail, text) || Matches(texts_.loadResFail, text) ||
        Matches(texts_.updateResCompressFail, text))
        return Failure;
    if (Matches(texts_.bigVersionUpdate, text)) return StoreUpdate;
    return Ask;
}

const char* TipKinds::Name(Kind kind) {
    switch (kind) {
        case None: return "none";
        case Ask: return "ask";
        case Failure: return "failure";
        case OffersRepair: return "offers repair";
        case RepairQuestion: return "repair question";
        case QuitQuestion: return "quit question";
        case StoreUpdate: return "store update";
    }
    return "?";
}

}  // namespace Host
