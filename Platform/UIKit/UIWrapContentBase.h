#pragma once

// What a scroll view reads of the recycling list that drives it: the distance between items and
// how many items are active. The list itself is one of the makers' widgets and lives above the
// kit; it derives from this so that the view can find it on its content object without knowing
// its type.
//
//   if (UIWrapContentBase* list = view->WrapContent())
//       size = list->itemSize * list->ActiveChildCount();

#include "Platform/Engine/MonoBehaviour.h"

class UIWrapContentBase : public Engine::MonoBehaviour {
public:
    UIWrapContentBase() = default;
    UIWrapContentBase(const UIWrapContentBase&) = default;

    // Distance between neighbouring items along the axis, in the list's local units.
    int itemSize = 100;

    // Number of items whose own active flag is set.
    virtual int ActiveChildCount() const = 0;
};
