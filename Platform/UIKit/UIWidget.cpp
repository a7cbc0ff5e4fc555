/*
 * Keeps a widget's rectangle, colour, depth and material, and tells its panel when they change. A
 * setter given the value already held returns early; otherwise it stores the value and raises
 * mChanged, which stays up until ClearChanged. Changes of depth, material and enabled state also
 * go through RequestPanelRebuild, which reaches the panel by a cached look-up. Collider and
 * corners are computed from the stored size and pivot, so those must be written before
 * ResizeCollider runs.
 */
#include "Platform/UIKit/UIWidget.h"

#include <algorithm>

#include "Platform/Engine/GameObject.h"
#include "Platform/UIKit/BoxCollider.h"
#include "Platform/UIKit/Material.h"
#include "Platform/UIKit/UIPanel.h"

Engine::Vector2 UIWidget::GetPivotOffset(Pivot pivot) {
    switch (pivot) {
        case Pivot::TopLeft:
            return {0, 1};
        case Pivot::Top:
            return {0.5, 1};
        case Pivot::TopRight:
            return {1, 1};
        case Pivot::Left:
            return {0, 0.5};
        case Pivot::Center:
            return {0.5, 0.5};
        case Pivot::Right:
            return {1, 0.5};
        case Pivot::BottomLeft:
            return {0, 0};
        case Pivot::Bottom:
            return {0.5, 0};
        case Pivot::BottomRight:
            return {1, 0};
    }
    // Reached only by a value outside the enumeration, such as one cast from an integer; it counts
    // as Center.
    return {0.5, 0.5};
}

void UIWidget::SetWidth(int value) { SetDimensions(value, mHeight); }
void UIWidget::SetHeight(int value) { SetDimensions(mWidth, value); }

void UIWidget::SetDimensions(int w, int h) {
    // Raised to the minimum before the comparison: at width 2, asking for 0 gives 2 again and
    // nothing is notified.
    w = std::max(w, minWidth());
    h = std::max(h, minHeight());
    if (w == mWidth && h == mHeight) return;
    mWidth = w;
    mHeight = h;
    // Both sides are stored by now, so the collider and the subclass hook see the new size.
    if (autoResizeBoxCollider) ResizeCollider();
    OnDimensionsChanged();
    MarkAsChanged();
}

void UIWidget::SetPivot(Pivot value) {
    if (value == mPivot) return;
    // Must be read before mPivot is replaced, because pivotOffset() works from mPivot.
    const Engine::Vector2 before = pivotOffset();
    const Engine::Vector2 after = GetPivotOffset(value);
    mPivot = value;
    // The rectangle keeps its place when the transform moves by the pivot's travel across it,
    // scaled into the parent's space.
    Engine::Transform* t = transform();
    const Engine::Vector3 scale = t->localScale();
    Engine::Vector3 position = t->localPosition();
    // From TopLeft to Center at 100 by 40 and scale 1, x moves by 0.5 * 100 = 50 and y by -0.5 *
    // 40 = -20.
    position.x += (after.x - before.x) * mWidth * scale.x;
    position.y += (after.y - before.y) * mHeight * scale.y;
    t->SetLocalPosition(position);
    if (autoResizeBoxCollider) ResizeCollider();
    MarkAsChanged();
}

void UIWidget::SetRawPivot(Pivot value) {
    if (value == mPivot) return;
    mPivot = value;
    if (autoResizeBoxCollider) ResizeCollider();
    MarkAsChanged();
}

void UIWidget::SetColor(const Color& value) {
    if (value == mColor) return;
    mColor = value;
    MarkAsChanged();
}

void UIWidget::SetAlpha(float value) {
    if (value == mColor.a) return;
    mColor.a = value;
    MarkAsChanged();
}

void UIWidget::SetDepth(int value) {
    if (value == mDepth) return;
    mDepth = value;
    MarkAsChanged();
    RequestPanelRebuild();
}

void UIWidget::MarkAsChanged() { mChanged = true; }

void UIWidget::ResizeCollider() {
    auto* collider = gameObject() != nullptr ? gameObject()->GetComponent<BoxCollider>() : nullptr;
    if (collider == nullptr) return;
    const auto corners = localCorners();
    // Corners 0 and 2 are diagonal opposites, so their mean is the centre: pivot Left at 100 by 40
    // gives (50, 0).
    collider->center = (corners[0] + corners[2]) * 0.5;
    collider->size = {static_cast<double>(mWidth), static_cast<double>(mHeight), 0};
}

UIPanel* UIWidget::panel() const {
    UIPanel* cached = mPanel.get();
    Engine::Transform* own = transform();
    // The cached panel counts only while it sits on this object or above it, so reparenting needs
    // no explicit reset.
    if (cached != nullptr && own != nullptr &&
        (cached->gameObject() == gameObject() || own->IsChildOf(cached->transform()))) {
        return cached;
    }
    mPanel = UIPanel::Find(own);
    return mPanel.get();
}

void UIWidget::SetMaterial(std::shared_ptr<Material> value) {
    if (value == mMaterial) return;
    mMaterial = std::move(value);
    MarkAsChanged();
    RequestPanelRebuild();
}

std::shared_ptr<Texture> UIWidget::mainTexture() const {
    const auto mat = material();
    return mat ? mat->mainTexture : nullptr;
}

Engine::Shader* UIWidget::shader() const {
    const auto mat = material();
    return mat ? mat->shader : nullptr;
}

std::array<Engine::Vector3, 4> UIWidget::localCorners() const {
    const Engine::Vector2 offset = pivotOffset();
    // TopLeft at 100 by 40 spans x 0 to 100 and y -40 to 0. Corners run bottom-left, top-left,
    // top-right, bottom-right.
    const double x0 = -offset.x * mWidth;
    const double y0 = -offset.y * mHeight;
    const double x1 = x0 + mWidth;
    const double y1 = y0 + mHeight;
    return {Engine::Vector3(x0, y0), Engine::Vector3(x0, y1), Engine::Vector3(x1, y1),
            Engine::Vector3(x1, y0)};
}

std::array<Engine::Vector3, 4> UIWidget::worldCorners() const {
    auto corners = localCorners();
    const Engine::Transform* t = transform();
    for (auto& corner : corners) corner = t->TransformPoint(corner);
    return corners;
}

void UIWidget::OnEnable() {
    // Sets the flag directly, so a subclass's MarkAsChanged does not run on enabling.
    mChanged = true;
    RequestPanelRebuild();
}

void UIWidget::OnDisable() { RequestPanelRebuild(); }

void UIWidget::RequestPanelRebuild() const {
    // Without a panel above the widget the request is simply dropped.
    if (UIPanel* p = panel()) p->SetDirty();
}
