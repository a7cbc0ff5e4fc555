/*
 * Start records the widget's size once, and OnScaleTexture computes from that record and not from
 * the widget's current size, so running it again would not compound the enlargement.
 */
#include "ThirdParty/UIKitExtensions/TextureScale.h"

#include <cmath>

#include "Platform/Engine/Application.h"
#include "Platform/Engine/GameObject.h"
#include "Platform/UIKit/UIRoot.h"
#include "Platform/UIKit/UITexture.h"

void TextureScale::Start() {
    tex = GetComponent<UITexture>();
    if (UITexture* widget = tex.get()) {
        widthInit = widget->width();
        heightInit = widget->height();
    }
    OnScaleTexture();
}

void TextureScale::OnScaleTexture() {
    const auto& roots = UIRoot::list();
    UITexture* widget = tex.get();
    // Start calls this even when it found no widget, so the null test has to stand before any use;
    // without a root there is no design size to compare with.
    if (roots.empty() || widget == nullptr) return;
    const UIRoot* root = roots.front();
    const int screenWidth = Engine::Application::screenWidth();
    const int screenHeight = Engine::Application::screenHeight();
    // A side of 0 or less gives no ratio to compare: the background keeps its size.
    if (screenWidth <= 0 || screenHeight <= 0 || root->manualWidth <= 0 || root->manualHeight <= 0) {
        widget->SetDimensions(widthInit, heightInit);
        return;
    }
    const float screenRatio = static_cast<float>(screenHeight) / static_cast<float>(screenWidth);
    const float designRatio = static_cast<float>(root->manualHeight) / static_cast<float>(root->manualWidth);
    if (screenRatio >= designRatio) {
        widget->SetDimensions(widthInit, heightInit);
        return;
    }
    // A 1280 x 720 design on a 2400 x 1080 screen gives 0.5625 / 0.45 = 1.25. The factor is above
    // 1 here, since the larger and equal screen ratios have returned.
    const float k = designRatio / screenRatio;
    // nearbyint rounds in the default mode, to nearest with halves to even.
    widget->SetDimensions(static_cast<int>(std::nearbyint(k * static_cast<float>(widthInit))),
                          static_cast<int>(std::nearbyint(k * static_cast<float>(heightInit))));
}
