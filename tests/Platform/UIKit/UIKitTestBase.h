#pragma once

// The fixture of the UI kit's tests: the engine fixture, whose reset also empties every static
// slot of the kit (hooks, current widgets, dispatcher state, keyboard, localisation, text
// metrics), and the kit's headers.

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

// Every slot of the kit registers its own reset, so the engine fixture's reset covers them.
class UIKitTestBase : public TestSupport::EngineTestBase {};

}  // namespace UIKitTesting
