/*
 * Recycles a fixed set of items by position: an item's place along the axis determines the entry
 * it shows, and UpdateItem reads the entry back from there. InitScroll collects the items,
 * SetMaxIndex stores the last entry, and StartScroll places the view, lays the items out and hooks
 * OnMove to the panel's clip callback, which runs WrapContent. That pass shifts items by whole
 * spans and refills those it moved. mPos runs parallel to mChildren and holds each item's slot
 * position without the divider gap, so code that reorders or re-lays the items has to rebuild it.
 */
#include "ThirdParty/UIKitExtensions/UIWrapContent.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <string>

#include "Platform/Engine/Debug.h"
#include "Platform/UIKit/UICenterOnChild.h"
#include "Platform/UIKit/UIPanel.h"
#include "Platform/UIKit/UIProgressBar.h"
#include "Platform/UIKit/UIScrollView.h"

namespace {

// Slot numbers beyond this are treated as no slot, so a runaway position never reaches an int.
constexpr double kSlotLimit = 1e9;

Engine::Vector3 Midpoint(const Engine::Vector3& a, const Engine::Vector3& b) { return (a + b) * 0.5; }

}  // namespace

// A copy keeps the scene settings and finds its own view and items again; the fill callback
// belongs to the game code that set it up, so the copy starts without one.
UIWrapContent::UIWrapContent(const UIWrapContent& other)
    : UIWrapContentBase(other),
      cullContent(other.cullContent),
      minIndex(other.minIndex),
      maxIndex(other.maxIndex),
      hideInactive(other.hideInactive),
      mDiff_SpringPanel(other.mDiff_SpringPanel),
      mHorizontal(other.mHorizontal),
      mDivideHeight(other.mDivideHeight),
      old_horizontal_calculate(other.old_horizontal_calculate) {}

bool UIWrapContent::RequireView(std::string_view operation) const {
    if (mScroll && mPanel) return true;
    Engine::Debug::LogWarning("UIWrapContent." + std::string(operation) + ": no scroll view with a panel");
    return false;
}

// A list that centres on its children is exempt from the fit test in JudgeDragEnable and takes its
// own start formulas in StartScroll.
bool UIWrapContent::HasCenterOnChild() const {
    UIScrollView* view = mScroll.get();
    return view != nullptr && (view->centerOnChild || view->GetComponent<UICenterOnChild>() != nullptr);
}

// With itemSize 100, position 149 gives slot 1, while 150 and 250 both give slot 2. INT_MIN marks
// no slot and fails the lower bound test in UpdateItem.
int UIWrapContent::SlotOf(double position) const {
    if (itemSize <= 0) return INT_MIN;
    const double slot = std::nearbyint(position / itemSize);
    // The negated comparison also catches NaN, for which a plain >= test would be false and let it
    // through to the cast.
    if (!(std::fabs(slot) < kSlotLimit)) return INT_MIN;
    return static_cast<int>(slot);
}

// Clears the latch, so the next JudgeDragEnable may switch dragging off again.
void UIWrapContent::OnEnable() { dragEnable_old = false; }

void UIWrapContent::CacheScrollView() {
    mTrans = transform();
    Engine::Transform* parent = transform()->parent();
    mPanel = parent != nullptr ? UIPanel::Find(parent) : nullptr;
    mScroll = mPanel ? mPanel->GetComponent<UIScrollView>() : nullptr;
    UIScrollView* view = mScroll.get();
    if (view == nullptr) return;
    // Any other movement leaves the axis as it was, which for a copied list is the axis of its
    // source.
    if (view->movement == UIScrollView::Movement::Horizontal) {
        mHorizontal = true;
    } else if (view->movement == UIScrollView::Movement::Vertical) {
        mHorizontal = false;
    }
    view->Init_WrapContentSetting();
}

void UIWrapContent::InitScroll() {
    CacheScrollView();
    if (!RequireView("InitScroll")) return;
    // Emptied first, so a repeated call collects the present children afresh instead of listing
    // them twice.
    mChildren.clear();
    for (Engine::Transform* child : transform()->children()) mChildren.emplace_back(child);
    mScroll->Set_ScrollBarAlphaRate(0, 0.3f, 1);
    mScroll->ResizeSlideCollider(1.83f);
}

