// The store-update document through the launcher's choice for the app variant and the action
// that follows from it. The first byte picks the variant the publisher reports (absent, empty,
// or one of two names); the rest is the body, decoded as UTF-8. The choice never raises, says
// nothing for a document nested beyond the light reader's cap, and the action matches the
// chosen pair: "1" with data jumps with the text before and between the first two commas, "2"
// with data opens exactly the data, everything else shows the data (or the common text).

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "EngineLauncher/LightJson.h"
#include "EngineLauncher/StoreUpdateDocument.h"
#include "EngineLauncher/ready.h"
#include "Platform/Engine/JsonReader.h"
#include "Platform/Engine/Utf8.h"
#include "fuzz/FuzzEnvironment.h"

namespace {

const std::array<std::optional<std::string>, 4> kVariants = {std::nullopt, std::string(),
                                                             std::string("cps_a"), std::string("CPS_A")};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    Fuzz::FuzzEnvironment& env = Fuzz::FuzzEnvironment::Once();
    const std::optional<std::string>& variant = kVariants[data[0] % kVariants.size()];
    const std::string text = Engine::Utf8::Decode(Fuzz::AsText(data + 1, size - 1));

    std::optional<Launcher::StoreUpdateChoice> choice;
    Launcher::StoreUpdateAction action;
    try {
        choice = Launcher::ChooseStoreUpdate(text, [&variant] { return variant; });
        if (choice) action = Launcher::StoreUpdateActionFor(*choice);
    } catch (...) {
        Fuzz::Fail("the store-document choice raised");
    }
    env.CheckNoExceptionLogged();
    env.CheckNoControlCharactersLogged(false);
    env.CheckNoSecretLoggedFrom(text);
    if (Engine::JsonReader::FindTooDeep(text, LightJson::kMaxDepth)) {
        Fuzz::Check(!choice, "a document beyond the depth cap chose something");
    }
    if (!choice) return 0;

    using Kind = Launcher::StoreUpdateAction::Kind;
    switch (action.kind) {
        case Kind::JumpToAppStore: {
            Fuzz::Check(choice->type == "1" && !choice->data.empty(), "a jump without a store link entry");
            Fuzz::Check(
                action.first.find(',') == std::string::npos && action.second.find(',') == std::string::npos,
                "a jump argument holds a comma");
            const std::string prefix = action.second.empty() && choice->data.find(',') == std::string::npos
                                           ? action.first
                                           : action.first + "," + action.second;
            Fuzz::Check(choice->data.compare(0, prefix.size(), prefix) == 0,
                        "the jump arguments are not the data's");
            break;
        }
        case Kind::OpenURL:
            Fuzz::Check(choice->type == "2" && action.first == choice->data && !action.first.empty(),
                        "a page opened that the entry did not name");
            break;
        case Kind::Message:
            Fuzz::Check(!((choice->type == "1" || choice->type == "2") && !choice->data.empty()),
                        "a message for an entry that jumps or opens");
            Fuzz::Check(action.first == choice->data, "the message is not the entry's data");
            break;
    }
    return 0;
}
