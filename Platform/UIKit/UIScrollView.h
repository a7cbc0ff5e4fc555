#pragma once

// A scroll view: content (the widgets below this object) that slides under the clipping panel on
// the same object, by drag, by momentum, by scroll bars or by code.
//
// Moving: MoveRelative(d) adds d to the view's local position and subtracts d from the panel's
// clip offset, so the clip region stays put on screen while the content moves by d; the panel's
// clip-move callback runs, then the scroll bars follow (UpdateScrollbars(false)). Every move of
// the view goes through it: drags, momentum, springs, RestrictWithinBounds.
//
// Bounds: `bounds()` is the box around the active widgets below this object, in this object's
// local space. It is measured once and kept until something marks it for recomputation
// (InvalidateBounds, UpdateScrollbars(true), ResetPosition, a press), since moving the view does
// not change it.
//
// Drag amount: SetDragAmount(x, y) places the content so that x = 0 shows its left edge at the
// region's left edge and x = 1 its right edge at the right one; y = 0 shows the top, y = 1 the
// bottom (soft clip edges count as outside). ResetPosition shows the content from its
// `contentPivot` (top-left by default).
//
// Drag and momentum, driven by the dispatcher or a drag forwarder through Press and Drag:
//   Press(true)        the view is held: momentum stops, a running spring stops, the drag id is
//                      the current touch (-10 means no drag);
//   Drag(delta)        moves the content by delta along the movable axes; the momentum (local
//                      units per second) blends towards the drag's speed;
//   Press(false)       the drag ends; the content is brought back within the region (with a
//                      spring under MomentumAndSpring, at once under None);
//   each late update   while not held, momentum carries the content on and decays by
//                      e^(-dampenStrength * dt); below 0.01 it stops, and once no spring runs
//                      either `onStoppedMoving` runs once.
//
// Scroll bars: a bar under Always stays at alpha 1. Otherwise a bar shows while the view is
// dragged or carried by momentum and the content is larger than the region along its axis,
// for one idle frame after the bar itself moved the view, and while it is held down; shown bars
// fade in at `FadeInSpeed` and hidden ones out at `FadeOutSpeed` alpha per second of unscaled
// time. A bar's change moves the view along its axis (see OnScrollBar_Horizontal).
//
// Recycling list: a list (UIWrapContentBase) on the first child drives the view once
// `Use_WrapContent` is set. The view then measures its content as item size * active items,
// knows its position at the list's start (`WrapContent_InitPos`) and end (`WrapContent_Diff`),
// sets its bars from where it stands between the two, and follows a dragged bar with a spring
// between them.
//
//   view->ResetPosition();                 // after filling a long text

#include <functional>

#include "Platform/Engine/MonoBehaviour.h"
#include "Platform/Engine/Vector3.h"
#include "Platform/UIKit/Bounds.h"
#include "Platform/UIKit/CachedRef.h"
#include "Platform/UIKit/UIWidget.h"

class UICenterOnChild;
class UIPanel;
class UIProgressBar;
class UIWrapContentBase;

class UIScrollView : public Engine::MonoBehaviour {
public:
    enum class Movement { Horizontal = 0, Vertical = 1, Unrestricted = 2, Custom = 3 };
    enum class DragEffect { None, Momentum, MomentumAndSpring };
    enum class ShowCondition { Always = 0, OnlyIfNeeded = 1, WhenDragging = 2 };
    using OnDragNotification = std::function<void()>;

    static constexpr int kNoDrag = -10;
    // Scroll-bar alpha gained and lost per second of unscaled time.
    static constexpr float FadeInSpeed = 8;
    static constexpr float FadeOutSpeed = 2;

    UIScrollView() = default;
    UIScrollView(const UIScrollView&) = default;

    Movement movement = Movement::Horizontal;
    DragEffect dragEffect = DragEffect::MomentumAndSpring;
    bool restrictWithinPanel = true;
    bool disableDragIfFits = false;
    float momentumAmount = 35;
    float dampenStrength = 9;
    Engine::WeakRef<UIProgressBar> horizontalScrollBar;
    Engine::WeakRef<UIProgressBar> verticalScrollBar;
    ShowCondition showScrollBars = ShowCondition::OnlyIfNeeded;
    Engine::Vector2 customMovement{1, 0};
    UIWidget::Pivot contentPivot = UIWidget::Pivot::TopLeft;
    Engine::WeakRef<UICenterOnChild> centerOnChild;

    OnDragNotification onDragStarted;
    OnDragNotification onDragFinished;
    OnDragNotification onMomentumMove;
    OnDragNotification onStoppedMoving;

    // The clipping panel on this object, looked up on first use.
    UIPanel* panel() const;

    virtual Bounds bounds();
    void InvalidateBounds() { mCalculatedBounds = false; }

    bool canMoveHorizontally() const;
    bool canMoveVertically() const;
    // Whether the content is larger than the region along the axis (rounded, halves to even),
    // counting soft clip edges as part of the content.
    virtual bool shouldMoveHorizontally();
    virtual bool shouldMoveVertically();
    // Whether a drag may move the view: always, unless `disableDragIfFits` and nothing is larger
    // than the region along a movable axis.
    virtual bool shouldMove();

