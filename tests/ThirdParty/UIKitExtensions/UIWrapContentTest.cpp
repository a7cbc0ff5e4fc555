/*
 * Tests a scrolling list that shows many entries with a few recycled items: as the view moves, an
 * item that leaves on one side wraps to the other and is filled again through a callback. The
 * fixture builds view, panel, bar and list, and its callback records which entry each item shows.
 * A test then sets the entry count, starts the scroll and moves the view, in that order, and
 * compares item positions and recorded entries with the slots computed from the entry index.
 * Vertical lists count down from the top, horizontal ones from the left.
 */
#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "Platform/Engine/GameObject.h"
#include "Platform/UIKit/BoxCollider.h"
#include "Platform/UIKit/UICenterOnChild.h"
#include "Platform/UIKit/UIPanel.h"
#include "Platform/UIKit/UIScrollBar.h"
#include "Platform/UIKit/UIScrollView.h"
#include "Platform/UIKit/UISprite.h"
#include "ThirdParty/UIKitExtensions/UIWrapContent.h"
#include "tests/Platform/UIKit/UIKitTestBase.h"

namespace {

using Engine::Vector3;
using UIKitTesting::UIKitTestBase;

// Records the drag amounts asked of it, so that a jump can be checked without laying content out.
class RecordingScrollView : public UIScrollView {
public:
    struct Call {
        float x, y;
        bool updateScrollbars;
    };
    // The call is recorded and then forwarded, so the view still scrolls as the plain class would.
    void SetDragAmount(float x, float y, bool updateScrollbars) override {
        calls.push_back({x, y, updateScrollbars});
        UIScrollView::SetDragAmount(x, y, updateScrollbars);
    }
    std::vector<Call> calls;
};

// The defaults give a vertical list of eight items in a view 600 high. Items turn out 100 long, so
// six fill the view and two are left over for recycling.
struct ListShape {
    bool horizontal = false;
    int items = 8;
    double panelWidth = 300;
    double panelHeight = 600;
    bool recording = false;
};

// A view with its clipping panel, a vertical scroll bar, and a recycling list on its first
// child whose items are plain objects. The fill callback records what each item shows and
// activates it, as a game's callback does.
class UIWrapContentTest : public UIKitTestBase {
protected:
    // Sets the panel, the movement, the bar and the child items before InitScroll, which looks
    // them up. It appends to items and leaves the recorded fills alone, so a test that builds more
    // than once must clear those containers first, or items of the earlier list would be checked
    // against the new one.
    void Build(const ListShape& shape) {
        auto* go = Engine::GameObject::Create("View");
        panel = go->AddComponent<UIPanel>();
        panel->SetClipping(UIPanel::Clipping::SoftClip);
        panel->SetClipSoftness({0, 0});
        panel->SetRect(0, 0, shape.panelWidth, shape.panelHeight);
        view = shape.recording ? go->AddComponent<RecordingScrollView>() : go->AddComponent<UIScrollView>();
        view->movement =
            shape.horizontal ? UIScrollView::Movement::Horizontal : UIScrollView::Movement::Vertical;
        bar = Engine::GameObject::Create("Bar")->AddComponent<UIScrollBar>();
        if (shape.horizontal) {
            view->horizontalScrollBar = bar;
        } else {
            view->verticalScrollBar = bar;
        }
        auto* listObject = Engine::GameObject::Create("List", go);
        for (int i = 0; i < shape.items; ++i)
            items.push_back(Engine::GameObject::Create("Item" + std::to_string(i), listObject));
        list = listObject->AddComponent<UIWrapContent>();
        list->onInitializeItem = [this](Engine::GameObject* item, int wrapIndex, int realIndex) {
            fills.push_back({item, wrapIndex, realIndex});
            // maxIndex is the index of the last entry, not the count: SetMaxIndex(20) leaves 19
            // there and SetMaxIndex(0) leaves -1. Bad indexes are counted here and the tests check
            // the count at their end.
            if (realIndex < 0 || realIndex > list->maxIndex) ++outOfRange;
            shown[item] = realIndex;
            item->SetActive(true);
        };
        list->InitScroll();
    }

