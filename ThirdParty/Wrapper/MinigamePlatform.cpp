/*
 * Defines six writable platform names and registers a reset that restores them. A test that
 * overwrites one, say `ios`, therefore leaves no trace once the reset has run.
 */
#include "ThirdParty/Wrapper/MinigamePlatform.h"

#include "Platform/Engine/ResetRegistration.h"

namespace ThirdParty::Extensions {

std::string MinigamePlatform::ios = "ios";
std::string MinigamePlatform::android = "android";
std::string MinigamePlatform::ohos = "ohos";
std::string MinigamePlatform::windows = "windows";
std::string MinigamePlatform::mac = "mac";
std::string MinigamePlatform::devtools = "devtools";

// The literals repeat the initialisers above, so a changed name must be changed in both places.
void MinigamePlatform::ResetForTests() {
    ios = "ios";
    android = "android";
    ohos = "ohos";
    windows = "windows";
    mac = "mac";
    devtools = "devtools";
}

}  // namespace ThirdParty::Extensions

namespace {

const Engine::ResetRegistration kReset{Engine::ResetLayer::Services, "MinigamePlatform",
                                       &ThirdParty::Extensions::MinigamePlatform::ResetForTests};

}  // namespace
