#pragma once

// The reader of the store-update document at "AppStoreURL": which update instruction it gives
// the app variant, and what that instruction does. Pure; any thread (the variant query runs on
// the caller's thread).
//
//   auto choice = Launcher::ChooseStoreUpdate(text, [] { return variantName; });
//   if (choice) act(Launcher::StoreUpdateActionFor(*choice));

#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace Launcher {

// The update instruction a store-update document gives the app variant: the last entry for
// the variant when it has a type, else the last entry without a variant (empty when none).
struct StoreUpdateChoice {
    std::string type;
    std::string data;
};

// Absent when the text is not a JSON object with "PlatformInfo_update" (nothing is done then);
// the variant is asked for only once the document is one.
using VariantQuery = std::function<std::optional<std::string>()>;
std::optional<StoreUpdateChoice> ChooseStoreUpdate(std::string_view document, const VariantQuery& variant);

// What a choice does: jump to a store (link, market package), open a page (URL), or show a
// message whose button quits (the text; empty means the common update text).
struct StoreUpdateAction {
    enum class Kind { JumpToAppStore, OpenURL, Message };
    Kind kind = Kind::Message;
    std::string first;
    std::string second;
};
StoreUpdateAction StoreUpdateActionFor(const StoreUpdateChoice& choice);

}  // namespace Launcher