    double Along(Engine::GameObject* item) const {
        const Vector3 p = item->transform()->localPosition();
        return list->isHorizontal() ? p.x : p.y;
    }
    double ViewAlong() const {
        const Vector3 p = view->transform()->localPosition();
        return list->isHorizontal() ? p.x : p.y;
    }
    // Where entry r sits along the axis.
    double SlotOf(int r) const {
        // The vertical axis points up while entries run down, so the index is mirrored. With
        // maxIndex 9 and items of 100, entry 0 sits at 900 and entry 9 at 0; in a horizontal list
        // entry 3 sits at 300.
        return list->isHorizontal() ? r * list->itemSize : (list->maxIndex - r) * list->itemSize;
    }

    // Every entry that overlaps the clipped area is shown by exactly one active item placed at its
    // slot, and no two active items show one entry.
    void ExpectVisibleEntriesFilled(const std::string& where) {
        SCOPED_TRACE(where);
        const auto corners = panel->worldCorners();
        // The clip corners are brought into the list's own space, where item positions and slots
        // are measured. Corner 0 supplies the low end on both axes and corner 2 the high end.
        const Vector3 low = list->transform()->InverseTransformPoint(corners[0]);
        const Vector3 high = list->transform()->InverseTransformPoint(corners[2]);
        const double from = list->isHorizontal() ? low.x : low.y;
        const double to = list->isHorizontal() ? high.x : high.y;
        std::map<int, int> showing;
        for (Engine::GameObject* item : items) {
            if (!item->activeSelf()) continue;
            // Checked before the lookup below, because operator[] would insert a missing item with
            // entry 0 and the item would then pass as showing the first entry. A failing ASSERT
            // leaves this helper but not the test that called it.
            ASSERT_TRUE(shown.count(item)) << item->name() << " is active but was never filled";
            const int r = shown[item];
            ASSERT_GE(r, 0);
            ASSERT_LE(r, list->maxIndex);
            EXPECT_DOUBLE_EQ(Along(item), SlotOf(r)) << item->name();
            ++showing[r];
        }
        for (const auto& [entry, count] : showing) EXPECT_EQ(count, 1) << "entry " << entry;
        const double half = list->itemSize / 2.0;
        for (int r = 0; r <= list->maxIndex; ++r) {
            const double slot = SlotOf(r);
            // An entry that merely touches the clip edge does not count as visible. With 20
            // entries and a vertical view at -1650 the clip spans 1350 to 1950: entry 5 covers
            // 1350 to 1450 and must be shown, entry 6 ends at 1350 and is skipped.
            if (slot + half <= from || slot - half >= to) continue;
            EXPECT_EQ(showing.count(r), 1u) << "visible entry " << r << " is not shown";
        }
    }

    struct Fill {
        Engine::GameObject* go;
        int wrapIndex;
        int realIndex;
    };

