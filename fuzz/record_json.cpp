// The record JSON reader: a record type picked by the first byte, read from the rest of the text.
// Reading gives a record, nothing, or the reader's own error (JsonReaderException); a record that
// was read writes a text that reads back to the same record (its writing does not change).

#include <optional>
#include <string>
#include <tuple>
#include <utility>

#include "Velkin/Runtime/Core/SentryManager.h"
#include "Velkin/Runtime/Core/ThinkingDataManager.h"
#include "Velkin/Runtime/Model/Error/ErrorRecord.h"
#include "Velkin/Runtime/Model/Options/CheckAnnouncementsOptions.h"
#include "Velkin/Runtime/Model/Options/ComplainOptions.h"
#include "Velkin/Runtime/Model/Options/ImageShareOptions.h"
#include "Velkin/Runtime/Model/Options/LinkShareOptions.h"
#include "Velkin/Runtime/Model/Options/OpenAnnouncementsOptions.h"
#include "Velkin/Runtime/Model/Options/PreloadAdOptions.h"
#include "Velkin/Runtime/Model/Options/PromoPseudoPurchaseOptions.h"
#include "Velkin/Runtime/Model/Options/PurchaseOptions.h"
#include "Velkin/Runtime/Model/Options/RedeemGiftCodeOptions.h"
#include "Velkin/Runtime/Model/Options/RoleInfo.h"
#include "Velkin/Runtime/Model/Options/SetupOptions.h"
#include "Velkin/Runtime/Model/Options/ShowAdOptions.h"
#include "Velkin/Runtime/Model/Options/UpdateGameOptions.h"
#include "Velkin/Runtime/Model/Options/VideoShareOptions.h"
#include "Velkin/Runtime/Model/RecordJson.h"
#include "Velkin/Runtime/Model/Results/CheckAnnouncementsResult.h"
#include "Velkin/Runtime/Model/Results/ComplainResult.h"
#include "Velkin/Runtime/Model/Results/DownloadUrlResult.h"
#include "Velkin/Runtime/Model/Results/KickOutResult.h"
#include "Velkin/Runtime/Model/Results/LoginInfo.h"
#include "Velkin/Runtime/Model/Results/LoginResult.h"
#include "Velkin/Runtime/Model/Results/LogoutResult.h"
#include "Velkin/Runtime/Model/Results/OpenAnnouncementsResult.h"
#include "Velkin/Runtime/Model/Results/OpenShortLinkResult.h"
#include "Velkin/Runtime/Model/Results/PreloadAdResult.h"
#include "Velkin/Runtime/Model/Results/PurchaseResult.h"
#include "Velkin/Runtime/Model/Results/QuitResult.h"
#include "Velkin/Runtime/Model/Results/RedeemGiftCodeResult.h"
#include "Velkin/Runtime/Model/Results/SetupResult.h"
#include "Velkin/Runtime/Model/Results/ShareResult.h"
#include "Velkin/Runtime/Model/Results/ShowAdResult.h"
#include "Velkin/Runtime/Model/Results/UpdateGameResult.h"
#include "fuzz/FuzzEnvironment.h"

namespace {

using namespace Velkin;

using Records =
    std::tuple<CheckAnnouncementsOptions, ComplainOptions, ImageShareOptions, LinkShareOptions,
               OpenAnnouncementsOptions, PreloadAdOptions, PromoPseudoPurchaseOptions, PurchaseOptions,
               RedeemGiftCodeOptions, RoleInfo, SetupOptions, ShowAdOptions, UpdateGameOptions,
               VideoShareOptions, CheckAnnouncementsResult, ComplainResult, DownloadUrlResult, KickOutResult,
               LoginInfo, LoginResult, LogoutResult, OpenAnnouncementsResult, OpenShortLinkResult,
               PreloadAdResult, PurchaseResult, QuitResult, RedeemGiftCodeResult, SetupResult, ShareResult,
               ShowAdResult, UpdateGameResult, ErrorRecord, Core::SentryManager::Parameters,
               Core::ThinkingDataManager::Parameters>;

// Round trip for one record type. The input is never compared with what is written; the first
// writing is compared with the second, so T needs no equality operator and the input may be laid
// out differently from the writer's own text. An exception other than the two caught here leaves
// the function and stops the fuzzer.
template <class T>
void Read(const std::string& text) {
    std::optional<T> record;
    try {
        record = Core::RecordJson::ReadText<T>(text);
    } catch (const Core::JsonReaderException&) {
        // A refusal by the reader is a valid outcome, so the input ends here without a failure.
        return;
    }
    // Reading may also give nothing without an error; the writing below dereferences the record
    // and needs a value.
    if (!record) return;
    std::string written;
    try {
        written = Core::RecordJson::ToJsonText(*record);
    } catch (const SerializationException&) {
        // Text that is not valid UTF-8 is read as it stands but cannot be written.
        return;
    }
    // This read and the second writing stand outside any try block: the text now comes from the
    // writer itself, so even a JsonReaderException, accepted for the raw input, counts as a
    // finding here.
    std::optional<T> again = Core::RecordJson::ReadText<T>(written);
    Fuzz::Check(again.has_value(), "a written record does not read back");
    Fuzz::Check(Core::RecordJson::ToJsonText(*again) == written, "a record's JSON changes when read back");
}

// Turns the run-time number n into a compile-time type: the fold compares n with each index in
// turn and calls Read for the one that matches. An n past the last index would read nothing, so
// the caller keeps it below the tuple's size.
template <size_t... I>
void ReadNth(size_t n, const std::string& text, std::index_sequence<I...>) {
    ((n == I ? Read<std::tuple_element_t<I, Records>>(text) : void()), ...);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // An empty input has no byte to pick the type, and size - 1 would wrap around. One byte is
    // enough: the text is then empty.
    if (size == 0) return 0;
    Fuzz::FuzzEnvironment& env = Fuzz::FuzzEnvironment::Once();
    constexpr size_t kCount = std::tuple_size_v<Records>;
    // The remainder keeps the index inside the 34 types: a first byte of 36 gives 2,
    // ImageShareOptions. Adding, removing or reordering types in Records makes kept inputs
    // exercise other types.
    ReadNth(data[0] % kCount, std::string(Fuzz::AsText(data + 1, size - 1)),
            std::make_index_sequence<kCount>{});
    // Reached on Read's early returns too, so refused texts must also leave no logged exception.
    env.CheckNoExceptionLogged();
    return 0;
}
