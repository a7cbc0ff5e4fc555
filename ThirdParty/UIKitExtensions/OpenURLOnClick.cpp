/*
 * Resolves a click in two steps, the label and then the URL under the hit point, and returns
 * silently when either yields nothing.
 */
#include "ThirdParty/UIKitExtensions/OpenURLOnClick.h"

#include "Platform/UIKit/UICamera.h"
#include "Platform/UIKit/UILabel.h"
#include "ThirdParty/Wrapper/ThirdPartyWrapper.h"

void OpenURLOnClick::OnClick() {
    UILabel* label = GetComponent<UILabel>();
    if (label == nullptr) return;
    const std::string url = label->GetUrlAtPosition(UICamera::lastWorldPosition());
    if (url.empty()) return;
    ThirdParty::ThirdPartyWrapper::OpenURL(url);
}
