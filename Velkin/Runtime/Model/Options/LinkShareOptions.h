/*
 * Describes a link share as one record: its texts, the link, a cover address and a scene, added to
 * what ShareOptions provides. Members names each key and field in turn, the inherited Target last.
 */
#pragma once

// Shares a link (Java "Share", first argument "LinkShareOptions").

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "Velkin/Runtime/Model/Options/ShareOptions.h"
#include "Velkin/Runtime/Model/Options/ShareScene.h"
#include "Velkin/Runtime/Model/SerializableRecord.h"

namespace Velkin {

class LinkShareOptions final : public SerializableRecord<LinkShareOptions, ShareOptions> {
public:
    static constexpr std::string_view kClassName = "LinkShareOptions";

    std::optional<std::string> Title;
    std::optional<std::string> Text;
    std::optional<std::string> LinkUrl;
    std::optional<std::string> LinkCoverUrl;
    // Scene is not optional, so a caller who leaves it alone shares with WEIXIN_SESSION, while the
    // untouched texts stay absent.
    ShareScene Scene = ShareScene::WEIXIN_SESSION;

    static void Members(auto& self, auto& visit) {
        visit("Title", self.Title);
        visit("Text", self.Text);
        visit("LinkUrl", self.LinkUrl);
        visit("LinkCoverUrl", self.LinkCoverUrl);
        visit("Scene", self.Scene);
        visit("Target", self.Target);
    }
};

}  // namespace Velkin
