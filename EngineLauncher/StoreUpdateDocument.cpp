#include "EngineLauncher/StoreUpdateDocument.h"

#include "EngineLauncher/LightJson.h"

namespace Launcher {

// The light reader keeps string values raw and caps the nesting depth, so a hostile document
// neither resolves escapes into the store link nor overflows the stack.
std::optional<StoreUpdateChoice> ChooseStoreUpdate(std::string_view document, const VariantQuery& variantQuery) {
    const std::optional<LightJson> json = LightJson::Parse(document);
    if (!json || !json->Root().IsObject()) return std::nullopt;
    const std::optional<LightJson::Value> entries = json->Root().Member("PlatformInfo_update");
    if (!entries) return std::nullopt;
    const std::optional<std::string> variant = variantQuery();
    StoreUpdateChoice fallback;
    StoreUpdateChoice matching;
    // Items() is empty for a value that is neither an array nor an object, which leaves both
    // pairs empty and so chooses the common message.
    for (const LightJson::Value& entry : entries->Items()) {
        // An entry that is not an object says nothing; it neither sets nor clears a pair.
        if (!entry.IsObject()) continue;
        const std::string cps = entry.GetString("Cps");
        if (cps.empty()) {
            fallback = {entry.GetString("UpdateType"), entry.GetString("UpdateData")};
        } else if (variant && cps == *variant) {
            matching = {entry.GetString("UpdateType"), entry.GetString("UpdateData")};
        }
    }
    return matching.type.empty() ? fallback : matching;
}

StoreUpdateAction StoreUpdateActionFor(const StoreUpdateChoice& choice) {
    StoreUpdateAction action;
    if (choice.type == "1" && !choice.data.empty()) {
        action.kind = StoreUpdateAction::Kind::JumpToAppStore;
        const size_t comma = choice.data.find(',');
        if (comma == std::string::npos) {
            action.first = choice.data;
        } else {
            action.first = choice.data.substr(0, comma);
            const size_t next = choice.data.find(',', comma + 1);
            action.second = choice.data.substr(
                comma + 1, next == std::string::npos ? std::string::npos : next - comma - 1);
        }
        return action;
    }
    if (choice.type == "2" && !choice.data.empty()) {
        action.kind = StoreUpdateAction::Kind::OpenURL;
        action.first = choice.data;
        return action;
    }
    action.kind = StoreUpdateAction::Kind::Message;
    action.first = choice.data;
    return action;
}

}  // namespace Launcher
