#include "Platform/UIKit/UIScrollView.h"

#include <algorithm>
#include <cmath>

#include "Platform/Engine/Application.h"
#include "Platform/Engine/GameObject.h"
#include "Platform/Engine/Time.h"
#include "Platform/UIKit/BoxCollider.h"
#include "Platform/UIKit/SpringPanel.h"
#include "Platform/UIKit/UIButtonColor.h"
#include "Platform/UIKit/UICamera.h"
#include "Platform/UIKit/UIEventListener.h"
#include "Platform/UIKit/UIPanel.h"
#include "Platform/UIKit/UIProgressBar.h"
#include "Platform/UIKit/UIScrollBar.h"
#include "Platform/UIKit/UIWrapContentBase.h"

namespace {

// Restores the ignore flag on every path, so a throwing bar delegate cannot leave the view deaf.
class IgnoreCallbacks {
public:
    // Remembers the earlier value instead of assuming false, so a guard opened inside another
    // leaves the flag set until the outer one ends.
    explicit IgnoreCallbacks(bool& flag) : flag_(flag), previous_(flag) { flag_ = true; }
    ~IgnoreCallbacks() { flag_ = previous_; }
    // A copy would write the flag back a second time when it is destroyed, so copying is ruled
    // out.
    IgnoreCallbacks(const IgnoreCallbacks&) = delete;
    IgnoreCallbacks& operator=(const IgnoreCallbacks&) = delete;

private:
    // Held by reference: the flag must outlive the guard, which holds here because the guards are
    // locals in methods of the view that owns the flag.
    bool& flag_;
    bool previous_;
};

// Does not clamp t: a value outside 0..1 extrapolates past the ends, so a caller that needs the
// range kept clamps first.
double Lerp(double a, double b, double t) { return a + (b - a) * t; }

// Compares the squared length, so a vector shorter than 0.00001 counts as zero.
bool IsZero(const Engine::Vector3& v) { return v.x * v.x + v.y * v.y + v.z * v.z < 1e-10; }

}  // namespace

UIPanel* UIScrollView::panel() const {
    // An empty result is looked up again on the next call, so a panel added later is still found.
    if (!mPanel) mPanel = GetComponent<UIPanel>();
    return mPanel.get();
}

// Measures in this object's own space, which is why moving the view leaves the cached box valid,
// while adding, moving or resizing a child does not. With no enabled widget the result is a
// default Bounds.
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
            // The first corner starts the box. Growing a default box instead would pull the local
            // origin into it even when no widget is there.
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

// Custom movement counts as movable along an axis when its factor there is not zero; a negative
// factor, which reverses the drag, counts too.
bool UIScrollView::canMoveHorizontally() const {
    return movement == Movement::Horizontal || movement == Movement::Unrestricted ||
           (movement == Movement::Custom && customMovement.x != 0);
}

bool UIScrollView::canMoveVertically() const {
    return movement == Movement::Vertical || movement == Movement::Unrestricted ||
           (movement == Movement::Custom && customMovement.y != 0);
}

// With a recycling list the size is computed, not measured: 10 active items of size 80 give 800,
// whichever axis is asked. Without one, the bounds are used, plus both soft edges: 480 with a
// softness of 10 gives 500. The panel must exist, which both callers check before calling.
double UIScrollView::ContentSize(bool horizontal) {
    if (m_Use_WrapContent) {
        if (UIWrapContentBase* list = WrapContent())
            return static_cast<double>(list->itemSize) * list->ActiveChildCount();
    }
    UIPanel* p = panel();
    const Engine::Vector3 size = bounds().size();
    double result = horizontal ? size.x : size.y;
    if (p->clipping() == UIPanel::Clipping::SoftClip)
        result += (horizontal ? p->clipSoftness().x : p->clipSoftness().y) * 2;
    return result;
}

bool UIScrollView::shouldMoveHorizontally() {
    UIPanel* p = panel();
    if (p == nullptr) return false;
    // Rounding ignores tiny overflows: content 0.5 larger than the panel rounds to 0 and does not
    // scroll, 0.6 rounds to 1 and does.
    return std::nearbyint(ContentSize(true) - p->width()) > 0;
}

