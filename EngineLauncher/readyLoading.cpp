// The launcher's entry points of the loading bar and its progress: the work is in LoadingBar.

#include "EngineLauncher/LoadingBar.h"
#include "EngineLauncher/ready.h"

std::string ready::ProgressText(float value) { return LoadingBar::ProgressText(value); }

void ready::ShowUILoading(int step) { loading_.Show(step); }

void ready::HideUILoading() { loading_.Hide(); }

void ready::SetReadyProgressValue(const Engine::FormatArg& value) { loading_.SetValue(value); }

void ready::SetReadyProgressMax(const Engine::FormatArg& value) { loading_.SetMax(value); }

void ready::SetReadyProgressSpeed(const Engine::FormatArg& value) { loading_.SetSpeed(value); }

void ready::DelayHideLoading(const Engine::FormatArg& value) { loading_.DelayHide(value); }

void ready::ForceHideLoading() { loading_.ForceHide(); }

void ready::ShowProgressToLogin() { loading_.ShowToLogin(); }
