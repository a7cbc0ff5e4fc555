#pragma once

// The engine fixture plus a clean UI kit: every static slot of the kit (hooks, current button,
// dispatcher state, keyboard, localisation, text metrics) and the engine's shader registry are
// emptied before and after each test.

#include "Platform/Engine/Shader.h"
#include "Platform/UIKit/FontMetrics.h"
#include "Platform/UIKit/Localization.h"
#include "Platform/UIKit/SpringPanel.h"
#include "Platform/UIKit/TouchScreenKeyboard.h"
#include "Platform/UIKit/UIButton.h"
#include "Platform/UIKit/UICamera.h"
#include "Platform/UIKit/UIInput.h"
#include "Platform/UIKit/UIProgressBar.h"
#include "Platform/UIKit/UIRoot.h"
#include "Platform/UIKit/UITweener.h"
#include "tests/support/EngineTestBase.h"

namespace UIKitTesting {

inline void ResetKitState() {
    UIRoot::ResetStatics();
    UIButton::ResetStatics();
    UICamera::ResetStatics();
    UIInput::ResetStatics();
    TouchScreenKeyboard::ResetStatics();
    Localization::ResetStatics();
    FontMetrics::Use(nullptr);
    UIProgressBar::current = nullptr;
    UITweener::current = nullptr;
    SpringPanel::current = nullptr;
    Engine::Shader::Reset();
}

class UIKitTestBase : public TestSupport::EngineTestBase {
protected:
    UIKitTestBase() { ResetKitState(); }
    void TearDown() override {
        TestSupport::EngineTestBase::TearDown();
        ResetKitState();
    }
};

}  // namespace UIKitTesting