bool UIScrollView::shouldMoveVertically() {
    UIPanel* p = panel();
    if (p == nullptr) return false;
    return std::nearbyint(ContentSize(false) - p->height()) > 0;
}

bool UIScrollView::shouldMove() {
    if (!disableDragIfFits) return true;
    return (canMoveHorizontally() && shouldMoveHorizontally()) ||
           (canMoveVertically() && shouldMoveVertically());
}

void UIScrollView::DisableSpring() {
    if (auto* spring = GetComponent<SpringPanel>()) spring->SetEnabled(false);
}

// Adds the move to the position and takes x and y of it from the clip offset; z moves only the
// transform. The bars are refreshed with the cached bounds, since a move does not change them.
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
    // The difference of the two transformed points cancels the transform's position and leaves
    // only its rotation and scale, which is what a distance needs. At a scale of 2, a world move
    // of 10 becomes 5.
    const Engine::Vector3 a = t->InverseTransformPoint(absolute);
    const Engine::Vector3 b = t->InverseTransformPoint(Engine::Vector3::zero());
    MoveRelative(a - b);
}

Engine::Vector3 UIScrollView::CalculateConstrainOffset(const Bounds& b) const {
    UIPanel* p = panel();
    if (p == nullptr) return {};
    // The region holds its centre in x and y and its full size in z and w. Half sizes therefore
    // give the edges, and soft edges are taken off each side: a width of 300 with a softness of 10
    // leaves 140 either way.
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
        // Larger content can leave a gap at one end at most. For a view of 0 to 100, content at 20
        // to 220 yields -20 and content at -150 to 50 yields 50. Smaller content at 10 to 40
        // yields -10 for a pivot of 0 and 60 for a pivot of 1, which puts it at 70 to 100.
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

// Uses the bounds as cached, so a caller that has changed the content must invalidate them first.
// An axis passed as false keeps its place even when the content is out of the region there.
bool UIScrollView::RestrictWithinBounds(bool instant, bool horizontal, bool vertical) {
    UIPanel* p = panel();
    if (p == nullptr) return false;
    Engine::Vector3 offset = CalculateConstrainOffset(bounds());
    if (!horizontal) offset.x = 0;
    if (!vertical) offset.y = 0;
    // The squared length is compared, so an error of up to 0.01 units counts as in place and
    // leaves the momentum running.
    if (offset.x * offset.x + offset.y * offset.y <= 1e-4) return false;
    if (!instant && dragEffect == DragEffect::MomentumAndSpring) {
        // The spring takes an absolute local position, hence the current position plus the offset.
        SpringPanel::Begin(gameObject(), transform()->localPosition() + offset, 8);
    } else {
        MoveRelative(offset);
    }
    // Momentum left running would push the content out again, against the correction just made.
    mMomentum = {};
    return true;
}

void UIScrollView::UpdateScrollbars(bool recalculateBounds) {
    UIPanel* p = panel();
    if (p == nullptr) return;
    UIProgressBar* horizontal = horizontalScrollBar.get();
    UIProgressBar* vertical = verticalScrollBar.get();
    if (horizontal == nullptr && vertical == nullptr) {
        // Without bars there is nothing to set, but the request to measure again still has to
        // reach the next bounds() call.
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
    const bool wrap = WrapContent() != nullptr;
    const Engine::Vector3 local = transform()->localPosition();
    // Content with no width leaves the bar as it stands; the vertical bar below follows the same
    // rule for height.
    if (horizontal != nullptr && b.max.x > b.min.x) {
        // The list's own scale applies only to the bar along the movement axis; a bar on the other
        // axis is set from the measured bounds.
        if (wrap && movement == Movement::Horizontal) {
            UpdateScrollbars_WrapContent(
                horizontal, WrapContentAmount(local.x, WrapContent_InitPos().x, m_WrapContent_Diff.x));
        } else {
            UpdateScrollbars(horizontal, b.min.x, b.max.x, region.x - hx, region.x + hx, false);
        }
    }
    if (vertical != nullptr && b.max.y > b.min.y) {
        if (wrap && movement == Movement::Vertical) {
            UpdateScrollbars_WrapContent(
                vertical, WrapContentAmount(local.y, WrapContent_InitPos().y, m_WrapContent_Diff.y));
        } else {
            UpdateScrollbars(vertical, b.min.y, b.max.y, region.y - hy, region.y + hy, true);
        }
    }
}

float UIScrollView::WrapContentAmount(double position, double start, double end) const {
    // A list whose start is its end has nowhere to scroll: the bar stays at its start.
    if (start == end) return 0;
    // Works in either direction, since start may be larger or smaller than end. With start 0, end
    // 300 and position 75 this is 1 - (-225 / -300) = 0.25. Positions beyond either end are
    // clamped.
    const double amount = 1 - (position - end) / (start - end);
    return static_cast<float>(std::clamp(amount, 0.0, 1.0));
}

void UIScrollView::UpdateScrollbars_WrapContent(UIProgressBar* slider, float amount) {
    if (slider == nullptr) return;
    // Setting the bar can run its change handler, which would move the view in answer to its own
    // move; the guard makes that handler return early.
    IgnoreCallbacks ignore(mIgnoreCallbacks);
    slider->SetValue(amount);
    if (auto* scrollBar = dynamic_cast<UIScrollBar*>(slider)) scrollBar->SetBarSize(amount);
}

// Value is the hidden length before the view divided by all hidden length. For content 0 to 200
// and a view of 50 to 150 that is 50 / 100 = 0.5, with a thumb size of 100 / 200 = 0.5. `inverted`
// measures from the high end, because y grows upwards while a vertical bar starts at the top.
void UIScrollView::UpdateScrollbars(UIProgressBar* bar, double contentMin, double contentMax, double viewMin,
                                    double viewMax, bool inverted) {
    IgnoreCallbacks ignore(mIgnoreCallbacks);
    // Content pulled past an end counts the gap as content, so the bar shrinks while overscrolled.
    const double low = std::min(contentMin, viewMin);
    // Content 20 to 220 pulled away from a view of 0 to 100 gives a total of 220 instead of 200,
    // so the thumb shrinks from 0.5 to about 0.45 while the value stays 0.
    const double high = std::max(contentMax, viewMax);
    const double total = high - low;
    const double view = viewMax - viewMin;
    double value = 0;
    // When nothing is hidden the divisor would be about zero, so the value stays 0.
    if (total - view > 1e-6)
        value = inverted ? (high - viewMax) / (total - view) : (viewMin - low) / (total - view);
    bar->SetValue(static_cast<float>(value));
    if (auto* scrollBar = dynamic_cast<UIScrollBar*>(bar)) {
        scrollBar->SetBarSize(total > 0 ? static_cast<float>(view / total) : 1.0f);
    }
}

// Places the content absolutely and writes the position and the clip offset itself, without
// MoveRelative; the bars follow only when `updateScrollbars` is set. An axis the movement does not
// allow is left alone.
void UIScrollView::SetDragAmount(float x, float y, bool updateScrollbars) {
    UIPanel* p = panel();
    if (p == nullptr) return;
    DisableSpring();
    const Bounds b = bounds();
    // Content that is flat along either axis is not placed at all, though a running spring has
    // already been stopped by then.
    if (b.min.x == b.max.x || b.min.y == b.max.y) return;
    const Vector4 region = p->finalClipRegion();
    const double hx = region.z * 0.5;
    const double hy = region.w * 0.5;
    // These are the region centres at the two ends of each axis. For content 0 to 200 and a region
    // 100 wide they are 50 and 150, and x = 0.25 asks for 75. A softness of 10 widens the range to
    // 40 and 160, so that the content's end clears the faded edge.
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
    // Runs from top to bottom, so y = 0 shows the top although y grows upwards.
    const double oy = Lerp(top, bottom, y);
    Engine::Transform* t = transform();
    Engine::Vector3 position = t->localPosition();
    const Vector4 base = p->baseClipRegion();
    Engine::Vector2 offset = p->clipOffset();
    if (canMoveHorizontally()) {
        // Transform and clip offset change together: if the region's centre moves from 50 to 75,
        // the content moves by -25 and the region stays put on screen. The offset is counted from
        // the base region, so it is set outright, not added to.
        position.x += region.x - ox;
        offset.x = ox - base.x;
    }
    if (canMoveVertically()) {
        position.y += region.y - oy;
        offset.y = oy - base.y;
    }
    t->SetLocalPosition(position);
    p->SetClipOffset(offset);
    // While a touch holds the view the cached bounds are kept; otherwise they are measured again
    // for the bars.
    if (updateScrollbars) UpdateScrollbars(mDragID == kNoDrag);
}

// Does nothing on an inactive or disabled view, so a reset asked for then is not made up for
// later.
void UIScrollView::ResetPosition() {
    if (!isActiveAndEnabled()) return;
    mCalculatedBounds = false;
    const Engine::Vector2 pivot = UIWidget::GetPivotOffset(contentPivot);
    // Pivot offsets count y from the bottom and drag amounts from the top, hence 1 - y. The first
    // pass leaves the bars alone; the second places the content again and then sets them.
    SetDragAmount(static_cast<float>(pivot.x), static_cast<float>(1 - pivot.y), false);
    SetDragAmount(static_cast<float>(pivot.x), static_cast<float>(1 - pivot.y), true);
}

void UIScrollView::UpdatePosition() {
    UIProgressBar* horizontal = horizontalScrollBar.get();
    UIProgressBar* vertical = verticalScrollBar.get();
    // Returns while the view itself is setting its bars, so their change does not come back as a
    // move.
    if (mIgnoreCallbacks || (horizontal == nullptr && vertical == nullptr)) return;
    IgnoreCallbacks ignore(mIgnoreCallbacks);
    mCalculatedBounds = false;
    // A recycling list places the view itself; the bars only report where it stands.
    if (m_Use_WrapContent) return;
    // A missing bar counts as 0, the left or top end, on an axis the view can move along.
    SetDragAmount(horizontal != nullptr ? horizontal->value() : 0.0f,
                  vertical != nullptr ? vertical->value() : 0.0f, false);
}

void UIScrollView::OnScrollBar() { UpdatePosition(); }

void UIScrollView::Press(bool pressed) {
    UIPanel* p = panel();
    if (pressed) {
        mCalculatedBounds = false;
        // Decided on freshly measured bounds at each press. A refused press changes neither
        // momentum nor spring, and as mPressed stays false, the drags and the release that follow
        // it are ignored.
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
        // Only None asks for an instant correction here, but Momentum gets one as well, since
        // RestrictWithinBounds starts a spring only under MomentumAndSpring. This runs even when
        // the press never became a drag.
        RestrictWithinBounds(dragEffect == DragEffect::None, canMoveHorizontally(), canMoveVertically());
    }
    const bool wasDragging = mDragStarted;
    // Cleared before the callback, so isDragging() already reads false inside onDragFinished. A
    // press without any movement does not run it.
    mDragStarted = false;
    if (wasDragging && onDragFinished) onDragFinished();
}

void UIScrollView::Drag(Engine::Vector2 delta) {
    // Movement from a second touch is dropped: only the touch that pressed the view may move it.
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
        // Set before the callback, so isDragging() is true inside onDragStarted, which runs once
        // per press, on the first delta.
        mDragStarted = true;
        if (onDragStarted) onDragStarted();
    }
    mMoving = true;
    if (dragEffect != DragEffect::None) {
        // The floor of 1/60 s keeps very short frames from inflating the speed. A delta of 5 in
        // such a frame is 300 units per second at the default momentumAmount, and the blend takes
        // 0.67 of it, so momentum goes from 0 to 201.
        const double dt = std::max(Engine::Time::unscaledDeltaTime(), 1.0 / 60);
        const Engine::Vector3 velocity = offset / dt * (momentumAmount / 35.0);
        mMomentum = Engine::Vector3::Lerp(mMomentum, velocity, 0.67);
    }
    MoveRelative(offset);
    UIPanel* p = panel();
    // Under MomentumAndSpring the content may be pulled past the region until the release; the
    // other effects hold it at the edge during the drag.
    if (restrictWithinPanel && p != nullptr && p->hasClipping() &&
        dragEffect != DragEffect::MomentumAndSpring) {
        RestrictWithinBounds(true, canMoveHorizontally(), canMoveVertically());
    }
}

// Runs at Start and at each later enable, so the wiring has to stand being repeated.
void UIScrollView::WireScrollBars() {
    // The bars may outlive the view, so their delegates hold the view weakly.
    Engine::WeakRef<UIScrollView> self(this);
    if (UIProgressBar* bar = horizontalScrollBar.get()) {
        EventDelegate::Add(bar->onChange, EventDelegate(this, "OnScrollBar_Horizontal", [self] {
                               if (UIScrollView* view = self.get()) view->OnScrollBar_Horizontal();
                           }));
        // push_back would add one more handler at each enable, so the bar already wired is
        // remembered; assigning a different bar wires that one.
        if (mPressWiredHorizontal.get() != bar) {
            mPressWiredHorizontal = bar;
            UIEventListener::Get(bar->gameObject())
                ->onPress.push_back([self](Engine::GameObject* go, bool pressed) {
                    if (UIScrollView* view = self.get()) view->Press_ScrollBar_Horizantal(go, pressed);
                });
        }
    }
    if (UIProgressBar* bar = verticalScrollBar.get()) {
        EventDelegate::Add(bar->onChange, EventDelegate(this, "OnScrollBar_Vertical", [self] {
                               if (UIScrollView* view = self.get()) view->OnScrollBar_Vertical();
                           }));
        if (mPressWiredVertical.get() != bar) {
            mPressWiredVertical = bar;
            UIEventListener::Get(bar->gameObject())
                ->onPress.push_back([self](Engine::GameObject* go, bool pressed) {
                    if (UIScrollView* view = self.get()) view->Press_ScrollBar_Vertical(go, pressed);
                });
        }
    }
    for (UIProgressBar* bar : {horizontalScrollBar.get(), verticalScrollBar.get()}) {
        if (bar == nullptr) continue;
        // The bar's buttons take their resting colours now, before the first fade changes them.
        for (UIButtonColor* button : bar->gameObject()->GetComponentsInChildren<UIButtonColor>(true))
            button->CacheDefaultColor();
        // Bars that are not always shown start invisible, on each enable too, and LateUpdate fades
        // them in.
        bar->SetAlpha(showScrollBars == ShowCondition::Always ? 1.0f : 0.0f);
    }
}

void UIScrollView::Press_ScrollBar_Horizantal(Engine::GameObject*, bool isPressed) {
    // The need to scroll is checked at the moment of the press, and a release clears the flag
    // whatever the size of the content.
    m_Press_ScrollBar_Horizantal = shouldMoveHorizontally() && isPressed;
}

void UIScrollView::Press_ScrollBar_Vertical(Engine::GameObject*, bool isPressed) {
    m_Press_ScrollBar_Vertical = shouldMoveVertically() && isPressed;
}

void UIScrollView::OnScrollBar_Horizontal() {
    if (!shouldMoveHorizontally()) return;
    // The list's start and end positions apply only when the bar lies along the movement axis;
    // otherwise the bar is read as a share of the measured content.
    const bool moved = WrapContent() != nullptr && movement == Movement::Horizontal
                           ? OnScrollBar_WrapContent()
                           : OnScrollBar_Inner();
    // Set only when the view acted on the bar. Changes the view made to its own bar return false
    // and so do not make the bar appear.
    if (moved) m_ChangeHorizontalBar = true;
}

void UIScrollView::OnScrollBar_Vertical() {
    if (!shouldMoveVertically()) return;
    const bool moved = WrapContent() != nullptr && movement == Movement::Vertical ? OnScrollBar_WrapContent()
                                                                                  : OnScrollBar_Inner();
    if (moved) m_ChangeVerticalBar = true;
}

// Applies both bars' values, not just the one that changed. False means the change was ignored,
// either because the view may not move or because it came from the view itself.
bool UIScrollView::OnScrollBar_Inner() {
    if (!shouldMove() || mIgnoreCallbacks) return false;
    IgnoreCallbacks ignore(mIgnoreCallbacks);
    UIProgressBar* horizontal = horizontalScrollBar.get();
    UIProgressBar* vertical = verticalScrollBar.get();
    SetDragAmount(horizontal != nullptr ? horizontal->value() : 0.0f,
                  vertical != nullptr ? vertical->value() : 0.0f, false);
    return true;
}

// Turns the bar's value into a point between the list's start and end: from 0 to 300, a value of
// 0.5 gives 150. The callers make sure that the movement is horizontal or vertical, so the else
// branch means vertical.
bool UIScrollView::OnScrollBar_WrapContent() {
    if (!shouldMove() || mIgnoreCallbacks) return false;
    IgnoreCallbacks ignore(mIgnoreCallbacks);
    Engine::Vector3 target = transform()->localPosition();
    const Engine::Vector3 start = WrapContent_InitPos();
    if (movement == Movement::Horizontal) {
        UIProgressBar* bar = horizontalScrollBar.get();
        const double t = std::clamp(bar != nullptr ? bar->value() : 0.0f, 0.0f, 1.0f);
        target.x = Lerp(start.x, m_WrapContent_Diff.x, t);
    } else {
        UIProgressBar* bar = verticalScrollBar.get();
        const double t = std::clamp(bar != nullptr ? bar->value() : 0.0f, 0.0f, 1.0f);
        target.y = Lerp(start.y, m_WrapContent_Diff.y, t);
    }
    SpringPanel* spring = SpringPanel::Begin(gameObject(), target, 8);
    // The spring's callback may run after the view is gone, so it holds the view weakly and checks
    // before the call.
    Engine::WeakRef<UIScrollView> self(this);
    spring->onFinished = [self] {
        if (UIScrollView* view = self.get()) view->OnSpringPanelFinished();
    };
    return true;
}

// Checks both axes whatever the movement, so a list left off place across its scrolling direction
// is corrected too.
void UIScrollView::OnSpringPanelFinished() { RestrictWithinBounds(false, true, true); }

UIWrapContentBase* UIScrollView::WrapContent() {
    if (!m_Use_WrapContent) return nullptr;
    // Only the first child is searched, so the list has to sit there; a result once found is kept.
    if (!m_WrapContent && transform()->childCount() > 0)
        m_WrapContent = transform()->GetChild(0)->gameObject()->GetComponent<UIWrapContentBase>();
    return m_WrapContent.get();
}

Engine::Vector3 UIScrollView::WrapContent_InitPos() {
    if (WrapContent() == nullptr) return {};
    // Passes the stored end back in, so capturing the start leaves the end unchanged.
    if (!m_WrapContent_InitPosCaptured) Set_WrapContent_InitPos({}, m_WrapContent_Diff);
    return m_WrapContent_InitPos;
}

void UIScrollView::Set_WrapContent_InitPos(Engine::Vector3 forcePos, Engine::Vector2 diff) {
    // An explicit start at the origin cannot be told from "use the current position", so a caller
    // that wants the origin must have the view there.
    if (IsZero(forcePos)) forcePos = transform()->localPosition();
    m_WrapContent_InitPos = forcePos;
    m_WrapContent_InitPosCaptured = true;
    m_WrapContent_Diff = diff;
}

void UIScrollView::Init_WrapContentSetting() {
    m_Use_WrapContent = true;
    // Called for its side effect: the read captures the current position if none is stored.
    // Without a list on the first child nothing is captured, and a later read does it.
    WrapContent_InitPos();
}

void UIScrollView::MoveTarget(Engine::Vector3 relative) {
    // The target is absolute, so the current position is taken off first: from x = -40 to a target
    // of -100 the move is -60. An unrestricted view follows only x, and z is matched in both
    // cases.
    const Engine::Vector3 local = transform()->localPosition();
    if (movement == Movement::Horizontal || movement == Movement::Unrestricted ||
        (movement == Movement::Custom && customMovement.x != 0)) {
        MoveRelative({relative.x - local.x, 0, relative.z - local.z});
    } else {
        MoveRelative({0, relative.y - local.y, relative.z - local.z});
    }
}

void UIScrollView::Set_ScrollBarAlphaRate(float fg, float bg, float thumb) {
    for (UIProgressBar* bar : {horizontalScrollBar.get(), verticalScrollBar.get()}) {
        if (bar != nullptr) bar->Set_AlphaRate(fg, bg, thumb);
    }
}

void UIScrollView::ViewScrollBarAlpha() {
    if (UIProgressBar* bar = horizontalScrollBar.get(); bar != nullptr && shouldMoveHorizontally())
        bar->InitAlpha();
    if (UIProgressBar* bar = verticalScrollBar.get(); bar != nullptr && shouldMoveVertically())
        bar->InitAlpha();
}

void UIScrollView::ResizeSlideCollider(float scaleX) {
    UIProgressBar* bar = verticalScrollBar.get();
    if (bar == nullptr) return;
    auto* collider = bar->gameObject()->GetComponent<BoxCollider>();
    if (collider == nullptr) return;
    // Each call scales the width the collider has now, so repeated calls compound until the
    // area is wider than a third of the screen.
    if (collider->size.x > Engine::Application::screenWidth() / 3.0) return;
    collider->size.x *= scaleX;
}

void UIScrollView::Start() {
    mStarted = true;
    WireScrollBars();
    // Measures again so that the bars start from the content as it stands now.
    UpdateScrollbars(true);
}

void UIScrollView::OnEnable() {
    // An enable before Start is skipped, because Start does the first wiring.
    if (mStarted) WireScrollBars();
}

void UIScrollView::FadeScrollBar(UIProgressBar* bar, bool show, double dt) {
    if (bar == nullptr) return;
    const float before = bar->alpha();
    // Full fade-in takes 1/8 s and fade-out 1/2 s. The clamp stops at 0 and 1, and a bar already
    // there is not written again.
    const double step = show ? dt * FadeInSpeed : -dt * FadeOutSpeed;
    const float after = static_cast<float>(std::clamp(before + step, 0.0, 1.0));
    if (after != before) bar->SetAlpha(after);
}

void UIScrollView::LateUpdate() {
    const double dt = Engine::Time::unscaledDeltaTime();
    UIProgressBar* horizontal = horizontalScrollBar.get();
    UIProgressBar* vertical = verticalScrollBar.get();
    if (showScrollBars != ShowCondition::Always && (horizontal != nullptr || vertical != nullptr)) {
        bool showVertical = false;
        bool showHorizontal = false;
        // Covers a held view and one still carried by momentum; a view that only a spring moves
        // counts as idle here.
        if (mDragID != kNoDrag || mMomentum.magnitude() > 0.01) {
            showVertical = shouldMoveVertically();
            showHorizontal = shouldMoveHorizontally();
        } else {
            // A bar that moved the view shows for one idle frame more.
            showVertical = shouldMoveVertically() && m_ChangeVerticalBar;
            showHorizontal = shouldMoveHorizontally() && m_ChangeHorizontalBar;
            // Cleared only in an idle frame, so a bar change made during a drag or momentum still
            // counts in the first idle frame after it.
            m_ChangeVerticalBar = false;
            m_ChangeHorizontalBar = false;
        }
        showVertical = showVertical || m_Press_ScrollBar_Vertical;
        showHorizontal = showHorizontal || m_Press_ScrollBar_Horizantal;
        FadeScrollBar(vertical, showVertical, dt);
        FadeScrollBar(horizontal, showHorizontal, dt);
    }
    // While the view is held, momentum neither moves the content nor decays.
    if (mPressed) return;
    if (mMomentum.magnitude() > 0.01) {
        const Engine::Vector3 offset = mMomentum * dt;
        // The decay follows elapsed time, not the number of frames: at a strength of 9, a frame of
        // 1/60 s keeps e^-0.15, about 86 percent. The offset above uses the speed from before the
        // decay.
        mMomentum = mMomentum * std::exp(-dampenStrength * dt);
        MoveRelative(offset);
        UIPanel* p = panel();
        if (restrictWithinPanel && p != nullptr && p->hasClipping()) {
            // If the content has left the region this clears the momentum and, under
            // MomentumAndSpring, hands over to a spring.
            RestrictWithinBounds(false, canMoveHorizontally(), canMoveVertically());
        }
        if (onMomentumMove) onMomentumMove();
        return;
    }
    mMomentum = {};
    const auto* spring = GetComponent<SpringPanel>();
    const bool springRunning = spring != nullptr && spring->enabled();
    // A running spring delays the stop, so onStoppedMoving comes after the content has settled.
    // The flag is cleared first, so the callback runs once and may set the view moving again.
    if (mMoving && !springRunning) {
        mMoving = false;
        if (onStoppedMoving) onStoppedMoving();
    }
}