void UIWrapContent::SetMaxIndex(int index) {
    if (!mScroll) CacheScrollView();
    if (!RequireView("SetMaxIndex")) return;
    // The argument is a count and maxIndex the last entry: 5 stores 4, and a following call with 5
    // compares it with 4 + 1 and finds no change. The comparison has to come before the assignment
    // below. StartScroll reads the flag to decide whether the view's start position must move.
    changeMaxIndex = index != maxIndex + 1;
    if (changeMaxIndex) dragEnable_old = false;
    maxIndex = index - 1;
    // Activation goes by place in mChildren: a count of 3 leaves items 0 to 2 active. It must
    // precede JudgeDragEnable, which multiplies the item size by the number of active items.
    for (size_t i = 0; i < mChildren.size(); ++i) {
        if (Engine::Transform* item = mChildren[i].get())
            item->gameObject()->SetActive(static_cast<int>(i) <= maxIndex);
    }
    JudgeDragEnable(0);
    mScroll->ViewScrollBarAlpha();
}

void UIWrapContent::SetDivideActive(bool active) {
    if (Engine::Transform* divider = divideItem.get()) divider->gameObject()->SetActive(active);
}

void UIWrapContent::SetDivideIndex(int index) {
    mDivideIndex = index;
    // Entry 0 has no entry before it to raise, so it counts as removal. A valid index adds the gap
    // to the length that has to fit. No item moves here; WrapVertical applies the gap when it
    // moves items.
    if (index > 0 && index <= maxIndex) {
        JudgeDragEnable(mDivideHeight);
    } else {
        mDivideIndex = -1;
        SetDivideActive(false);
        JudgeDragEnable(0);
    }
}

// Unlike SetDivideIndex(0), this leaves the dragging state as it is.
void UIWrapContent::HideDivideItem() {
    mDivideIndex = -1;
    SetDivideActive(false);
}

int UIWrapContent::ActiveChildCount() const {
    int count = 0;
    for (const auto& child : mChildren) {
        if (Engine::Transform* item = child.get(); item != nullptr && item->gameObject()->activeSelf())
            ++count;
    }
    return count;
}

void UIWrapContent::ResetPosition() {
    if (!RequireView("ResetPosition")) return;
    mScroll->ResetPosition();
}

void UIWrapContent::JudgeDragEnable(int plusFactor) {
    if (!mScroll) CacheScrollView();
    if (!RequireView("JudgeDragEnable")) return;
    UIScrollView* view = mScroll.get();
    bool enable = true;
    if (!HasCenterOnChild()) {
        const double size = mHorizontal ? mPanel->width() : mPanel->height();
        // An exact fit counts: five active items of 100 in a panel of 500 switch dragging off,
        // while a gap of 40 makes 540 and keeps it on.
        if (size >= plusFactor + static_cast<double>(itemSize) * ActiveChildCount()) {
            // Once a count that does not fit switched dragging on, it stays on until the count changes.
            if (dragEnable_old) return;
            view->ResetPosition();
            enable = false;
        } else {
            dragEnable_old = true;
        }
    }
    // StartScroll reads this enabled state and starts at entry 0 while it is off.
    view->SetEnabled(enable);
    UIProgressBar* bar = mHorizontal ? view->horizontalScrollBar.get() : view->verticalScrollBar.get();
    if (bar != nullptr) bar->gameObject()->SetActive(enable);
}