    UIPanel* panel = nullptr;
    UIScrollView* view = nullptr;
    UIScrollBar* bar = nullptr;
    UIWrapContent* list = nullptr;
    std::vector<Engine::GameObject*> items;
    std::vector<Fill> fills;
    // Keeps the last entry given to an item even after the item is deactivated, so a reader who
    // wants what is on screen must also check activeSelf.
    std::map<Engine::GameObject*, int> shown;
    int outOfRange = 0;
};

TEST_F(UIWrapContentTest, InitScrollFindsTheViewTakesEveryChildAndSetsTheBarsUp) {
    ListShape shape;
    Build(shape);
    EXPECT_EQ(list->GetScrollView(), view);
    EXPECT_EQ(list->GetPanel(), panel);
    EXPECT_FALSE(list->isHorizontal());
    EXPECT_TRUE(view->Use_WrapContent());
    EXPECT_EQ(view->WrapContent(), list);
    EXPECT_EQ(list->children().size(), 8u);

    // Foreground hidden, background faint, thumb full; the bar's touch area 1.83 times as wide.
    auto* foreground = Engine::GameObject::Create("Fg", bar->gameObject())->AddComponent<UISprite>();
    auto* background = Engine::GameObject::Create("Bg", bar->gameObject())->AddComponent<UISprite>();
    auto* thumb = Engine::GameObject::Create("Thumb", bar->gameObject())->AddComponent<UISprite>();
    bar->foregroundWidget = foreground;
    bar->backgroundWidget = background;
    bar->thumb = thumb->transform();
    auto* collider = bar->gameObject()->AddComponent<BoxCollider>();
    collider->size = {40, 600, 0};
    // The bar got its widgets and collider after Build had run InitScroll, so a second call is
    // needed to set them up. It widens the collider from 40 to 40 * 1.83 = 73.2, and it must not
    // collect the children twice, which the last check confirms.
    list->InitScroll();
    bar->SetAlpha(1);
    EXPECT_FLOAT_EQ(foreground->alpha(), 0);
    EXPECT_FLOAT_EQ(background->alpha(), 0.3f);
    EXPECT_FLOAT_EQ(thumb->alpha(), 1);
    EXPECT_NEAR(collider->size.x, 73.2, 1e-4);
    EXPECT_EQ(list->children().size(), 8u);
}

TEST_F(UIWrapContentTest, DraggingSwitchedOnStaysOnUntilTheCountChangesOrTheListIsEnabledAgain) {
    Build({.items = 8, .panelWidth = 300, .panelHeight = 600});
    list->SetMaxIndex(7);  // 700 in 600
    ASSERT_TRUE(view->enabled());
    // The count of 7 had seven items active; switching two off leaves five, which is the 500 that
    // would fit.
    items[5]->SetActive(false);
    items[6]->SetActive(false);
    list->SetDivideIndex(0);  // checks again: 500 would fit, but dragging stays on
    EXPECT_TRUE(view->enabled());
    EXPECT_TRUE(bar->gameObject()->activeSelf());

    list->SetEnabled(false);
    list->SetEnabled(true);
    // Disabling and enabling has cleared the sticky switch, so the same check now finds 500 in 600
    // and turns dragging and the bar off.
    list->SetDivideIndex(0);
    EXPECT_FALSE(view->enabled());
    EXPECT_FALSE(bar->gameObject()->activeSelf());
}

TEST_F(UIWrapContentTest, AVerticalListStartsWithEntryZeroAtTheTop) {
    // Ten entries in ten items, 800 high: b = 400 - 950.
    Build({.items = 10, .panelHeight = 800});
    list->SetMaxIndex(10);
    EXPECT_TRUE(view->enabled());
    list->StartScroll(false, 0, false);

    // Entry 0 is centred at 900 and its upper edge is at 950. The clip reaches 400 above the
    // centre, so a view at 400 - 950 = -550 brings that edge level with the top of the clip.
    EXPECT_EQ(view->transform()->localPosition(), Vector3(0, -550, 0));
    for (int i = 0; i < 10; ++i) {
        EXPECT_EQ(items[i]->transform()->localPosition(), Vector3(0, 900 - 100 * i, 0)) << i;
        EXPECT_EQ(shown[items[i]], i) << i;
        EXPECT_TRUE(items[i]->activeSelf());
    }
    EXPECT_EQ(view->WrapContent_InitPos(), Vector3(0, -550, 0));
    EXPECT_EQ(outOfRange, 0);
}

TEST_F(UIWrapContentTest, AVerticalListStartsAtAGivenEntry) {
    Build({.items = 10, .panelHeight = 800});
    list->SetMaxIndex(10);
    list->StartScroll(false, 3, false);

    // R = 600, b = 400 - 650 - 50.
    EXPECT_EQ(view->transform()->localPosition(), Vector3(0, -300, 0));
    for (int i = 0; i < 7; ++i) {
        EXPECT_EQ(items[i]->transform()->localPosition(), Vector3(0, 600 - 100 * i, 0)) << i;
        EXPECT_EQ(shown[items[i]], 3 + i) << i;
    }
    // Items past the last entry are not filled with an entry that does not exist; the one that
    // lay far below the view wraps to the top and shows entry 2.
    EXPECT_FALSE(items[7]->activeSelf());
    EXPECT_FALSE(items[8]->activeSelf());
    // Laid out in sequence this item would lie at 600 - 900 = -300. Moved up by the length of all
    // ten items it comes to 700, the slot of entry 2. Items 7 and 8 stay at -100 and -200, below
    // the last entry's slot at 0, and so are switched off.
    EXPECT_EQ(items[9]->transform()->localPosition(), Vector3(0, 700, 0));
    EXPECT_EQ(shown[items[9]], 2);
    EXPECT_EQ(outOfRange, 0);
    ExpectVisibleEntriesFilled("start at 3");
}

TEST_F(UIWrapContentTest, AHorizontalListStartsWithEntryZeroAtTheLeft) {
    Build({.horizontal = true, .items = 8, .panelWidth = 600, .panelHeight = 300});
    EXPECT_TRUE(list->isHorizontal());
    list->SetMaxIndex(20);
    list->StartScroll(false, 0, false);

    // Half the panel width is 300, and entry 0 reaches 50 to the left of its slot at 0: -300 + 50
    // = -250 puts its left edge on the left edge of the clip.
    EXPECT_EQ(view->transform()->localPosition(), Vector3(-250, 0, 0));
    for (int i = 0; i < 8; ++i) {
        EXPECT_EQ(items[i]->transform()->localPosition(), Vector3(100 * i, 0, 0)) << i;
        EXPECT_EQ(shown[items[i]], i) << i;
    }
    EXPECT_EQ(view->WrapContent_InitPos(), Vector3(-250, 0, 0));
    ExpectVisibleEntriesFilled("start");
}

TEST_F(UIWrapContentTest, ASweepThroughTheWholeListFillsEveryVisibleEntryBothWaysOnBothAxes) {
    struct Case {
        bool horizontal;
        double start;  // view position at entry 0
        double end;    // view position with the last entry at the far edge
    };
    const std::vector<Case> cases = {{false, -1650, -250}, {true, -250, -1650}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.horizontal ? "horizontal" : "vertical");
        // Build appends its items, so those of the previous axis have to go before the next list
        // is built.
        items.clear();
        fills.clear();
        shown.clear();
        outOfRange = 0;
        if (c.horizontal) {
            Build({.horizontal = true, .items = 8, .panelWidth = 600, .panelHeight = 300});
        } else {
            Build({.items = 8, .panelWidth = 300, .panelHeight = 600});
        }
        list->SetMaxIndex(20);
        list->StartScroll(false, 0, false);
        ASSERT_DOUBLE_EQ(ViewAlong(), c.start);
        ExpectVisibleEntriesFilled("start");

        // Steps of 37, smaller than one item and out of step with it, to the end and back.
        const double direction = c.end > c.start ? 1 : -1;
        std::set<int> seen;
        for (int pass = 0; pass < 2; ++pass) {
            const double to = pass == 0 ? c.end : c.start;
            const double sign = pass == 0 ? direction : -direction;
            // Multiplying by the sign lets one loop serve both directions: the product is the
            // distance still to go, whichever way the view moves.
            while ((to - ViewAlong()) * sign > 0) {
                // The last step is cut short so that the view lands exactly on the end. The way is
                // 1400 long: 37 steps of 37 make 1369, and the 38th is 31.
                const double step = std::min(37.0, std::fabs(to - ViewAlong())) * sign;
                view->MoveRelative(c.horizontal ? Vector3(step, 0, 0) : Vector3(0, step, 0));
                ExpectVisibleEntriesFilled("at " + std::to_string(ViewAlong()));
                for (const auto& [item, entry] : shown) seen.insert(entry);
                // Stops at the first bad position. The helper's assertions end just the helper, so
                // without this check the sweep would go on and repeat the failure at later
                // positions.
                if (HasFailure()) return;
            }
        }
        // Twenty distinct entries with 0 the smallest and 19 the largest leave no gap, so each
        // entry was shown at some point.
        EXPECT_EQ(seen.size(), 20u);
        EXPECT_EQ(*seen.begin(), 0);
        EXPECT_EQ(*seen.rbegin(), 19);
        EXPECT_EQ(outOfRange, 0);
    }
}

