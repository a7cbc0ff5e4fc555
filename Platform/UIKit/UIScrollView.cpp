#include "Platform/UIKit/UIScrollView.h"

#include <algorithm>
#include <cmath>

#include "Platform/Engine/GameObject.h"
#include "Platform/Engine/Time.h"
#include "Platform/UIKit/SpringPanel.h"
#include "Platform/UIKit/UICamera.h"
#include "Platform/UIKit/UIPanel.h"
#include "Platform/UIKit/UIProgressBar.h"
#include "Platform/UIKit/UIScrollBar.h"

namespace {

constexpr double kFadeSpeed = 6;

// Restores the ignore flag on every path, so a throwing bar delegate cannot leave the view deaf.
class IgnoreCallbacks {
public:
    explicit IgnoreCallbacks(bool& flag) : flag_(flag), previous_(flag) { flag_ = true; }
    ~IgnoreCallbacks() { flag_ = previous_; }
    IgnoreCallbacks(const IgnoreCallbacks&) = delete;
    IgnoreCallbacks& operator=(const IgnoreCallbacks&) = delete;

private:
    bool& flag_;
    bool previous_;
};

double Lerp(double a, double b, double t) { return a + (b - a) * t; }

}  // namespace

UIPanel* UIScrollView::panel() const {
    if (!mPanel) mPanel = GetComponent<UIPanel>();
    return mPanel.get();
}

Bounds UIScrollView::bounds() {
    if (mCalculatedBounds) return mBounds;
    mCalculatedBounds = true;
    Engine::Transform* own = transform();
    bool any = false;
    Bounds b;
    for (UIWidget* widget : gameObject()->GetComponentsInChildren<UIWidget>()) {
        if (!widget->enabled()) continue;
        for (const Engine::Vector3& corner : widget->worldCorners()) {
            const Engine::Vector3 local = own->InverseTransformPoint(corner);
            if (!any) {
                b = Bounds(local, local);
                any = true;
            } else {
                b.Encapsulate(local);
            }
        }
    }
    mBounds = b;
    return mBounds;
}

bool UIScrollView::canMoveHorizontally() const {
    return movement == Movement::Horizontal || movement == Movement::Unrestricted ||
           (movement == Movement::Custom && customMovement.x != 0);
}

bool UIScrollView::canMoveVertically() const {
    return movement == Movement::Vertical || movement == Movement::Unrestricted ||
           (movement == Movement::Custom && customMovement.y != 0);
}

bool UIScrollView::shouldMoveHorizontally() {
    UIPanel* p = panel();
    if (p == nullptr) return false;
    double size = bounds().size().x;
    if (p->clipping() == UIPanel::Clipping::SoftClip) size += p->clipSoftness().x * 2;
    return std::nearbyint(size - p->width()) > 0;
}

bool UIScrollView::shouldMoveVertically() {
    UIPanel* p = panel();
    if (p == nullptr) return false;
    double size = bounds().size().y;
    if (p->clipping() == UIPanel::Clipping::SoftClip) size += p->clipSoftness().y * 2;
    return std::nearbyint(size - p->height()) > 0;
}

bool UIScrollView::shouldMove() {
    if (!disableDragIfFits) return true;
    return (canMoveHorizontally() && shouldMoveHorizontally()) ||
           (canMoveVertically() && shouldMoveVertically());
}

void UIScrollView::DisableSpring() {
    if (auto* spring = GetComponent<SpringPanel>()) spring->SetEnabled(false);
}

void UIScrollView::MoveRelative(Engine::Vector3 relative) {
    Engine::Transform* t = transform();
    t->SetLocalPosition(t->localPosition() + relative);
    if (UIPanel* p = panel()) {
        const Engine::Vector2 offset = p->clipOffset();
        p->SetClipOffset({offset.x - relative.x, offset.y - relative.y});
    }
    UpdateScrollbars(false);
}

void UIScrollView::MoveAbsolute(Engine::Vector3 absolute) {
    const Engine::Transform* t = transform();
    const Engine::Vector3 a = t->InverseTransformPoint(absolute);
    const Engine::Vector3 b = t->InverseTransformPoint(Engine::Vector3::zero());
    MoveRelative(a - b);
}

