#pragma once

// The launcher's record of scene objects it needed and did not find. A scene may lack a piece
// (a test scene, a trimmed layout); the flow then skips it, and the first miss of each name is
// logged at error level, so a missing piece is seen once instead of once a frame.
//
//   if (UILabel* label = missing.ButtonLabel(btnTipYES, "btnTipYES")) label->SetText("OK");
//
// Main thread.

#include <string>
#include <unordered_set>

#include "Platform/Engine/Object.h"
#include "Platform/UIKit/UIButton.h"
#include "Platform/UIKit/UILabel.h"

class MissingSceneObjects {
public:
    // Logs "ready: the scene has no <name>" the first time a name is reported.
    void Report(const std::string& name);

    // The label on the button's "txt" child; null (reported once) when the scene has none.
    UILabel* ButtonLabel(const Engine::WeakRef<UIButton>& button, const char* name);

private:
    std::unordered_set<std::string> reported_;
};