TEST_F(UIWrapContentTest, AHorizontalListSentToItsEndStopsAtTheEndPosition) {
    // The end position keeps the start from running past the end, along each list's own direction:
    // a horizontal list towards smaller x, a vertical one towards larger y.
    struct Case {
        bool horizontal;
        int diff;
        double expected;
    };
    const std::vector<Case> cases = {
        {true, -1650, -1650},  // unclamped it would stand at 50 - 1900 - 300 - 50 = -2200
        {false, -250, -250},   // unclamped 300 - 50 - 50 = 200
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.horizontal ? "horizontal" : "vertical");
        items.clear();
        shown.clear();
        if (c.horizontal) {
            Build({.horizontal = true, .items = 8, .panelWidth = 600, .panelHeight = 300});
            // The end position has to be set before StartScroll, which clamps against it. Here
            // entry 19 reaches to 1950 and the clip to 300, so the end is 300 - 1950 = -1650; in
            // the vertical list entry 19 reaches down to -50 and the clip to -300, which gives
            // -250.
            list->Set_DiffSpringPanel(c.diff, 0);
        } else {
            Build({.items = 8, .panelWidth = 300, .panelHeight = 600});
            list->Set_DiffSpringPanel(0, c.diff);
        }
        list->SetMaxIndex(20);
        list->StartScroll(false, 19, false);
        EXPECT_DOUBLE_EQ(ViewAlong(), c.expected);
        ExpectVisibleEntriesFilled("end");
        // The last entry rests at the far edge of the clipped area.
        Engine::GameObject* last = nullptr;
        for (auto& [item, entry] : shown)
            if (entry == 19 && item->activeSelf()) last = item;
        ASSERT_NE(last, nullptr);
        const auto corners = panel->worldCorners();
        // The far edge is the right one for a horizontal list and the bottom one for a vertical
        // list. Half an item, 50, leads from the entry's centre to its outer edge.
        const Vector3 edge = list->transform()->InverseTransformPoint(c.horizontal ? corners[2] : corners[0]);
        EXPECT_DOUBLE_EQ(c.horizontal ? Along(last) + 50 : Along(last) - 50, c.horizontal ? edge.x : edge.y);
    }
}

