/*
 * Applies the time zone and the culture first, because only these two can be refused here. A
 * SettingsError from either therefore leaves the application facts, URLs, CA bundle and keys
 * untouched, though a refused culture comes after the zone has been set.
 */
#include "Host/HostSetup.h"

#include "EngineLauncher/LauncherUrls.h"
#include "EngineLauncher/UpdateSettings.h"
#include "Host/HostSettings.h"
#include "Host/SettingsError.h"
#include "Platform/Engine/Application.h"
#include "Platform/Engine/CultureInfo.h"
#include "Platform/Engine/TimeZoneSetting.h"
#include "Platform/Net/NetSettings.h"
#include "ThirdParty/Util/CipherSettings.h"

namespace Host {

void HostSetup::Apply(const HostSettings& settings, const char* file) {
    if (!Engine::TimeZoneSetting::UseZoneName(settings.timeZone)) {
        throw SettingsError(file, "timeZone", "must name a zone of the system's zone database");
    }
    if (!Engine::CultureInfo::SetCurrentCulture(settings.culture)) {
        throw SettingsError(file, "culture", "must name a known culture (\"zh-CN\", \"en-US\", ...)");
    }
    Engine::Application::Configure(settings.app);
    LauncherUrls::Set(settings.confUrl, settings.confChannelUrl, settings.updateUrl);
    // Starts from the current network settings so that only the CA bundle path changes.
    Net::NetSettings net = Net::NetSettings::Current();
    net.caBundlePath = settings.caBundle;
    Net::NetSettings::Set(net);
    ThirdParty::CipherSettings::Set(settings.cipherKey, settings.cipherIv);
    UpdateSettings::SetPackagePublicKey(settings.packagePublicKey);
    UpdateSettings::SetScrambler(settings.scrambler);
}

}  // namespace Host
