#pragma once

// The loading bar's fill: each frame, after the launcher has updated its percent label, sets the
// fill image's width to that share of the bar's full width. The launcher shows its progress only
// as the percent text ("37.5%"), so the bar follows the text the player reads.
//
//   bar->AddComponent<Host::LoadingBarFill>()->Attach(progressLabel, fillImage, 800);

#include <string_view>

#include "Platform/Engine/MonoBehaviour.h"
#include "Platform/Engine/Object.h"

class UILabel;
class UIWidget;

namespace Host {

class LoadingBarFill final : public Engine::MonoBehaviour {
public:
    void Attach(UILabel* percentLabel, UIWidget* fill, int fullWidth);

    // The share (0 to 1) a percent text stands for; 0 for a text that is no percentage.
    static double ShareOf(std::string_view percentText);

    void LateUpdate() override;

private:
    Engine::WeakRef<UILabel> percentLabel_;
    Engine::WeakRef<UIWidget> fill_;
    int fullWidth_ = 0;
};

}  // namespace Host