Engine::Vector3 UIScrollView::CalculateConstrainOffset(const Bounds& b) const {
    UIPanel* p = panel();
    if (p == nullptr) return {};
    const Vector4 region = p->finalClipRegion();
    double hx = region.z * 0.5;
    double hy = region.w * 0.5;
    if (p->clipping() == UIPanel::Clipping::SoftClip) {
        hx -= p->clipSoftness().x;
        hy -= p->clipSoftness().y;
    }
    const Engine::Vector2 pivot = UIWidget::GetPivotOffset(contentPivot);
    auto axis = [](double contentMin, double contentMax, double viewMin, double viewMax, double pivotAt) {
        const double contentSize = contentMax - contentMin;
        const double viewSize = viewMax - viewMin;
        if (contentSize > viewSize) {
            // Larger content must cover the region: close a gap at either end.
            if (contentMin > viewMin) return viewMin - contentMin;
            if (contentMax < viewMax) return viewMax - contentMax;
            return 0.0;
        }
        // Smaller content rests at its pivot's side of the region.
        return viewMin + (viewSize - contentSize) * pivotAt - contentMin;
    };
    return {axis(b.min.x, b.max.x, region.x - hx, region.x + hx, pivot.x),
            axis(b.min.y, b.max.y, region.y - hy, region.y + hy, pivot.y), 0};
}

bool UIScrollView::RestrictWithinBounds(bool instant) {
    return RestrictWithinBounds(instant, canMoveHorizontally(), canMoveVertically());
}

bool UIScrollView::RestrictWithinBounds(bool instant, bool horizontal, bool vertical) {
    UIPanel* p = panel();
    if (p == nullptr) return false;
    Engine::Vector3 offset = CalculateConstrainOffset(bounds());
    if (!horizontal) offset.x = 0;
    if (!vertical) offset.y = 0;
    if (offset.x * offset.x + offset.y * offset.y <= 1e-4) return false;
    if (!instant && dragEffect == DragEffect::MomentumAndSpring) {
        SpringPanel::Begin(gameObject(), transform()->localPosition() + offset, 8);
    } else {
        MoveRelative(offset);
    }
    mMomentum = {};
    return true;
}

void UIScrollView::UpdateScrollbars(bool recalculateBounds) {
    UIPanel* p = panel();
    if (p == nullptr) return;
    UIProgressBar* horizontal = horizontalScrollBar.get();
    UIProgressBar* vertical = verticalScrollBar.get();
    if (horizontal == nullptr && vertical == nullptr) {
        if (recalculateBounds) mCalculatedBounds = false;
        return;
    }
    if (recalculateBounds) {
        mCalculatedBounds = false;
        mShouldMove = shouldMove();
    }
    const Bounds b = bounds();
    const Vector4 region = p->finalClipRegion();
    double hx = region.z * 0.5;
    double hy = region.w * 0.5;
    if (p->clipping() == UIPanel::Clipping::SoftClip) {
        hx -= p->clipSoftness().x;
        hy -= p->clipSoftness().y;
    }
    if (horizontal != nullptr && b.max.x > b.min.x) {
        UpdateScrollbars(horizontal, b.min.x, b.max.x, region.x - hx, region.x + hx, false);
    }
    if (vertical != nullptr && b.max.y > b.min.y) {
        UpdateScrollbars(vertical, b.min.y, b.max.y, region.y - hy, region.y + hy, true);
    }
}

void UIScrollView::UpdateScrollbars(UIProgressBar* bar, double contentMin, double contentMax, double viewMin,
                                    double viewMax, bool inverted) {
    IgnoreCallbacks ignore(mIgnoreCallbacks);
    // Content pulled past an end counts the gap as content, so the bar shrinks while overscrolled.
    const double low = std::min(contentMin, viewMin);
    const double high = std::max(contentMax, viewMax);
    const double total = high - low;
    const double view = viewMax - viewMin;
    double value = 0;
    if (total - view > 1e-6)
        value = inverted ? (high - viewMax) / (total - view) : (viewMin - low) / (total - view);
    bar->SetValue(static_cast<float>(value));
    if (auto* scrollBar = dynamic_cast<UIScrollBar*>(bar)) {
        scrollBar->SetBarSize(total > 0 ? static_cast<float>(view / total) : 1.0f);
    }
}

