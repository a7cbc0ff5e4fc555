#include "Host/HostSetup.h"

#include "EngineLauncher/LauncherSettings.h"
#include "Host/HostSettings.h"
#include "Host/SettingsError.h"
#include "Platform/Engine/Application.h"
#include "Platform/Engine/CultureInfo.h"
#include "Platform/Engine/TimeZoneSetting.h"

namespace Host {

void HostSetup::Apply(const HostSettings& settings, const char* file) {
    if (!Engine::TimeZoneSetting::UseZoneName(settings.timeZone)) {
        throw SettingsError(file, "timeZone", "must name a zone of the system's zone database");
    }
    if (!Engine::CultureInfo::SetCurrentCulture(settings.culture)) {
        throw SettingsError(file, "culture", "must name a known culture (\"zh-CN\", \"en-US\", ...)");
    }
    Engine::Application::Configure(settings.app);
    LauncherSettings launcher;
    launcher.confUrl = settings.confUrl;
    launcher.confChannelUrl = settings.confChannelUrl;
    launcher.updateUrl = settings.updateUrl;
    launcher.caBundlePath = settings.caBundle;
    launcher.cipherKey = settings.cipherKey;
    launcher.cipherIv = settings.cipherIv;
    launcher.packageKey = settings.packageKey;
    launcher.scrambler = settings.scrambler;
    LauncherSettings::Install(launcher);
}

}  // namespace Host
