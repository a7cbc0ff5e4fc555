#pragma once

// Base of every visible element: a rectangle of whole-unit width and height placed around its
// transform by a pivot, with a colour, a depth, and the panel that draws it.
//
// Geometry: the rectangle lies in the widget's local space, from -pivotOffset * size to
// (1 - pivotOffset) * size. Pivot offsets are (0, 1) for TopLeft, (0.5, 0.5) for Center,
// (1, 0) for BottomRight and so on: x counts from the left edge, y from the bottom edge.
//
//   label->SetPivot(UIWidget::Pivot::Left);      // keeps the text where it is on screen
//   label->SetRawPivot(UIWidget::Pivot::Left);   // moves the text around its transform
//
// Changes of what a widget shows call MarkAsChanged; changes that alter how its panel batches
// it (material, depth, enabling) also ask the panel to rebuild its draw calls at its next late
// update.
//
// Copying (GameObject::Instantiate) keeps every setting and forgets cached look-ups.

#include <memory>

#include "Platform/Engine/Vector3.h"
#include "Platform/UIKit/CachedRef.h"
#include "Platform/UIKit/Color.h"
#include "Platform/UIKit/UIRect.h"

namespace Engine {
class Shader;
}
class Material;
class Texture;
class UIPanel;

class UIWidget : public UIRect {
public:
    enum class Pivot { TopLeft, Top, TopRight, Left, Center, Right, BottomLeft, Bottom, BottomRight };

    static Engine::Vector2 GetPivotOffset(Pivot pivot);

    int width() const { return mWidth; }
    int height() const { return mHeight; }
    // Sizes below the minimum (2 units) are raised to it.
    void SetWidth(int value);
    void SetHeight(int value);
    void SetDimensions(int w, int h);
    virtual int minWidth() const { return 2; }
    virtual int minHeight() const { return 2; }

    Pivot pivot() const { return mPivot; }
    // Changes the pivot and moves the transform so that the rectangle stays where it was.
    void SetPivot(Pivot value);
    // Changes the pivot only: the rectangle moves around the unchanged transform.
    void SetRawPivot(Pivot value);
    Engine::Vector2 pivotOffset() const { return GetPivotOffset(mPivot); }

    Color color() const { return mColor; }
    void SetColor(const Color& value);
    float alpha() const override { return mColor.a; }
    void SetAlpha(float value) override;

    int depth() const { return mDepth; }
    void SetDepth(int value);

    // Marks what the widget shows as changed, for its panel to pick up.
    virtual void MarkAsChanged();
    bool hasChanged() const { return mChanged; }
    // Called by the panel once it has taken the change.
    void ClearChanged() { mChanged = false; }

    // When set, the widget sizes a box collider on its object to its rectangle.
    bool autoResizeBoxCollider = false;
    // Fits the box collider on the object (if any) to the rectangle.
    void ResizeCollider();

    // The nearest panel on this object or above it; looked up again when the widget moved to
    // another branch.
    UIPanel* panel() const;

    virtual std::shared_ptr<Material> material() const { return mMaterial; }
    virtual void SetMaterial(std::shared_ptr<Material> value);
    virtual std::shared_ptr<Texture> mainTexture() const;
    virtual Engine::Shader* shader() const;

    // Makes the widget's size match its content (a label's printed text, a sprite's image).
    // The base widget has no natural size and changes nothing.
    virtual void MakePixelPerfect() {}

    std::array<Engine::Vector3, 4> localCorners() const override;
    std::array<Engine::Vector3, 4> worldCorners() const override;
    Engine::Vector2 localSize() const { return {static_cast<double>(mWidth), static_cast<double>(mHeight)}; }

protected:
    UIWidget() = default;
    UIWidget(const UIWidget&) = default;

    void OnEnable() override;
    void OnDisable() override;
    // Tells the panel that its batches are out of date.
    void RequestPanelRebuild() const;
    // Applies a new size; subclasses react to it (a label wraps its text again).
    virtual void OnDimensionsChanged() {}

    int mWidth = 100;
    int mHeight = 100;
    Pivot mPivot = Pivot::Center;
    Color mColor = Color::white();
    int mDepth = 0;
    bool mChanged = true;
    std::shared_ptr<Material> mMaterial;

private:
    mutable CachedRef<UIPanel> mPanel;
};