void UIWrapContent::StartScroll(bool _continue, int _startIndex, bool changeMomentum) {
    if (!RequireView("StartScroll")) return;
    UIScrollView* view = mScroll.get();
    UIPanel* panel = mPanel.get();
    const int s = view->enabled() ? _startIndex : 0;
    const int H = itemSize / 2;
    // In a vertical list R is the local y of the start entry and T that of entry 0. With itemSize
    // 100, maxIndex 9 and start entry 2, R is 700 and T is 900.
    const int R = itemSize * (maxIndex - s);
    const int T = itemSize * maxIndex;
    const int W = static_cast<int>(panel->width() * 0.5);
    const int V = static_cast<int>(panel->height() * 0.5);
    const int Wn = static_cast<int>(panel->width() * -0.5);
    auto activeChildren = [this] {
        int n = 0;
        for (Engine::Transform* child : transform()->children()) {
            if (child->gameObject()->activeSelf()) ++n;
        }
        return n;
    };
    // The comparison is strict, so an exact fit does not count here as it does in JudgeDragEnable.
    // Requiring at least one item sends an empty list to the other formulas.
    auto fits = [&](int n) {
        const double size = mHorizontal ? panel->width() : panel->height();
        return n >= 1 && size > static_cast<double>(itemSize) * n;
    };
    const bool centred = HasCenterOnChild();
    const bool pivotCentre = view->contentPivot == UIWidget::Pivot::Center;
    // The extra unit tolerates a panel slightly too narrow: 499 still counts as wide for five
    // entries of 100.
    const bool wide = panel->width() + 1 >= static_cast<double>(itemSize) * (maxIndex + 1);

    // Phase 1: where the view goes for the start entry.
    int b = 0;
    if (!mHorizontal) {
        // Lines the start entry's upper edge up with the panel's. For height 600, itemSize 100,
        // maxIndex 9 and start 0 this is 300 - 950 = -650: y 950, half an item above entry 0,
        // lands on 300.
        b = V - (R + H);
    } else if (centred) {
        b = R + H - W;
    } else if (pivotCentre && fits(activeChildren())) {
        // Centres the row: three items of 100 sit at 0, 100 and 200, and (1 - 3) * 50 = -100
        // brings the middle one to 0.
        b = (1 - activeChildren()) * H;
    } else if (old_horizontal_calculate || wide) {
        // Puts the start entry's left edge at the panel's: for width 600, itemSize 100 and start 2
        // this is 50 - 200 - 300 = -450, which takes x 150 to -300.
        b = H - itemSize * s + Wn;
    } else {
        b = R + H + Wn;
    }

    // Phase 2: a new entry count moves the view's start position.
    if (changeMaxIndex) {
        // Except in a centred vertical list, d is the phase 1 formula taken at entry 0, because
        // the view's start position does not depend on the requested start entry.
        int d = 0;
        if (!mHorizontal) {
            if (centred) {
                b = V - (T + H);
                d = 0;
            } else {
                d = V - (T + H);
            }
        } else if (centred) {
            d = T + H - W;
        } else if (pivotCentre && fits(activeChildren())) {
            d = (1 - activeChildren()) * H;
        } else if (old_horizontal_calculate) {
            d = Wn + H;
        } else {
            d = panel->width() + 1 < static_cast<double>(itemSize) * (maxIndex + 1) ? Wn + H + T : Wn + H;
        }
        const Engine::Vector3 start = mHorizontal ? Engine::Vector3(d, 0, 0) : Engine::Vector3(0, d, 0);
        view->Set_WrapContent_InitPos(
            start, {static_cast<double>(mDiff_SpringPanel.x), static_cast<double>(mDiff_SpringPanel.y)});
        // Cleared once used, so a later StartScroll with the same count leaves the view's start
        // position alone.
        changeMaxIndex = false;
    }

    // Phase 3: place the view and lay the items out, or refill them in place.
    if (s <= 0 && _continue && !mFirstTime) {
        // The view is not moved on this path: b goes unused and the clip callback set by the
        // earlier layout stays in place.
        UpdateItemAll(true);
    } else {
        if (s > 0) b -= H;
        // With b at -900 and an end x of -700, a horizontal list is held at -700.
        if (maxIndex > static_cast<int>(mChildren.size()) && !(mDiff_SpringPanel == Vector2Int{})) {
            // The end position bounds the start: a horizontal list runs towards smaller x, a
            // vertical one towards larger y, so each is kept from passing its end its own way.
            b = mHorizontal ? std::max(b, mDiff_SpringPanel.x) : std::min(b, mDiff_SpringPanel.y);
        }
        view->MoveTarget(mHorizontal ? Engine::Vector3(b, 0, 0) : Engine::Vector3(0, b, 0));
        if (changeMomentum) {
            // Same directions as Momentom with a value of 0.0005.
            view->SetCurrentMomentum(mHorizontal ? Engine::Vector3(0.0005, 0, 0)
                                                 : Engine::Vector3(0, -0.0005, 0));
            view->SetMoving(true);
        }
        // The panel keeps this callback and may outlive the list, so it captures a weak reference
        // and does nothing once the list is gone.
        Engine::WeakRef<UIWrapContent> self(this);
        panel->onClipMove = [self](UIPanel* moved) {
            if (UIWrapContent* list = self.get()) list->OnMove(moved);
        };
        // Cleared before the closing WrapContent: the layout below fills the items itself, and
        // with the flag still set those inside the area would be filled a second time.
        mFirstTime = false;
        // In a vertical list item 0 lands on the start entry: R = 700 with itemSize 100 gives y
        // 700, 600, 500, which are entries 2, 3 and 4 when maxIndex is 9. A horizontal list
        // ignores the argument and lays out from x = 0; the closing WrapContent then brings the
        // items to the view.
        ResetChildPositionsPublic(static_cast<float>(R));
    }
    view->DisableSpring();
    WrapContent();
}

