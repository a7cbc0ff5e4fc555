#include "ThirdParty/Wrapper/MinigamePlatform.h"

namespace ThirdParty::Extensions {

void MinigamePlatform::ResetForTests() {
    ios = "ios";
    android = "android";
    ohos = "ohos";
    windows = "windows";
    mac = "mac";
    devtools = "devtools";
}

}  // namespace ThirdParty::Extensions
