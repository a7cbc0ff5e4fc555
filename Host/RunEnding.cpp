#include "Host/RunEnding.h"

namespace Host {

void RunEnding::Observe(TipKinds::Kind kind) {
    // The store road ends on the desktop at the store-update document's message, which takes
    // the update tip's place without the tip being hidden in between; its button quits.
    if (last_ == TipKinds::StoreUpdate && kind == TipKinds::Ask) storeRoad_ = true;
    last_ = kind;
}

int RunEnding::QuitStatus() const {
    if (last_ == TipKinds::RepairQuestion) return kRepaired;
    if (storeRoad_) return kSentToStore;
    return kPlayerQuit;
}

}  // namespace Host