void UIWrapContent::JumpToIndex(int index, bool isUpdateScrollBar) {
    if (index < 0 || index > maxIndex) return;
    if (!RequireView("JumpToIndex")) return;
    // The separate case for 0 avoids 0 / 0 when the list has a single entry. Index 3 with maxIndex
    // 9 gives about 0.33.
    const float x = index == 0 ? 0.0f : static_cast<float>(index) / static_cast<float>(maxIndex);
    if (mHorizontal) {
        mScroll->SetDragAmount(x, 0, isUpdateScrollBar);
    } else {
        mScroll->SetDragAmount(0, x, isUpdateScrollBar);
    }
}

// Moves the items and not the view. Entries past the end still get a position, and UpdateItem then
// deactivates their items when a callback is set: index 8 with maxIndex 9 and four items leaves
// the last two, at 10 and 11, inactive.
void UIWrapContent::Jump(int index) {
    mPos.clear();
    for (size_t i = 0; i < mChildren.size(); ++i) {
        Engine::Transform* item = mChildren[i].get();
        if (item == nullptr) {
            mPos.emplace_back();  // keeps mPos indexed by item
            continue;
        }
        const int entry = index + static_cast<int>(i);
        const Engine::Vector3 position =
            mHorizontal ? Engine::Vector3(static_cast<double>(entry) * itemSize, 0, 0)
                        : Engine::Vector3(0, static_cast<double>(maxIndex - entry) * itemSize, 0);
        item->SetLocalPosition(position);
        mPos.push_back(position);
        UpdateItem(item, static_cast<int>(i));
    }
}

void UIWrapContent::Momentom(float value) {
    if (!RequireView("Momentom")) return;
    mScroll->SetCurrentMomentum(mHorizontal ? Engine::Vector3(value, 0, 0) : Engine::Vector3(0, -value, 0));
    mScroll->SetMoving(true);
}

void UIWrapContent::UpdateItemAll(bool enableScroll) {
    for (size_t i = 0; i < mChildren.size(); ++i) UpdateItem(mChildren[i].get(), static_cast<int>(i));
    if (enableScroll) WrapContent();
}

// The item must already be in its new place, since the entry comes from its position. In a
// vertical list slots count up from the last entry: y 700 with itemSize 100 is slot 7, which is
// entry 2 when maxIndex is 9. A raised item still rounds to its own slot while the divider gap is
// under half an item: 740 gives 7 as well.
void UIWrapContent::UpdateItem(Engine::Transform* item, int index) {
    // Without a callback the active state stays untouched too, even for an item outside the
    // entries.
    if (item == nullptr || !onInitializeItem) return;
    const Engine::Vector3 local = item->localPosition();
    const int slot = SlotOf(mHorizontal ? local.x : local.y);
    // Both axes hand the callback only entries that exist.
    if (slot < 0 || slot > maxIndex) {
        item->gameObject()->SetActive(false);
        return;
    }
    onInitializeItem(item->gameObject(), index, mHorizontal ? slot : maxIndex - slot);
}