TEST_F(UIWrapContentTest, TheDividerOpensAGapAboveItsEntryWhenItemsComeBackFromBelow) {
    Build({.items = 8, .panelWidth = 300, .panelHeight = 600});
    // Created once Build has run, so its InitScroll did not see the divider among the list's
    // children.
    auto* divider = Engine::GameObject::Create("Divider", list->gameObject());
    divider->SetActive(false);
    list->SetDivideItem(divider->transform());
    list->SetMaxIndex(20);
    list->SetDivideIndex(4);
    EXPECT_EQ(list->divideIndex(), 4);
    list->StartScroll(false, 0, false);

    // Down far enough that entries 0 to 5 leave at the top, then back up to the start.
    for (int i = 0; i < 30; ++i) view->MoveRelative({0, 25, 0});
    // Thirty steps of 25 take the view 750 up to -900 and back again, with no rounding, so the
    // exact comparison below holds. The gap is applied as items are placed again on the way back.
    for (int i = 0; i < 30; ++i) view->MoveRelative({0, -25, 0});
    ASSERT_DOUBLE_EQ(ViewAlong(), -1650);

    std::map<int, Engine::GameObject*> byEntry;
    for (auto& [item, entry] : shown)
        if (item->activeSelf()) byEntry[entry] = item;
    // These checks guard the lookups below: operator[] on a missing entry would insert a null
    // item, and Along would dereference it.
    ASSERT_TRUE(byEntry.count(3));
    ASSERT_TRUE(byEntry.count(4));
    // Entry 3 has its slot at (19 - 3) * 100 = 1600 and stands 40 higher. The divider is measured
    // from the unraised slot: 1600 - 80 = 1520.
    EXPECT_DOUBLE_EQ(Along(byEntry[3]), 1600 + 40);  // its slot, raised by the gap
    EXPECT_DOUBLE_EQ(Along(byEntry[4]), 1500);       // entries from the divider on keep their slots
    EXPECT_TRUE(divider->activeSelf());
    EXPECT_EQ(divider->transform()->localPosition(), Vector3(0, 1600 - 80, 0));
    EXPECT_EQ(outOfRange, 0);
}

