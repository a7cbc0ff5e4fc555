#pragma once

// A panel draws the widgets below it (up to the next panel) and may clip them to a region.
//
// Clip region: `baseClipRegion` is (centre x, centre y, width, height) in the panel's local
// space; `clipOffset` shifts it. A scroll view moves content by moving the panel's transform one
// way and the clip offset the other way, so the visible region stays put on screen while the
// content slides under it. `finalClipRegion` is the base region moved by the offset; without
// clipping it is the screen (in local units) centred on the offset.
//
// Clip-move callback: `onClipMove` is one callback (assigning replaces the previous one). It
// runs after every change of the clip offset, with the panel, and not when a write leaves the
// offset as it was.
//
//   panel->SetClipping(UIDrawCall::Clipping::SoftClip);
//   panel->SetRect(0, 0, 200, 24);           // region centred on the origin, 200 x 24
//   panel->SetClipOffset({100, 0});          // now spans x 0..200; onClipMove runs
//
// Draw calls are batches of its widgets in depth order (see UIDrawCall for the shader choice).
// `RebuildAllDrawCalls` makes them again at once and counts itself in `rebuildCount`; changes
// of widgets mark the panel dirty, and a dirty panel rebuilds in its late update.

#include <functional>
#include <memory>
#include <vector>

#include "Platform/UIKit/UIDrawCall.h"
#include "Platform/UIKit/UIRect.h"
#include "Platform/UIKit/Vector4.h"

class Texture;

class UIPanel : public UIRect {
public:
    using Clipping = UIDrawCall::Clipping;
    using OnClippingMoved = std::function<void(UIPanel* panel)>;

    UIPanel() = default;
    UIPanel(const UIPanel& other);

    // The nearest panel on the transform's object or above it, inactive ones included.
    static UIPanel* Find(const Engine::Transform* transform);

    OnClippingMoved onClipMove;

    float alpha() const override { return mAlpha; }
    void SetAlpha(float value) override;

    int depth() const { return mDepth; }
    void SetDepth(int value);

    Clipping clipping() const { return mClipping; }
    void SetClipping(Clipping value);
    // Clips with soft edges or a texture mask (its own setting, not its parents').
    bool hasClipping() const { return mClipping != Clipping::None; }
    // Number of clipping panels from this one up through its parent panels.
    int clipCount() const;
    UIPanel* parentPanel() const;

    Vector4 baseClipRegion() const { return mClipRange; }
    void SetBaseClipRegion(const Vector4& value);
    // Sets the clip region: centre (x, y), size (width, height).
    void SetRect(double x, double y, double width, double height);
    Engine::Vector2 clipOffset() const { return mClipOffset; }
    void SetClipOffset(const Engine::Vector2& value);
    Engine::Vector2 clipSoftness() const { return mClipSoftness; }
    void SetClipSoftness(const Engine::Vector2& value) { mClipSoftness = value; }
    std::shared_ptr<Texture> clipTexture;

    Vector4 finalClipRegion() const;
    // The size of the visible area: the clip region's when clipping, else the screen's in local
    // units (see UIRoot::pixelSizeAdjustment).
    Engine::Vector2 GetViewSize() const;
    double width() const { return GetViewSize().x; }
    double height() const { return GetViewSize().y; }

    // Corners of the final clip region.
    std::array<Engine::Vector3, 4> localCorners() const override;
    std::array<Engine::Vector3, 4> worldCorners() const override;

    void RebuildAllDrawCalls();
    int rebuildCount() const { return mRebuildCount; }
    const std::vector<std::unique_ptr<UIDrawCall>>& drawCalls() const { return mDrawCalls; }
    // Asks for a rebuild at the next late update.
    void SetDirty() { mRebuild = true; }
    bool isDirty() const { return mRebuild; }

protected:
    void OnEnable() override;
    void LateUpdate() override;

private:
    float mAlpha = 1;
    int mDepth = 0;
    Clipping mClipping = Clipping::None;
    Vector4 mClipRange{0, 0, 300, 200};
    Engine::Vector2 mClipOffset;
    Engine::Vector2 mClipSoftness{4, 4};
    bool mRebuild = true;
    int mRebuildCount = 0;
    std::vector<std::unique_ptr<UIDrawCall>> mDrawCalls;
};
