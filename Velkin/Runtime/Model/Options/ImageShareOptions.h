/*
 * Gathers the texts, image address and scene of an image share into one record on top of the
 * ShareOptions base. Members lists the inherited field along with the record's own, so a single
 * visit covers both.
 */
#pragma once

// Shares an image (Java "Share", first argument "ImageShareOptions").

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "Velkin/Runtime/Model/Options/ShareOptions.h"
#include "Velkin/Runtime/Model/Options/ShareScene.h"
#include "Velkin/Runtime/Model/SerializableRecord.h"

namespace Velkin {

class ImageShareOptions final : public SerializableRecord<ImageShareOptions, ShareOptions> {
public:
    static constexpr std::string_view kClassName = "ImageShareOptions";

    std::optional<std::string> Title;
    std::optional<std::string> Text;
    std::optional<std::string> ImageUrl;
    std::optional<std::string> Hashtag;
    ShareScene Scene = ShareScene::WEIXIN_SESSION;

    static void Members(auto& self, auto& visit) {
        visit("Title", self.Title);
        visit("Text", self.Text);
        visit("ImageUrl", self.ImageUrl);
        visit("Hashtag", self.Hashtag);
        visit("Scene", self.Scene);
        // Target is not declared in this class but inherited, and it has to be listed here for
        // this visit to include it.
        visit("Target", self.Target);
    }
};

}  // namespace Velkin
