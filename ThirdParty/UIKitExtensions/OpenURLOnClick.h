#pragma once

// Opens the link a player clicks in a label: placed by a scene on an object that carries a
// UILabel with link markup ("[url=...]...[/url]"). On a click it asks the label for the URL of
// the link under the UI kit's last hit point (UICamera::lastWorldPosition) and hands a non-empty
// one to ThirdPartyWrapper::OpenURL; a click beside every link, or on an object without a label,
// opens nothing.
//
// Main thread only; clicks arrive from UICamera.

#include "Platform/Engine/MonoBehaviour.h"
#include "Platform/UIKit/UIEventReceiver.h"

class OpenURLOnClick : public Engine::MonoBehaviour, public UIEventReceiver {
public:
    OpenURLOnClick() = default;
    OpenURLOnClick(const OpenURLOnClick& other) = default;

    void OnClick() override;
};
