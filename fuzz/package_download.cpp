// The package name from the version list and the Content-Length header of the package's answer,
// through the launcher's download step: the input up to its first NUL byte is the name, the rest
// the header value. A name is taken exactly when it names one file directly in the download
// folder; its URL segment holds only unreserved characters and percent escapes and decodes back
// to the name; a refused name is an update failure (the retry tip handed to the owner) that
// creates nothing outside the download folder, a taken one goes on to the download. The step runs
// on the update part itself, built on a bare host that is never woken. A length is read exactly
// when the header is decimal digits that fit.

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <span>
#include <set>
#include <string>
#include <string_view>

#include "EngineLauncher/MissingSceneObjects.h"
#include "EngineLauncher/PackageDownload.h"
#include "EngineLauncher/UpdateFlow.h"
#include "EngineLauncher/UpdateRoad.h"
#include "EngineLauncher/VersionList.h"
#include "Platform/Engine/GameObject.h"
#include "Platform/Engine/MonoBehaviour.h"
#include "fuzz/FuzzEnvironment.h"

namespace {

// The update part's host: a bare component, never woken.
class UpdateHost final : public Engine::MonoBehaviour {};

// The tips the update part handed its owner.
struct Outcome {
    int singleTips = 0;
    int doubleTips = 0;
};

// The update part's owner: every read gives a fixed answer, every tip is counted.
UpdateFlow::Owner RecordingOwner(Outcome& outcome) {
    LauncherTips tips{
        .stringByKey = [](const std::string& key) { return key; },
        .formatOrText = [](const std::string& key, std::span<const Engine::FormatArg>) { return key; },
        .showSingle = [&outcome](const std::string&, const std::string&,
                                 std::function<void()>) { ++outcome.singleTips; },
        .showDouble = [&outcome](const std::string&, const std::string&, const std::string&, std::function<void()>,
                                 std::function<void()>) { ++outcome.doubleTips; },
        .hide = [] {},
    };
    return {
        .scene = [] { return UpdateFlow::Scene{}; },
        .tips = std::move(tips),
        .tipStep = [](const std::string&) {},
        .hideTipStep = [] {},
        .downloadProgress = [](int64_t, int64_t) {},
        .hideLoading = [] {},
        .updateURL = [] { return std::string("https://cdn.test/Res/android/1.0.0"); },
        .appVersion = [] { return std::string("1.0.0"); },
        .resVersion = [] { return 1004; },
        .refreshVersion = [] {},
        .retry = [] {},
        .loadGame = [] {},
        .loadConf = [] {},
        .deleteVersionDir = [] {},
    };
}

int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

bool Unreserved(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
           c == '.' || c == '_' || c == '~';
}

void CheckSegment(std::string_view segment, const std::string& name) {
    std::string decoded;
    for (size_t i = 0; i < segment.size(); ++i) {
        if (segment[i] != '%') {
            Fuzz::Check(Unreserved(segment[i]), "the URL segment holds a reserved character");
            decoded.push_back(segment[i]);
            continue;
        }
        Fuzz::Check(i + 2 < segment.size(), "a percent escape is cut short");
        const int high = HexValue(segment[i + 1]);
        const int low = HexValue(segment[i + 2]);
        Fuzz::Check(high >= 0 && low >= 0, "a percent escape is not two upper-case hex digits");
        decoded.push_back(static_cast<char>(high * 16 + low));
        i += 2;
    }
    Fuzz::Check(decoded == name, "the URL segment does not decode to the name");
}

void CheckLength(std::string_view header) {
    const std::optional<int64_t> length = PackageDownload::AnnouncedLength(header);
    bool digits = !header.empty();
    for (const char c : header) digits = digits && c >= '0' && c <= '9';
    if (!digits) {
        Fuzz::Check(!length.has_value(), "a header that is not decimal digits gave a length");
        return;
    }
    const size_t first = header.find_first_not_of('0');
    const std::string_view significant = first == std::string_view::npos ? "0" : header.substr(first);
    const bool fits =
        significant.size() < 19 || (significant.size() == 19 && significant <= "9223372036854775807");
    Fuzz::Check(length.has_value() == fits, "a decimal header was read against its range");
    if (length) Fuzz::Check(std::to_string(*length) == significant, "the length is not the header's value");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Fuzz::FuzzEnvironment& env = Fuzz::FuzzEnvironment::Begin();
    const std::string_view input = Fuzz::AsText(data, size);
    const size_t nul = input.find('\0');
    const std::string name(input.substr(0, nul));
    const std::string_view header =
        nul == std::string_view::npos ? std::string_view() : input.substr(nul + 1);

    const bool plain = Launcher::IsPlainFileName(name);
    const std::filesystem::path folder = env.PersistentDataPath() / "Update";
    const std::filesystem::path file = folder / name;
    // One file in the folder, and nothing a log line or a terminal would take for a control.
    const bool oneFile = !name.empty() && name != "." && name != ".." &&
                         std::none_of(name.begin(), name.end(), [](char c) {
                             const auto byte = static_cast<unsigned char>(c);
                             return c == '/' || c == '\\' || byte < 0x20 || byte == 0x7F;
                         });
    Fuzz::Check(plain == oneFile, "the name verdict is not the plain-file-name rule");
    if (plain) {
        Fuzz::Check(file.parent_path() == folder && file.filename() == name,
                    "a taken name leads out of the download folder");
    }

    const std::string prefix = "https://cdn.test/Res/android/1.0.0/1005/";
    const std::string url = UpdateFlow::PackageURL("https://cdn.test/Res/android/1.0.0", 1005, name);
    Fuzz::Check(url.rfind(prefix, 0) == 0, "the URL does not start with the update URL and the version");
    CheckSegment(std::string_view(url).substr(prefix.size()), name);
    CheckLength(header);

    // The step itself, on a host that is never woken: nothing is requested; a refused name is an
    // update failure.
    auto* object = Engine::GameObject::Create("Launcher");
    object->SetActive(false);
    auto* host = object->AddComponent<UpdateHost>();
    MissingSceneObjects missing;
    Outcome outcome;
    std::set<std::filesystem::path> before;
    for (const auto& entry : std::filesystem::directory_iterator(env.PersistentDataPath()))
        before.insert(entry.path());
    {
        UpdateFlow flow(*host, RecordingOwner(outcome), missing);
        flow.road().Ask({1005, name, 10, {}, {}});
        flow.RunDownloadUpdateRes();
        const UpdateRoad::Step step = flow.state().step;
        Fuzz::Check(step == (plain ? UpdateRoad::Step::Downloading : UpdateRoad::Step::Failed),
                    "the download step's road disagrees with the name verdict");
        Fuzz::Check(outcome.singleTips == 0 && outcome.doubleTips == (plain ? 0 : 1),
                    "the download step's failure tip disagrees with the name verdict");
    }
    Engine::Object::Destroy(object);
    for (const auto& entry : std::filesystem::directory_iterator(env.PersistentDataPath())) {
        Fuzz::Check(before.count(entry.path()) == 1 || (plain && entry.path() == folder),
                    "the download step created something beside the download folder");
    }
    if (std::filesystem::exists(folder)) {
        Fuzz::Check(std::filesystem::is_empty(folder), "the download step wrote into the download folder");
    }
    env.CheckNoExceptionLogged();
    env.CheckNoControlCharactersLogged(false);
    return 0;
}