    bool isDragging() const { return mPressed && mDragStarted; }
    // The touch holding the view, or kNoDrag.
    int dragID() const { return mDragID; }
    Engine::Vector3 currentMomentum() const { return mMomentum; }
    void SetCurrentMomentum(const Engine::Vector3& value) { mMomentum = value; }
    // Moving means a drag or momentum is under way; its end runs `onStoppedMoving` once.
    bool isMoving() const { return mMoving; }
    void SetMoving(bool value) { mMoving = value; }

    // Brings the content back within the region along both movable axes.
    bool RestrictWithinBounds(bool instant);
    // The same along the given axes: at once when `instant` or without MomentumAndSpring, else
    // with a spring of strength 8. True when the content was out of place.
    bool RestrictWithinBounds(bool instant, bool horizontal, bool vertical);
    // Disables the spring on this object, if any.
    void DisableSpring();

    virtual void UpdateScrollbars(bool recalculateBounds);
    virtual void SetDragAmount(float x, float y, bool updateScrollbars);
    void ResetPosition();
    // The reaction to a scroll bar's change: the view follows the bars' values. A view driven by a
    // recycling list only marks its bounds for recomputation (the list places the view itself).
    void UpdatePosition();
    // Follows both bars' values at once (the view's own bar handlers are the per-axis ones).
    void OnScrollBar();

    virtual void MoveRelative(Engine::Vector3 relative);
    // Moves by a world-space amount.
    void MoveAbsolute(Engine::Vector3 absolute);

    void Press(bool pressed);
    void Drag(Engine::Vector2 delta);

    // A recycling list drives this view.
    bool Use_WrapContent() const { return m_Use_WrapContent; }
    void SetUse_WrapContent(bool value) { m_Use_WrapContent = value; }
    // The list on the first child while `Use_WrapContent` is set; looked up again on each read
    // until one is found.
    UIWrapContentBase* WrapContent();
    // The view's local position at the list's start; captured from the current position on the
    // first read that finds no stored one.
    Engine::Vector3 WrapContent_InitPos();
    // The view's local x (horizontal list) or y (vertical list) at the list's end.
    Engine::Vector2 WrapContent_Diff() const { return m_WrapContent_Diff; }
    // Stores the start and end positions; a zero `forcePos` stands for the current position.
    void Set_WrapContent_InitPos(Engine::Vector3 forcePos, Engine::Vector2 diff);
    // Turns the recycling list on and captures the start position.
    void Init_WrapContentSetting();

    // Moves the view so that its local position along its axis becomes `relative`'s.
    virtual void MoveTarget(Engine::Vector3 relative);

    // The largest alpha of each part of both bars.
    void Set_ScrollBarAlphaRate(float fg, float bg, float thumb);
    // Makes the bars of the axes that need scrolling read as fully shown.
    void ViewScrollBarAlpha();
    // Widens the vertical bar's touch area to `scaleX` times its present width, when that width
    // is at most a third of the screen's; each call scales again from the width the last one left.
    void ResizeSlideCollider(float scaleX);

    // The bars' change handlers: the view follows its bar along that axis.
    void OnScrollBar_Horizontal();
    void OnScrollBar_Vertical();

protected:
    void Start() override;
    void OnEnable() override;
    void LateUpdate() override;

    // Wires the bars to this view and sets their first alpha.
    void WireScrollBars();
    void UpdateScrollbars(UIProgressBar* bar, double contentMin, double contentMax, double viewMin,
                          double viewMax, bool inverted);
    // The move that brings `b` within the region (aligned by the content pivot when smaller).
    Engine::Vector3 CalculateConstrainOffset(const Bounds& b) const;
    void FadeScrollBar(UIProgressBar* bar, bool show, double dt);

    Bounds mBounds;
    bool mCalculatedBounds = false;
    bool mShouldMove = false;
    bool mIgnoreCallbacks = false;
    bool mPressed = false;
    bool mDragStarted = false;
    bool mMoving = false;
    bool mStarted = false;
    int mDragID = kNoDrag;
    Engine::Vector3 mMomentum;

private:
    void Press_ScrollBar_Horizantal(Engine::GameObject* go, bool isPressed);
    void Press_ScrollBar_Vertical(Engine::GameObject* go, bool isPressed);
    bool OnScrollBar_WrapContent();
    bool OnScrollBar_Inner();
    void OnSpringPanelFinished();
    void UpdateScrollbars_WrapContent(UIProgressBar* slider, float amount);
    // Where the view stands between the list's start (0) and end (1) along one axis.
    float WrapContentAmount(double position, double start, double end) const;
    // Content size along one axis, as the should-move tests measure it.
    double ContentSize(bool horizontal);

    mutable CachedRef<UIPanel> mPanel;

    bool m_Use_WrapContent = false;
    CachedRef<UIWrapContentBase> m_WrapContent;
    Engine::Vector3 m_WrapContent_InitPos;
    // Kept apart from the position, so that a start captured at the origin stays captured.
    bool m_WrapContent_InitPosCaptured = false;
    Engine::Vector2 m_WrapContent_Diff;
    bool m_Press_ScrollBar_Horizantal = false;
    bool m_Press_ScrollBar_Vertical = false;
    bool m_ChangeHorizontalBar = false;
    bool m_ChangeVerticalBar = false;

    // The bars whose press lists already hold this view's handler, so that enabling the view
    // again adds none twice.
    CachedRef<UIProgressBar> mPressWiredHorizontal;
    CachedRef<UIProgressBar> mPressWiredVertical;
};
