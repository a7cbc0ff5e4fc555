#pragma once

// The loading bar: each frame, after the launcher has updated its texts, shows the bar filled to
// the share the player reads, and hides it when there is none. The launcher reports its
// progress only as texts: the loading screen's percent label ("37.5%") and, while it downloads
// (with the loading screen hidden), the download's step text ("Downloading 37.5%").
//
//   bar->AddComponent<Host::LoadingBarFill>()->Attach(launcher, fillImage, 800);

#include <optional>
#include <string_view>

#include "Platform/Engine/MonoBehaviour.h"
#include "Platform/Engine/Object.h"

class ready;
class UIWidget;

namespace Host {

class LoadingBarFill final : public Engine::MonoBehaviour {
public:
    // The bar's images are the children of this component's object; `fill` is the one whose
    // width follows the share, up to `fullWidth`.
    void Attach(ready* launcher, UIWidget* fill, int fullWidth);

    // The share (0 to 1) a percent text stands for; 0 for a text that is no percentage.
    static double ShareOf(std::string_view percentText);
    // The share the launcher shows now, if it shows one.
    static std::optional<double> ShownShare(const ready& launcher);

    void LateUpdate() override;

private:
    Engine::WeakRef<ready> launcher_;
    Engine::WeakRef<UIWidget> fill_;
    int fullWidth_ = 0;
};

}  // namespace Host
