/*
 * Start looks the widget up once, and Update reads its UV rectangle, advances the corner and
 * writes it back.
 */
#include "ThirdParty/UIKitExtensions/UITextureFlow.h"

#include <cmath>

#include "Platform/Engine/GameObject.h"
#include "Platform/Engine/Time.h"
#include "Platform/UIKit/UITexture.h"

void UITextureFlow::Start() { tex = GetComponent<UITexture>(); }

void UITextureFlow::Update() {
    UITexture* widget = tex.get();
    if (widget == nullptr) return;
    const double dt = Engine::Time::deltaTime();
    const Rect uv = widget->uvRect();
    const double x = uv.x + animRate.x * dt;
    const double y = uv.y + animRate.y * dt;
    // trunc cuts towards zero: 1.05 becomes 0.05 and -1.05 becomes -0.05, so the offset does not
    // grow with running time.
    widget->SetUVRect(Rect(x - std::trunc(x), y - std::trunc(y), uv.width, uv.height));
}
