#pragma once

// A recycling list: shows `maxIndex` + 1 data entries inside a scroll view with a small, fixed set
// of item objects. It sits on the scroll view's first child (the content object) and that
// object's children are the items. As the view scrolls, an item that leaves the clipped area on
// one side moves to the other side and is refilled through `onInitializeItem` with the entry it
// now shows.
//
// Axis and coordinates: the axis follows the view's movement (Horizontal or Vertical). In a
// horizontal list the item showing entry r sits at local x = r * itemSize; in a vertical list at
// local y = (maxIndex - r) * itemSize, so entry 0 is the topmost and entry maxIndex sits at 0.
//
// Set-up, by the game:
//
//   list->onInitializeItem = [](Engine::GameObject* go, int wrapIndex, int realIndex) { ... };
//   list->InitScroll();                 // finds the view, collects the items
//   list->SetMaxIndex(entries.size());  // an entry count, not an index
//   list->StartScroll(false, 0, false);
//
// The fill callback only ever sees 0 <= realIndex <= maxIndex; an item that would show an entry
// outside is deactivated instead, and the callback owns activating an item it fills. Dragging
// switches off (and the list rests at its start) while every entry fits in the panel.
//
// A vertical list can open a gap of `divideHeight` above entry `divideIndex` and show a divider
// object there (SetDivideItem, SetDivideIndex). Every operation that needs the scroll view or its
// panel writes one warning and does nothing when they are missing. Main thread only.

#include <functional>
#include <string_view>
#include <vector>

#include "Platform/Engine/GameObject.h"
#include "Platform/Engine/Vector3.h"
#include "Platform/UIKit/UIWrapContentBase.h"

class UIPanel;
class UIScrollView;

class UIWrapContent : public UIWrapContentBase {
public:
    using OnInitializeItem = std::function<void(Engine::GameObject* go, int wrapIndex, int realIndex)>;

    struct Vector2Int {
        int x = 0;
        int y = 0;
        constexpr bool operator==(const Vector2Int&) const = default;
    };

    UIWrapContent() = default;
    UIWrapContent(const UIWrapContent& other);

    // Set by each wrap pass to (maxIndex >= number of items); nothing in the list reads it.
    bool cullContent = true;
    int minIndex = 0;
    int maxIndex = 0;
    bool hideInactive = false;
    OnInitializeItem onInitializeItem;
    // The view's local x (horizontal) or y (vertical) at the list's end; (0, 0) means not given.
    Vector2Int mDiff_SpringPanel;

    // Finds the view, takes every child of this object (active or not) as the items, keeps the
    // bars' foregrounds hidden and their backgrounds faint, and widens the vertical bar's touch area.
    void InitScroll();
    // Sets the entry count: items beyond it are deactivated, dragging follows whether all fit.
    void SetMaxIndex(int index);
    void SetDivideItem(Engine::Transform* trans) { divideItem = Engine::WeakRef<Engine::Transform>(trans); }
    void SetCalculate_Old(bool value) { old_horizontal_calculate = value; }
    void Set_DiffSpringPanel(int x, int y) { mDiff_SpringPanel = {x, y}; }
    // Opens the divider gap before entry `index`; 0, a negative index or one past the end removes it.
    void SetDivideIndex(int index);
    void HideDivideItem();
    int divideIndex() const { return mDivideIndex; }
    int divideHeight() const { return mDivideHeight; }

    int ActiveChildCount() const override;
    UIScrollView* GetScrollView() const { return mScroll.get(); }
    UIPanel* GetPanel() const { return mPanel.get(); }
    void ResetPosition();

    // Places the view at entry `_startIndex` (0 while the view is disabled) and lays the items out
    // from there; with `_continue` at the start of a list already laid out, refills in place.
    void StartScroll(bool _continue, int _startIndex, bool changeMomentum);
    // Sets the view's drag amount to index / maxIndex along the list's axis.
    void JumpToIndex(int index, bool isUpdateScrollBar);
    // Lays the items out as consecutive entries starting at `index` and refills them.
    void Jump(int index);
    void Momentom(float value);
    void UpdateItemAll(bool enableScroll);
    void UpdateItem(Engine::Transform* item, int index);
    void ResetChildPositionsPublic(float resetPos);

    virtual void SortBasedOnScrollMovement();
    virtual void SortAlphabetically();
    virtual void ResetChildPositions(int startIndex);
    // Moves the items that left the clipped area to its other side and refills them.
    virtual void WrapContent();

    bool isHorizontal() const { return mHorizontal; }
    const std::vector<Engine::WeakRef<Engine::Transform>>& children() const { return mChildren; }

protected:
    void OnEnable() override;

    virtual void OnMove(UIPanel* panel);
    void CacheScrollView();

    Engine::WeakRef<Engine::Transform> mTrans;
    Engine::WeakRef<UIPanel> mPanel;
    Engine::WeakRef<UIScrollView> mScroll;
    bool mHorizontal = false;
    bool mFirstTime = true;
    std::vector<Engine::WeakRef<Engine::Transform>> mChildren;

private:
    // Switches dragging (and the axis's bar) off while every active item plus `plusFactor` fits.
    void JudgeDragEnable(int plusFactor);
    // True when the view and its panel are known; otherwise writes one warning naming `operation`.
    bool RequireView(std::string_view operation) const;
    bool HasCenterOnChild() const;
    // The entry slot of a position along the axis (rounded, halves to even); out of every range
    // for positions no slot can hold.
    int SlotOf(double position) const;
    bool InRange(int slot) const { return slot >= minIndex && slot <= maxIndex; }
    void WrapHorizontal(Engine::Transform* item, int i, double centre, double extents, double span);
    void WrapVertical(Engine::Transform* item, int i, double centre, double extents, double span);
    void SetDivideActive(bool active);

    int mDivideIndex = -1;
    int mDivideHeight = 40;
    bool changeMaxIndex = false;
    bool old_horizontal_calculate = true;
    bool dragEnable_old = false;
    std::vector<Engine::Vector3> mPos;
    Engine::WeakRef<Engine::Transform> divideItem;
};
