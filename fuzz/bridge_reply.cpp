// Replies of the SDK's Java wrapper: every reply kind, success and failure, with a pending
// callback. The first byte picks the reply (over the table of all kinds), the rest is its text.
// Each reply reaches its callback exactly once, with a result that is either a success or holds
// an error; no exception reaches the player and no secret value of the text is logged.

#include <array>
#include <functional>
#include <string>
#include <string_view>

#include "Velkin/Runtime/Model/Options/LinkShareOptions.h"
#include "Velkin/Runtime/Native/Native.h"
#include "Velkin/Runtime/VelkinSDK.h"
#include "fuzz/FuzzEnvironment.h"
#include "tests/support/Java/VelkinSdkWrapperStub.h"

namespace {

using namespace Velkin;

int callbacks = 0;
bool wellFormed = true;

// A callback that counts its calls and checks the result's shape.
template <class T>
ResultCallback<T> Counting() {
    return [](const Result<T>& result) {
        ++callbacks;
        if (result.IsSuccess() == (result.Error() != nullptr)) wellFormed = false;
    };
}

struct Kind {
    std::string_view name;
    std::function<void()> request;
};

const std::array<Kind, 16>& Kinds() {
    static const std::array<Kind, 16> kinds = {{
        {"Setup", [] { Platform::Native::Setup(SetupOptions(), Counting<SetupResult>()); }},
        {"Login", [] { VelkinSDK::Login(Counting<LoginResult>()); }},
        {"Logout", [] { VelkinSDK::Logout(Counting<LogoutResult>()); }},
        {"Purchase", [] { VelkinSDK::Purchase(PurchaseOptions(), Counting<PurchaseResult>()); }},
        {"PreloadAd", [] { VelkinSDK::PreloadAd(PreloadAdOptions(), Counting<PreloadAdResult>()); }},
        {"ShowAd", [] { VelkinSDK::ShowAd(ShowAdOptions(), Counting<ShowAdResult>()); }},
        {"KickOut", [] { VelkinSDK::OnKickOut(Counting<KickOutResult>()); }},
        {"Share", [] { VelkinSDK::Share(LinkShareOptions(), Counting<ShareResult>()); }},
        {"UpdateGame", [] { VelkinSDK::UpdateGame(Counting<UpdateGameResult>()); }},
        {"GetDownloadUrl", [] { VelkinSDK::GetDownloadUrl(Counting<DownloadUrlResult>()); }},
        {"Quit", [] { VelkinSDK::Quit(Counting<QuitResult>()); }},
        {"OpenShortLink",
         [] { VelkinSDK::OpenShortLink(std::nullopt, std::nullopt, Counting<OpenShortLinkResult>()); }},
        {"CheckAnnouncements",
         [] {
             VelkinSDK::CheckAnnouncements(CheckAnnouncementsOptions(), Counting<CheckAnnouncementsResult>());
         }},
        {"OpenAnnouncements",
         [] {
             VelkinSDK::OpenAnnouncements(OpenAnnouncementsOptions(), Counting<OpenAnnouncementsResult>());
         }},
        {"Complain", [] { VelkinSDK::Complain(ComplainOptions(), Counting<ComplainResult>()); }},
        {"RedeemGiftCode",
         [] { VelkinSDK::RedeemGiftCode(RedeemGiftCodeOptions(), Counting<RedeemGiftCodeResult>()); }},
    }};
    return kinds;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    Fuzz::FuzzEnvironment& env = Fuzz::FuzzEnvironment::Begin();
    const size_t choice = data[0] % (Kinds().size() * 2);
    const Kind& kind = Kinds()[choice / 2];
    const bool succeed = choice % 2 == 0;
    const std::string text(Fuzz::AsText(data + 1, size - 1));

    callbacks = 0;
    wellFormed = true;
    kind.request();
    env.ClearLog();
    if (succeed) {
        env.Sdk().PostSucceed(kind.name, text);
    } else {
        env.Sdk().PostFailed(kind.name, text);
    }
    env.Step();

    Fuzz::Check(callbacks == 1, "a reply did not reach its callback exactly once");
    Fuzz::Check(wellFormed, "a result is neither a success nor a failure with an error");
    env.CheckNoExceptionLogged();
    env.CheckNoSecretLogged(Fuzz::SecretValuesIn(text));
    return 0;
}
