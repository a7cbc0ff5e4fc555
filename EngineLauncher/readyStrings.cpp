#include "EngineLauncher/ready.h"

std::string ready::GetStringByKey(const std::string&) const { return {}; }

std::string ready::FormatStringByKey(const std::string&, std::span<const Engine::FormatArg>) const { return {}; }

void ready::ShowSingleTipWindows(const std::string&, const std::string&, std::function<void()>) {}

void ready::ShowDoubleTipWindows(const std::string&, const std::string&, const std::string&, std::function<void()>,
                                 std::function<void()>) {}

void ready::HideTip() {}

void ready::TipStepByKey(const std::string&) {}

void ready::HideTipStep() {}
