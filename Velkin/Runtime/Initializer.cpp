/*
 * Drives the SDK's start-up hooks and handles the answer to the set-up request. Facts from the
 * native bridge go to the crash-report tags in the first hook and to the analytics set-up in the
 * second, which then sends the settings and extras to the Java side. HandleSetup later either
 * reports the failure or passes the returned super properties back to the analytics manager.
 */
#include "Velkin/Runtime/Initializer.h"

#include <string>

#include "Platform/CrashReport/CrashReportClient.h"
#include "Platform/Engine/Application.h"
#include "Platform/Engine/Debug.h"
#include "Velkin/Runtime/Core/Configuration.h"
#include "Velkin/Runtime/Core/SentryManager.h"
#include "Velkin/Runtime/Core/ThinkingDataManager.h"
#include "Velkin/Runtime/Core/Version.h"
#include "Velkin/Runtime/Native/Native.h"

namespace Velkin {

void Initializer::SetupByAfterAssembliesLoaded() {
    Engine::Debug::Log("[VelkinSDK] SetupByAfterAssembliesLoaded");
    Core::SentryManager::Setup(Platform::Native::Facts());
}

void Initializer::SetupByBeforeSceneLoad() {
    Engine::Debug::Log("[VelkinSDK] SetupByBeforeSceneLoad");
    // Must stay ahead of the extras below: it identifies the client with the device id, and
    // PutExtraWithDistinctId then reads the distinct id that goes into the request.
    Core::ThinkingDataManager::Setup(Platform::Native::Facts());

    SetupOptions options;
    options.gameId = Configuration::Instance()->GameId;
    options.publishableKey = Configuration::Instance()->PublishableKey;
    options.endpoint = Configuration::Instance()->Endpoint;
    // Both helpers write into the map behind options.extra, so a new SetupOptions has to carry one
    // already.
    PutExtraWithVersions(*options.extra);
    Core::ThinkingDataManager::PutExtraWithDistinctId(*options.extra);
    Platform::Native::Setup(options, &Initializer::HandleSetup);

    if (Configuration::Instance()->EnableKeepRenderingOnPause) Platform::Native::KeepRenderingOnPause();
}

void Initializer::HandleSetup(const Result<SetupResult>& result) {
    if (!result.IsSuccess()) {
        const std::string title = "[VelkinSDK] Setup Error";
        const Velkin::Error* error = result.Error();
        // The labels are written even when the error or one of its parts is absent, so the text
        // keeps its four lines. With only the code NETWORK_ERROR present, the second line ends in
        // that code and the last two end after their colons.
        std::string message = title + "\n";
        message += "Error Code: ";
        if (error != nullptr && error->Code()) message += *error->Code();
        message += "\nError Message: ";
        if (error != nullptr && error->Message()) message += *error->Message();
        message += "\nError DetailMessage: ";
        if (error != nullptr && error->DetailMessage()) message += *error->DetailMessage();
        // One fingerprint for every set-up failure, so they group as one issue.
        CrashReport::CrashReportClient::Instance().CaptureMessage(message, CrashReport::EventLevel::Info,
                                                                  [&title](CrashReport::Scope& scope) {
                                                                      scope.SetTag("velkin.sdk.error", title);
                                                                      scope.Fingerprint = {title};
                                                                  });
        return;
    }
    Engine::Debug::Log("[VelkinSDK] finished to setup");
    const std::optional<SetupResult>& data = result.Data();
    // The answer may hold no data, or data without super properties; either way the properties
    // from the analytics set-up stay untouched. A null or empty "distro" in the answer, by
    // contrast, unsets the one set there.
    if (data && data->thinkingDataSuperProperties) {
        Engine::Debug::Log("[VelkinSDK] SetSuperProperties");
        Core::ThinkingDataManager::SetSuperProperties(data->thinkingDataSuperProperties);
    }
}

void Initializer::PutExtraWithVersions(ValueMap& extra) {
    extra["unity_version"] = Engine::Application::engineVersion();
    extra["velkin_sdk_unity_version"] = std::string(Version::SDKVersion);
}

}  // namespace Velkin