TEST_F(UIWrapContentTest, SetDivideIndexRemovesTheDividerForNoneOrAnIndexPastTheEnd) {
    Build({.items = 8});
    auto* divider = Engine::GameObject::Create("Divider");
    list->SetDivideItem(divider->transform());
    list->SetMaxIndex(10);
    struct Case {
        int index;
        int expected;
    };
    // Valid indexes run from 1 to the last entry, here 9. Index 0 has no entry above it to part
    // from and so means none, 10 equals the count and is past the end, and each refused index
    // reads back as -1.
    const std::vector<Case> cases = {{4, 4}, {0, -1}, {9, 9}, {10, -1}, {-3, -1}};
    for (const Case& c : cases) {
        // Switched on before each case, so that an inactive divider afterwards is the doing of
        // SetDivideIndex.
        divider->SetActive(true);
        list->SetDivideIndex(c.index);
        EXPECT_EQ(list->divideIndex(), c.expected) << c.index;
        EXPECT_EQ(divider->activeSelf(), c.expected >= 0) << c.index;
    }
    list->SetDivideIndex(4);
    list->HideDivideItem();
    EXPECT_EQ(list->divideIndex(), -1);
    EXPECT_FALSE(divider->activeSelf());
}

TEST_F(UIWrapContentTest, DraggingSwitchesOffWhileEveryEntryFits) {
    Build({.items = 8, .panelWidth = 300, .panelHeight = 600});
    struct Case {
        int count;
        int divideIndex;  // 0 for none
        bool enabled;
    };
    // The cases run in order on one list, and the order matters: the 3 after 20 shows that
    // dragging switched on for a long list goes off again for a short one. In the last case six
    // items and the gap need 640, more than the 600 available.
    const std::vector<Case> cases = {
        {3, 0, false}, {6, 0, false},                 // 600 >= 600
        {7, 0, true},  {20, 0, true}, {3, 0, false},  // a new count clears the sticky switch
        {6, 4, true},                                 // the divider's 40 no longer fits
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.count << " / " << c.divideIndex);
        list->SetMaxIndex(c.count);
        if (c.divideIndex > 0) list->SetDivideIndex(c.divideIndex);
        EXPECT_EQ(view->enabled(), c.enabled);
        EXPECT_EQ(bar->gameObject()->activeSelf(), c.enabled);
        // With more entries than items the number of active items stops at the eight that exist.
        EXPECT_EQ(list->ActiveChildCount(), std::min(c.count, 8));
    }
}

TEST_F(UIWrapContentTest, AnEmptyListDeactivatesEveryItemAndRestsTheView) {
    Build({.items = 8});
    // The list is filled first, so that there are active items for the empty count to switch off.
    list->SetMaxIndex(20);
    list->StartScroll(false, 0, false);
    list->SetMaxIndex(0);
    EXPECT_EQ(list->maxIndex, -1);
    for (Engine::GameObject* item : items) EXPECT_FALSE(item->activeSelf()) << item->name();
    EXPECT_FALSE(view->enabled());
    EXPECT_FALSE(bar->gameObject()->activeSelf());
    EXPECT_EQ(list->ActiveChildCount(), 0);

    // A centre-on-child view always drags.
    view->gameObject()->AddComponent<UICenterOnChild>();
    // Two entries need 200 of 600 and would normally switch dragging off; the component added
    // above keeps it on.
    list->SetMaxIndex(2);
    EXPECT_TRUE(view->enabled());
}

TEST_F(UIWrapContentTest, TheSameCountTwiceKeepsTheStoredStartPosition) {
    Build({.items = 8});
    list->SetMaxIndex(20);
    list->StartScroll(false, 0, false);
    EXPECT_EQ(view->WrapContent_InitPos(), Vector3(0, -1650, 0));
    // A value the list would not compute itself, so that reading it back proves that it was kept.
    // The computed start for 20 entries is -1650.
    view->Set_WrapContent_InitPos({0, -1000, 0}, {0, -250});

    list->SetMaxIndex(20);
    list->StartScroll(false, 0, false);
    EXPECT_EQ(view->WrapContent_InitPos(), Vector3(0, -1000, 0));

    // A different count discards the stored position. The top edge of entry 0 is now at 1400 + 50
    // = 1450 and the clip reaches 300.
    list->SetMaxIndex(15);
    list->StartScroll(false, 0, false);
    EXPECT_EQ(view->WrapContent_InitPos(), Vector3(0, 300 - 1450, 0));
}

