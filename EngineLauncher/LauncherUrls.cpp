/*
 * Holds the three launcher URLs in one process-wide record that starts with the defaults. Set
 * replaces it whole and ResetForTests restores it.
 */
#include "EngineLauncher/LauncherUrls.h"

#include "Platform/Engine/ResetRegistration.h"

namespace {

struct Urls {
    std::string conf = LauncherUrls::kDefaultConfUrl;
    std::string confChannel = LauncherUrls::kDefaultConfChannelUrl;
    std::string update = LauncherUrls::kDefaultUpdateUrl;
};

// The record is built on first use, so it is ready even for code running during static
// initialisation.
Urls& State() {
    static Urls urls;
    return urls;
}

}  // namespace

const std::string& LauncherUrls::ConfUrl() { return State().conf; }

const std::string& LauncherUrls::ConfChannelUrl() { return State().confChannel; }

const std::string& LauncherUrls::UpdateUrl() { return State().update; }

// References handed out earlier stay bound to the record and show the new text afterwards.
void LauncherUrls::Set(std::string confUrl, std::string confChannelUrl, std::string updateUrl) {
    State() = Urls{std::move(confUrl), std::move(confChannelUrl), std::move(updateUrl)};
}

void LauncherUrls::ResetForTests() { State() = Urls{}; }

namespace {

const Engine::ResetRegistration kReset{Engine::ResetLayer::Launcher, "LauncherUrls",
                                       &LauncherUrls::ResetForTests};

}  // namespace
