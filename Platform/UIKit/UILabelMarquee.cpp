/*
 * Keeps the marquee factory in a function-local static, built at first use, and registers a reset
 * that empties it again.
 */
#include "Platform/UIKit/UILabelMarquee.h"

#include "Platform/Engine/ResetRegistration.h"

UILabelMarquee::Factory& UILabelMarquee::factory() {
    static Factory slot;
    return slot;
}

void UILabelMarquee::ResetForTests() { factory() = nullptr; }

namespace {

const Engine::ResetRegistration kReset{Engine::ResetLayer::Platform, "UILabelMarquee",
                                       &UILabelMarquee::ResetForTests};

}  // namespace
