#pragma once

// A bar with a value from 0 to 1, drawn by a foreground widget over a background widget, with an
// optional thumb. A change of the value runs the `onChange` delegates (with `current` set to the
// bar); writing the value it already has runs nothing.
//
// Alpha: once written (or after InitAlpha) the bar's alpha reads back the value written, as
// written (1.5 reads 1.5); before that, and while the value written is below 0, it reads the
// foreground's alpha, else the background's, else the thumb widget's, else 1. Writing v stores it
// and sets each part that exists to its own maximum times v (that product clamped to 0..1), so a
// scroll list can keep its background faint while the thumb shows fully. Each part's
// box collider (on the part's object) is enabled only while that part's alpha is above 0.001, so
// a hidden bar cannot be touched.
//
//   bar->Set_AlphaRate(0, 0.3f, 1);   // foreground hidden, background at most 0.3
//   bar->SetAlpha(0.5f);              // background 0.15, thumb 0.5; alpha() reads 0.5
//
// Drawing is thin: a Filled foreground sprite shows the value through its fill amount; nothing
// else is resized or moved.

#include <vector>

#include "Platform/Engine/MonoBehaviour.h"
#include "Platform/UIKit/EventDelegate.h"

class UIWidget;

class UIProgressBar : public Engine::MonoBehaviour {
public:
    enum class FillDirection { LeftToRight, RightToLeft, BottomToTop, TopToBottom };

    // The bar whose onChange delegates are running.
    static UIProgressBar*& current();
    // Empties the current slot (tests).
    static void ResetForTests();

    UIProgressBar() = default;
    UIProgressBar(const UIProgressBar&) = default;

    Engine::WeakRef<UIWidget> foregroundWidget;
    Engine::WeakRef<UIWidget> backgroundWidget;
    Engine::WeakRef<Engine::Transform> thumb;
    FillDirection fillDirection = FillDirection::LeftToRight;
    std::vector<EventDelegate> onChange;

    float value() const { return mValue; }
    // Clamped to 0..1.
    void SetValue(float value);

    virtual float alpha() const;
    virtual void SetAlpha(float value);

    // The bar reads as fully shown from now on; its parts change only at the next alpha write.
    void InitAlpha() { Default_Root_Alpha = 1; }
    // The largest alpha each part reaches.
    void Set_AlphaRate(float fg, float bg, float thumb);

    // Brings the parts in line with the value.
    virtual void ForceUpdate();

protected:
    // Runs onChange with `current` set; `current` is cleared on every path.
    void NotifyChange();
    // Sets one part's alpha and switches its collider.
    static void SetPartAlpha(UIWidget* part, float value);

    float mValue = 1;

private:
    // The alpha last written; below 0 while none has been, or when the last write was negative.
    float Default_Root_Alpha = -1;
    float mFG_MaxAlpha = 1;
    float mBG_MaxAlpha = 1;
    float mThumb_MaxAlpha = 1;
};