TEST_F(UIWrapContentTest, ContinuingAtTheStartRefillsInPlace) {
    Build({.items = 8});
    list->SetMaxIndex(20);
    list->StartScroll(false, 0, false);
    view->MoveRelative({0, 130, 0});
    const Vector3 before = view->transform()->localPosition();
    // Emptied so that the count below covers the refill alone: one fill for each of the eight
    // items, with the view still at -1520.
    fills.clear();

    list->StartScroll(true, 0, false);

    EXPECT_EQ(view->transform()->localPosition(), before);
    EXPECT_EQ(fills.size(), 8u);
    ExpectVisibleEntriesFilled("refilled");
}

TEST_F(UIWrapContentTest, JumpToIndexSetsTheDragAmountAlongTheListsAxis) {
    struct Case {
        bool horizontal;
        int count;
        int index;
        // Empty means that the index is refused and no drag amount may be set. Otherwise the
        // amount is index / (count - 1) along the list's axis and 0 on the other, so the last
        // entry gives 1.
        std::optional<std::pair<float, float>> amount;
    };
    const std::vector<Case> cases = {
        {false, 10, 9, std::pair{0.0f, 1.0f}},
        {false, 10, 0, std::pair{0.0f, 0.0f}},
        {false, 10, 3, std::pair{0.0f, 3.0f / 9}},
        {true, 10, 9, std::pair{1.0f, 0.0f}},
        {true, 10, 6, std::pair{6.0f / 9, 0.0f}},
        {false, 1, 0, std::pair{0.0f, 0.0f}},  // no division by 0
        {false, 10, -1, std::nullopt},
        {false, 10, 10, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.horizontal << " " << c.count << " " << c.index);
        items.clear();
        shown.clear();
        Build({.horizontal = c.horizontal,
               .items = 8,
               .panelWidth = 300,
               .panelHeight = 300,
               .recording = true});
        list->SetMaxIndex(c.count);
        auto* recording = static_cast<RecordingScrollView*>(view);
        // Whatever building the list and setting the count asked of the view is dropped, so that
        // what remains comes from the jump.
        recording->calls.clear();
        list->JumpToIndex(c.index, true);
        if (!c.amount) {
            EXPECT_TRUE(recording->calls.empty());
            continue;
        }
        ASSERT_EQ(recording->calls.size(), 1u);
        EXPECT_FLOAT_EQ(recording->calls[0].x, c.amount->first);
        EXPECT_FLOAT_EQ(recording->calls[0].y, c.amount->second);
        EXPECT_TRUE(recording->calls[0].updateScrollbars);
    }
}

TEST_F(UIWrapContentTest, JumpLaysTheItemsOutAsConsecutiveEntries) {
    Build({.items = 8});
    list->SetMaxIndex(20);
    list->StartScroll(false, 0, false);
    // Item i takes entry 10 + i whatever it showed before. From 15 on there are five entries left,
    // 15 to 19, so items 0 to 4 are filled and item 5 has none.
    list->Jump(10);
    for (int i = 0; i < 8; ++i) {
        EXPECT_EQ(shown[items[i]], 10 + i) << i;
        EXPECT_DOUBLE_EQ(Along(items[i]), SlotOf(10 + i)) << i;
    }
    // Past the end, the items without an entry are deactivated.
    list->Jump(15);
    EXPECT_EQ(shown[items[4]], 19);
    EXPECT_FALSE(items[5]->activeSelf());
    EXPECT_EQ(outOfRange, 0);
}