void UIWrapContent::ResetChildPositionsPublic(float resetPos) {
    mPos.clear();
    for (size_t i = 0; i < mChildren.size(); ++i) {
        Engine::Transform* item = mChildren[i].get();
        if (item == nullptr) {
            mPos.emplace_back();  // keeps mPos indexed by item
            continue;
        }
        const double step = static_cast<double>(i) * itemSize;
        const Engine::Vector3 position =
            mHorizontal ? Engine::Vector3(step, 0, 0) : Engine::Vector3(0, resetPos - step, 0);
        item->SetLocalPosition(position);
        mPos.push_back(position);
        UpdateItem(item, static_cast<int>(i));
    }
}

void UIWrapContent::ResetChildPositions(int startIndex) {
    mPos.clear();
    // The items before the start keep their places, so that mPos stays indexed by item.
    const size_t first = std::min(static_cast<size_t>(std::max(startIndex, 0)), mChildren.size());
    for (size_t i = 0; i < first; ++i) {
        Engine::Transform* item = mChildren[i].get();
        mPos.push_back(item != nullptr ? item->localPosition() : Engine::Vector3());
    }
    // The step counts from item 0 and not from the first item laid out: with startIndex 2 and
    // itemSize 100, item 2 goes to x 200 in a horizontal list.
    for (size_t i = first; i < mChildren.size(); ++i) {
        Engine::Transform* item = mChildren[i].get();
        if (item == nullptr) {
            mPos.emplace_back();  // keeps mPos indexed by item
            continue;
        }
        const double step = static_cast<double>(i) * itemSize;
        const Engine::Vector3 position =
            mHorizontal ? Engine::Vector3(step, 0, 0) : Engine::Vector3(0, -step, 0);
        item->SetLocalPosition(position);
        mPos.push_back(position);
        UpdateItem(item, static_cast<int>(i));
    }
}

// Sorting reorders mChildren but not mPos, so the reset at the end is needed to make the two match
// again. Items at equal positions keep their order, and a missing item sorts as if it stood at the
// origin.
void UIWrapContent::SortBasedOnScrollMovement() {
    auto position = [](const Engine::WeakRef<Engine::Transform>& t) {
        return t ? t->localPosition() : Engine::Vector3();
    };
    if (mHorizontal) {
        std::stable_sort(mChildren.begin(), mChildren.end(),
                         [&](const auto& a, const auto& b) { return position(a).x < position(b).x; });
    } else {
        // Top first.
        std::stable_sort(mChildren.begin(), mChildren.end(),
                         [&](const auto& a, const auto& b) { return position(a).y > position(b).y; });
    }
    ResetChildPositions(0);
}

void UIWrapContent::SortAlphabetically() {
    auto name = [](const Engine::WeakRef<Engine::Transform>& t) {
        return t ? t->gameObject()->name() : std::string();
    };
    // Names compare character by character, so "Item10" comes before "Item2". Missing items sort
    // as empty names, ahead of the named ones.
    std::stable_sort(mChildren.begin(), mChildren.end(),
                     [&](const auto& a, const auto& b) { return name(a) < name(b); });
    ResetChildPositions(0);
}

void UIWrapContent::OnMove(UIPanel*) { WrapContent(); }

