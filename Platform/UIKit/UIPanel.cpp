/*
 * Finds the nearest panel of a transform, works out the visible region and batches widgets into
 * draw calls. The depth and clipping setters raise mRebuild, and LateUpdate answers however many
 * changes with one rebuild. Moving the clip offset runs onClipMove instead and rebuilds nothing.
 * Both corner methods rest on finalClipRegion, which takes its size from GetViewSize.
 */
#include "Platform/UIKit/UIPanel.h"

#include <algorithm>

#include "Platform/Engine/Application.h"
#include "Platform/Engine/GameObject.h"
#include "Platform/UIKit/UIRoot.h"
#include "Platform/UIKit/UIWidget.h"

// The draw calls are held by unique_ptr and cannot be copied, so the copy starts with none and
// with mRebuild true, and builds its own.
UIPanel::UIPanel(const UIPanel& other)
    : UIRect(other),
      onClipMove(other.onClipMove),
      clipTexture(other.clipTexture),
      mAlpha(other.mAlpha),
      mDepth(other.mDepth),
      mClipping(other.mClipping),
      mClipRange(other.mClipRange),
      mClipOffset(other.mClipOffset),
      mClipSoftness(other.mClipSoftness) {}

UIPanel* UIPanel::Find(const Engine::Transform* transform) {
    for (const Engine::Transform* t = transform; t != nullptr; t = t->parent()) {
        if (auto* panel = t->gameObject()->GetComponent<UIPanel>()) return panel;
    }
    return nullptr;
}

void UIPanel::SetAlpha(float value) { mAlpha = value; }

void UIPanel::SetDepth(int value) {
    if (value == mDepth) return;
    mDepth = value;
    mRebuild = true;
}

void UIPanel::SetClipping(Clipping value) {
    if (value == mClipping) return;
    mClipping = value;
    mRebuild = true;
}

UIPanel* UIPanel::parentPanel() const {
    // The search starts one level up. From this panel's own transform it would find this panel
    // again, and the loop in clipCount would never end.
    const Engine::Transform* parent = transform() != nullptr ? transform()->parent() : nullptr;
    return Find(parent);
}

int UIPanel::clipCount() const {
    int count = 0;
    for (const UIPanel* p = this; p != nullptr; p = p->parentPanel()) {
        if (p->hasClipping()) ++count;
    }
    return count;
}

void UIPanel::SetBaseClipRegion(const Vector4& value) { mClipRange = value; }

void UIPanel::SetRect(double x, double y, double width, double height) {
    mClipRange = Vector4(x, y, width, height);
}

void UIPanel::SetClipOffset(const Engine::Vector2& value) {
    if (value == mClipOffset) return;
    mClipOffset = value;
    // The offset is stored before the call, so a callback that reads finalClipRegion sees the
    // moved region, and one that writes the same offset again returns early.
    if (onClipMove) onClipMove(this);
}

Engine::Vector2 UIPanel::GetViewSize() const {
    if (mClipping != Clipping::None) return {mClipRange.z, mClipRange.w};
    double adjustment = 1.0;
    // With manualHeight 720 on a 2560 x 1440 screen the adjustment is 0.5 and the view is 1280 x
    // 720. Without a root, one pixel counts as one unit.
    if (UIRoot* r = root()) adjustment = r->pixelSizeAdjustment();
    return {Engine::Application::screenWidth() * adjustment,
            Engine::Application::screenHeight() * adjustment};
}

Vector4 UIPanel::finalClipRegion() const {
    const Engine::Vector2 size = GetViewSize();
    if (mClipping != Clipping::None) {
        return {mClipRange.x + mClipOffset.x, mClipRange.y + mClipOffset.y, size.x, size.y};
    }
    return {mClipOffset.x, mClipOffset.y, size.x, size.y};
}

std::array<Engine::Vector3, 4> UIPanel::localCorners() const {
    const Vector4 region = finalClipRegion();
    // The region holds its centre, so half the size is taken off: 200 x 24 around (100, 0) gives x
    // 0..200 and y -12..12.
    const double x0 = region.x - region.z * 0.5;
    const double y0 = region.y - region.w * 0.5;
    const double x1 = x0 + region.z;
    const double y1 = y0 + region.w;
    return {Engine::Vector3(x0, y0), Engine::Vector3(x0, y1), Engine::Vector3(x1, y1),
            Engine::Vector3(x1, y0)};
}

std::array<Engine::Vector3, 4> UIPanel::worldCorners() const {
    auto corners = localCorners();
    const Engine::Transform* t = transform();
    for (auto& corner : corners) corner = t->TransformPoint(corner);
    return corners;
}

void UIPanel::RebuildAllDrawCalls() {
    ++mRebuildCount;
    // Lowered before the work, so a SetDirty made during the rebuild lasts until the next late
    // update.
    mRebuild = false;
    mDrawCalls.clear();
    std::vector<UIWidget*> widgets;
    for (UIWidget* widget : gameObject()->GetComponentsInChildren<UIWidget>()) {
        if (widget->enabled() && widget->panel() == this) widgets.push_back(widget);
    }
    // Depth decides the drawing order; equal depths keep their hierarchy order.
    std::stable_sort(widgets.begin(), widgets.end(),
                     [](const UIWidget* a, const UIWidget* b) { return a->depth() < b->depth(); });
    const int clips = clipCount();
    for (UIWidget* widget : widgets) {
        auto material = widget->material();
        auto texture = widget->mainTexture();
        Engine::Shader* shader = widget->shader();
        // Only the last batch is tried, because joining an earlier one would break the depth
        // order. Materials A, B, A in rising depth give three calls when Accepts refuses a
        // different material.
        if (mDrawCalls.empty() || !mDrawCalls.back()->Accepts(material, texture, shader)) {
            auto call = std::make_unique<UIDrawCall>(material, texture, shader);
            call->clipping = mClipping;
            call->clipCount = clips;
            call->depthStart = widget->depth();
            mDrawCalls.push_back(std::move(call));
        }
        UIDrawCall& call = *mDrawCalls.back();
        call.depthEnd = widget->depth();
        call.widgets.emplace_back(widget);
        widget->ClearChanged();
    }
    for (auto& call : mDrawCalls) call->CreateMaterial();
}

void UIPanel::OnEnable() { mRebuild = true; }

void UIPanel::LateUpdate() {
    if (mRebuild) RebuildAllDrawCalls();
}