void UIScrollView::SetDragAmount(float x, float y, bool updateScrollbars) {
    UIPanel* p = panel();
    if (p == nullptr) return;
    DisableSpring();
    const Bounds b = bounds();
    if (b.min.x == b.max.x || b.min.y == b.max.y) return;
    const Vector4 region = p->finalClipRegion();
    const double hx = region.z * 0.5;
    const double hy = region.w * 0.5;
    double left = b.min.x + hx;
    double right = b.max.x - hx;
    double bottom = b.min.y + hy;
    double top = b.max.y - hy;
    if (p->clipping() == UIPanel::Clipping::SoftClip) {
        left -= p->clipSoftness().x;
        right += p->clipSoftness().x;
        bottom -= p->clipSoftness().y;
        top += p->clipSoftness().y;
    }
    // The region's centre that shows the asked part of the content.
    const double ox = Lerp(left, right, x);
    const double oy = Lerp(top, bottom, y);
    Engine::Transform* t = transform();
    Engine::Vector3 position = t->localPosition();
    const Vector4 base = p->baseClipRegion();
    Engine::Vector2 offset = p->clipOffset();
    if (canMoveHorizontally()) {
        position.x += region.x - ox;
        offset.x = ox - base.x;
    }
    if (canMoveVertically()) {
        position.y += region.y - oy;
        offset.y = oy - base.y;
    }
    t->SetLocalPosition(position);
    p->SetClipOffset(offset);
    if (updateScrollbars) UpdateScrollbars(mDragID == kNoDrag);
}

void UIScrollView::ResetPosition() {
    if (!isActiveAndEnabled()) return;
    mCalculatedBounds = false;
    const Engine::Vector2 pivot = UIWidget::GetPivotOffset(contentPivot);
    SetDragAmount(static_cast<float>(pivot.x), static_cast<float>(1 - pivot.y), false);
    SetDragAmount(static_cast<float>(pivot.x), static_cast<float>(1 - pivot.y), true);
}

void UIScrollView::UpdatePosition() {
    UIProgressBar* horizontal = horizontalScrollBar.get();
    UIProgressBar* vertical = verticalScrollBar.get();
    if (mIgnoreCallbacks || (horizontal == nullptr && vertical == nullptr)) return;
    IgnoreCallbacks ignore(mIgnoreCallbacks);
    mCalculatedBounds = false;
    SetDragAmount(horizontal != nullptr ? horizontal->value() : 0.0f,
                  vertical != nullptr ? vertical->value() : 0.0f, false);
}

void UIScrollView::OnScrollBar() { UpdatePosition(); }

void UIScrollView::Press(bool pressed) {
    UIPanel* p = panel();
    if (pressed) {
        mCalculatedBounds = false;
        mShouldMove = shouldMove();
        if (!mShouldMove) return;
        mPressed = true;
        mDragStarted = false;
        mDragID = UICamera::currentTouchID();
        mMomentum = {};
        DisableSpring();
        return;
    }
    if (!mPressed) return;
    mPressed = false;
    mDragID = kNoDrag;
    if (restrictWithinPanel && p != nullptr && p->hasClipping()) {
        RestrictWithinBounds(dragEffect == DragEffect::None, canMoveHorizontally(), canMoveVertically());
    }
    const bool wasDragging = mDragStarted;
    mDragStarted = false;
    if (wasDragging && onDragFinished) onDragFinished();
}