void UIWrapContent::WrapHorizontal(Engine::Transform* item, int i, double centre, double extents,
                                   double span) {
    Engine::Vector3 position = item->localPosition();
    const double dist = position.x - centre;
    if (dist < -extents || dist > extents) {
        // One pass places an item however far the view jumped: it moves by whole spans, as far as
        // entries exist on that side.
        const double step = dist < -extents ? span : -span;
        // Six items of 100 give extents 300 and span 600. With the centre at 450, an item at 0 is
        // 450 short, moves to 600 and now shows entry 6. As the span is twice the extents, a step
        // towards the centre cannot overshoot to the far side.
        double x = position.x;
        bool moved = false;
        do {
            const double next = x + step;
            // Stops before a slot with no entry. An item that could not move at all keeps its
            // place and is not refilled.
            if (!InRange(SlotOf(next))) break;
            x = next;
            moved = true;
        } while (std::fabs(x - centre) > extents);
        if (moved) {
            position.x = x;
            item->SetLocalPosition(position);
            UpdateItem(item, i);
        }
    } else if (mFirstTime) {
        UpdateItem(item, i);
    }
}

void UIWrapContent::WrapVertical(Engine::Transform* item, int i, double centre, double extents, double span) {
    const double dist = item->localPosition().y - centre;
    if (dist < -extents || dist > extents) {
        const bool below = dist < -extents;
        // The move starts from the stored slot position, because the item's own position may
        // include the divider gap; starting from that would add the gap again at each wrap.
        const Engine::Vector3 p = mPos[i];
        double y = p.y;
        bool moved = false;
        do {
            const double next = y + (below ? span : -span);
            if (!InRange(SlotOf(next))) break;
            y = next;
            moved = true;
        } while (std::fabs(y - centre) > extents);
        if (!moved) return;
        const int u = SlotOf(y);
        // Stores the plain slot position; the gap goes into target alone.
        mPos[i] = {p.x, y, p.z};
        Engine::Vector3 target{p.x, y, p.z};
        if (below) {
            if (mDivideIndex < 0) {
                SetDivideActive(false);
            } else {
                // Entries before the divider sit higher by the gap; the divider shows below the
                // entry right before it.
                if (maxIndex - mDivideIndex < u) target.y = y + mDivideHeight;
                if (u == maxIndex - mDivideIndex + 1) {
                    if (Engine::Transform* divider = divideItem.get()) {
                        divider->gameObject()->SetActive(true);
                        divider->SetLocalPosition({p.x, y - 80, p.z});
                    }
                }
            }
        }
        // Position first, then the refill, which derives the entry from it.
        item->SetLocalPosition(target);
        UpdateItem(item, i);
    } else if (mFirstTime) {
        UpdateItem(item, i);
    }
}

void UIWrapContent::WrapContent() {
    if (!RequireView("WrapContent")) return;
    // Without a positive size there are no slots and no span to move by.
    if (itemSize <= 0) return;
    const int k = static_cast<int>(mChildren.size());
    // Half the length of all items together: an item further than this from the centre belongs on
    // the other side.
    const double extents = static_cast<double>(k) * itemSize * 0.5;
    const double span = extents * 2;
    const auto corners = mPanel->worldCorners();
    Engine::Transform* own = transform();
    // Corners 0 and 2 are diagonal, so their midpoint is the panel's centre. Converting them into
    // this object's local space makes it comparable with the items' local positions.
    const Engine::Vector3 centre =
        Midpoint(own->InverseTransformPoint(corners[0]), own->InverseTransformPoint(corners[2]));
    cullContent = maxIndex >= k;
    if (mHorizontal) {
        for (int i = 0; i < k; ++i) {
            if (Engine::Transform* item = mChildren[i].get())
                WrapHorizontal(item, i, centre.x, extents, span);
        }
    } else {
        // WrapVertical indexes mPos by item, so a pass that runs before any layout first fills the
        // missing places from where the items stand. Horizontal wrapping does not read mPos.
        for (int i = static_cast<int>(mPos.size()); i < k; ++i) {
            Engine::Transform* item = mChildren[i].get();
            mPos.push_back(item != nullptr ? item->localPosition() : Engine::Vector3());
        }
        for (int i = 0; i < k; ++i) {
            if (Engine::Transform* item = mChildren[i].get()) WrapVertical(item, i, centre.y, extents, span);
        }
    }
    // Items may have moved, so bounds the view worked out earlier may no longer match the content.
    mScroll->InvalidateBounds();
}