TEST_F(UIWrapContentTest, ItemsOutsideTheEntriesAreDeactivatedOnBothAxes) {
    for (bool horizontal : {false, true}) {
        SCOPED_TRACE(horizontal);
        items.clear();
        shown.clear();
        fills.clear();
        Build({.horizontal = horizontal, .items = 8});
        list->SetMaxIndex(5);
        // Five entries occupy the slots 0 to 400 on either axis, so -100 and 500 are the nearest
        // positions outside. The huge values divide to indexes no 32-bit int can hold, and NaN
        // fails ordinary comparisons, so the range has to be checked before a conversion to int.
        const std::vector<double> outside = {-100, 500, 1e12, -1e12, std::nan("")};
        for (double at : outside) {
            // Active again before each position, so that the deactivation is this call's and not
            // left over from the last one.
            items[0]->SetActive(true);
            items[0]->transform()->SetLocalPosition(horizontal ? Vector3(at, 0, 0) : Vector3(0, at, 0));
            list->UpdateItem(items[0]->transform(), 0);
            EXPECT_FALSE(items[0]->activeSelf()) << at;
        }
        // Nothing has been filled since before Build, so setting the count does not call the
        // callback either.
        EXPECT_TRUE(fills.empty());
    }
}

TEST_F(UIWrapContentTest, SortingReordersTheItemsAndLaysThemOutAgain) {
    Build({.items = 4});
    list->SetMaxIndex(10);
    // Vertical: top first.
    const std::vector<double> ys = {-100, 300, 0, 200};
    for (int i = 0; i < 4; ++i) items[i]->transform()->SetLocalPosition({0, ys[i], 0});
    list->SortBasedOnScrollMovement();
    // From high to low the heights are 300, 200, 0 and -100, which belong to items 1, 3, 2 and 0.
    // The new layout starts at 0 and goes down by 100 for each item.
    const std::vector<Engine::GameObject*> byHeight = {items[1], items[3], items[2], items[0]};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(list->children()[i].get(), byHeight[i]->transform()) << i;
        EXPECT_EQ(byHeight[i]->transform()->localPosition(), Vector3(0, -100.0 * i, 0));
    }
    items[0]->SetActive(true);
    list->SortAlphabetically();
    for (int i = 0; i < 4; ++i) EXPECT_EQ(list->children()[i].get(), items[i]->transform()) << i;
}

TEST_F(UIWrapContentTest, MomentumIsSetAlongTheListsAxis) {
    Build({.items = 8});
    list->SetMaxIndex(20);
    list->Momentom(120);
    // In a vertical list the amount is turned round, so 120 becomes -120 along y.
    EXPECT_EQ(view->currentMomentum(), Vector3(0, -120, 0));
    EXPECT_TRUE(view->isMoving());
    view->SetCurrentMomentum({});
}

TEST_F(UIWrapContentTest, AListWithoutAScrollViewWarnsOnceAndDoesNothing) {
    auto* listObject = Engine::GameObject::Create("Lonely");
    auto* item = Engine::GameObject::Create("Item", listObject);
    auto* lonely = listObject->AddComponent<UIWrapContent>();
    int filled = 0;
    lonely->onInitializeItem = [&](Engine::GameObject*, int, int) { ++filled; };

    struct Case {
        const char* operation;
        std::function<void()> call;
    };
    const std::vector<Case> cases = {
        {"InitScroll", [&] { lonely->InitScroll(); }},
        {"SetMaxIndex", [&] { lonely->SetMaxIndex(5); }},
        {"StartScroll", [&] { lonely->StartScroll(false, 0, true); }},
        {"JumpToIndex", [&] { lonely->JumpToIndex(0, true); }},
        {"Momentom", [&] { lonely->Momentom(5); }},
        {"WrapContent", [&] { lonely->WrapContent(); }},
        {"ResetPosition", [&] { lonely->ResetPosition(); }},
    };
    for (const Case& c : cases) {
        // Emptied before each operation, so that the counts are its own. The total and the
        // matching count must both be 1, which also catches an operation that calls another one
        // and warns twice.
        log.Clear();
        c.call();
        EXPECT_EQ(log.Count(Engine::LogType::Warning), 1) << c.operation;
        EXPECT_EQ(log.Count(Engine::LogType::Warning,
                            std::string("UIWrapContent.") + c.operation + ": no scroll view with a panel"),
                  1)
            << c.operation;
    }
    // The refused SetMaxIndex(5) stored nothing: it would have left 4 here.
    EXPECT_EQ(lonely->maxIndex, 0);
    EXPECT_TRUE(lonely->children().empty());
    EXPECT_TRUE(item->activeSelf());
    EXPECT_EQ(filled, 0);
}

}  // namespace