void UIScrollView::Drag(Engine::Vector2 delta) {
    if (!mPressed || mDragID != UICamera::currentTouchID()) return;
    Engine::Vector3 offset;
    switch (movement) {
        case Movement::Horizontal:
            offset = {delta.x, 0, 0};
            break;
        case Movement::Vertical:
            offset = {0, delta.y, 0};
            break;
        case Movement::Unrestricted:
            offset = {delta.x, delta.y, 0};
            break;
        case Movement::Custom:
            offset = {delta.x * customMovement.x, delta.y * customMovement.y, 0};
            break;
    }
    if (!mDragStarted) {
        mDragStarted = true;
        if (onDragStarted) onDragStarted();
    }
    mMoving = true;
    if (dragEffect != DragEffect::None) {
        const double dt = std::max(Engine::Time::unscaledDeltaTime(), 1.0 / 60);
        const Engine::Vector3 velocity = offset / dt * (momentumAmount / 35.0);
        mMomentum = Engine::Vector3::Lerp(mMomentum, velocity, 0.67);
    }
    MoveRelative(offset);
    UIPanel* p = panel();
    if (restrictWithinPanel && p != nullptr && p->hasClipping() &&
        dragEffect != DragEffect::MomentumAndSpring) {
        RestrictWithinBounds(true, canMoveHorizontally(), canMoveVertically());
    }
}

void UIScrollView::WireScrollBars() {
    for (UIProgressBar* bar : {horizontalScrollBar.get(), verticalScrollBar.get()}) {
        if (bar == nullptr) continue;
        // The bar may outlive the view, so its delegate holds the view weakly.
        Engine::WeakRef<UIScrollView> self(this);
        EventDelegate::Add(bar->onChange, EventDelegate(this, "OnScrollBar", [self] {
                               if (UIScrollView* view = self.get()) view->OnScrollBar();
                           }));
        const bool horizontal = bar == horizontalScrollBar.get();
        const bool needed = horizontal ? shouldMoveHorizontally() : shouldMoveVertically();
        const bool shown = showScrollBars == ShowCondition::Always ||
                           (showScrollBars == ShowCondition::OnlyIfNeeded && needed);
        bar->SetAlpha(shown ? 1.0f : 0.0f);
    }
}

void UIScrollView::Start() {
    mStarted = true;
    WireScrollBars();
    UpdateScrollbars(true);
}

void UIScrollView::OnEnable() {
    if (mStarted) WireScrollBars();
}

void UIScrollView::FadeScrollBar(UIProgressBar* bar, bool show, double dt) {
    if (bar == nullptr) return;
    const float before = bar->alpha();
    const float after = static_cast<float>(std::clamp(before + (show ? dt : -dt) * kFadeSpeed, 0.0, 1.0));
    if (after != before) bar->SetAlpha(after);
}

void UIScrollView::LateUpdate() {
    const double dt = Engine::Time::unscaledDeltaTime();
    UIProgressBar* horizontal = horizontalScrollBar.get();
    UIProgressBar* vertical = verticalScrollBar.get();
    if (showScrollBars != ShowCondition::Always && (horizontal != nullptr || vertical != nullptr)) {
        const bool active = showScrollBars == ShowCondition::OnlyIfNeeded || mDragID != kNoDrag ||
                            mMomentum.magnitude() > 0.01;
        FadeScrollBar(vertical, active && shouldMoveVertically(), dt);
        FadeScrollBar(horizontal, active && shouldMoveHorizontally(), dt);
    }
    if (mPressed) return;
    if (mMomentum.magnitude() > 0.01) {
        const Engine::Vector3 offset = mMomentum * dt;
        mMomentum = mMomentum * std::exp(-dampenStrength * dt);
        MoveRelative(offset);
        UIPanel* p = panel();
        if (restrictWithinPanel && p != nullptr && p->hasClipping()) {
            RestrictWithinBounds(false, canMoveHorizontally(), canMoveVertically());
        }
        if (onMomentumMove) onMomentumMove();
        return;
    }
    mMomentum = {};
    const auto* spring = GetComponent<SpringPanel>();
    const bool springRunning = spring != nullptr && spring->enabled();
    if (mMoving && !springRunning) {
        mMoving = false;
        if (onStoppedMoving) onStoppedMoving();
    }
}
