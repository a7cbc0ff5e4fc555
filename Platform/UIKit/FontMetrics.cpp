/*
 * Holds the one process-wide metrics object and falls back to a DefaultFontMetrics while none is
 * installed.
 */
#include "Platform/UIKit/FontMetrics.h"

#include "Platform/Engine/ResetRegistration.h"
#include "Platform/UIKit/DefaultFontMetrics.h"

namespace {

std::shared_ptr<const FontMetrics>& Slot() {
    // Built on the first call, so static initialisers elsewhere can already use it.
    static std::shared_ptr<const FontMetrics> slot;
    return slot;
}

}  // namespace

const FontMetrics& FontMetrics::Current() {
    static const DefaultFontMetrics fallback;
    const auto& installed = Slot();
    // The reference may dangle after the next Use, which can free the installed object.
    return installed ? *installed : fallback;
}

void FontMetrics::Use(std::shared_ptr<const FontMetrics> metrics) { Slot() = std::move(metrics); }

void FontMetrics::ResetForTests() { Use(nullptr); }

namespace {

const Engine::ResetRegistration kReset{Engine::ResetLayer::Platform, "FontMetrics",
                                       &FontMetrics::ResetForTests};

}  // namespace
