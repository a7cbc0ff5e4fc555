/*
 * Adds the video's texts, addresses and scene to the Target of the share base, and puts them side
 * by side in one flat JSON object.
 */
#pragma once

// Shares a video (Java "Share", first argument "VideoShareOptions").

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "Velkin/Runtime/Model/Options/ShareOptions.h"
#include "Velkin/Runtime/Model/Options/ShareScene.h"
#include "Velkin/Runtime/Model/SerializableRecord.h"

namespace Velkin {

class VideoShareOptions final : public SerializableRecord<VideoShareOptions, ShareOptions> {
public:
    static constexpr std::string_view kClassName = "VideoShareOptions";

    std::optional<std::string> Title;
    std::optional<std::string> Text;
    std::optional<std::string> VideoUrl;
    std::optional<std::string> VideoCoverUrl;
    std::optional<std::string> Hashtag;
    ShareScene Scene = ShareScene::WEIXIN_SESSION;

    static void Members(auto& self, auto& visit) {
        visit("Title", self.Title);
        visit("Text", self.Text);
        visit("VideoUrl", self.VideoUrl);
        visit("VideoCoverUrl", self.VideoCoverUrl);
        visit("Hashtag", self.Hashtag);
        visit("Scene", self.Scene);
        // Target lives in ShareOptions, which has no Members of its own, so without this line it
        // would be neither written nor read. A new record ends with "Scene":0,"Target":0.
        visit("Target", self.Target);
    }
};

}  // namespace Velkin
