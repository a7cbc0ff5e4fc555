/*
 * Puts the process into the same known state for fuzz inputs, then judges what an input made it
 * log. The one environment owns temporary folders, a stub Java side and a log that a debug sink
 * fills; Begin rebuilds all of it, while Once only empties the log. Candidate secrets are read out
 * of the raw input, may be narrowed by replaying the input with altered values, and are then
 * searched for in the log. A broken rule ends in Fail, which prints the kept log and traps.
 */
#include "fuzz/FuzzEnvironment.h"

#include <unistd.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdio>
#include <fstream>
#include <mutex>

#include "Platform/Analytics/AnalyticsClient.h"
#include "Platform/CrashReport/CrashReportClient.h"
#include "Platform/Engine/Application.h"
#include "Platform/Engine/Caching.h"
#include "Platform/Engine/CultureInfo.h"
#include "Platform/Engine/Input.h"
#include "Platform/Engine/MessageQueue.h"
#include "Platform/Engine/Player.h"
#include "Platform/Engine/PlayerPrefs.h"
#include "Platform/Engine/Resources.h"
#include "Platform/Engine/RoutineScheduler.h"
#include "Platform/Engine/SceneManager.h"
#include "Platform/Engine/SceneRegistry.h"
#include "Platform/Engine/ServerCertificatePolicy.h"
#include "Platform/Engine/Shader.h"
#include "Platform/Engine/Time.h"
#include "Platform/Engine/TimeZoneSetting.h"
#include "Platform/Java/InProcessJavaBackend.h"
#include "Platform/Java/JavaBridge.h"
#include "ThirdParty/Util/BaseUtil.h"
#include "ThirdParty/Util/CipherSettings.h"
#include "Velkin/Runtime/Core/Configuration.h"
#include "Velkin/Runtime/Model/Options/Endpoint.h"
#include "Velkin/Runtime/Native/NativeAndroid.h"
#include "tests/support/Java/VelkinSdkWrapperStub.h"
#include "tests/support/ProcessState.h"

namespace Fuzz {

namespace {

// 2026-01-01 00:00:00 UTC, so that dates read relative to "now" do not depend on the machine.
constexpr double kWallClockStart = 1767225600.0;

// Set once by Once and not owned here. The environment is never deleted, so the pointer still
// holds in the exit handler and whenever Fail prints the log.
FuzzEnvironment* current = nullptr;

// Every process-wide state that the target links in, back to its defaults, through the same one
// reset the tests use.
void ResetEverything() { TestSupport::ResetProcessState(); }

// Keeps the folder itself: most inputs leave it empty, and making folders again for each input
// would cost more than the input.
void EmptyFolder(const std::filesystem::path& folder) {
    // Errors are swallowed: if the folder cannot be opened, the iterator starts at its end and the
    // loop does not run.
    std::error_code ignored;
    std::filesystem::create_directories(folder, ignored);
    for (const auto& entry : std::filesystem::directory_iterator(folder, ignored)) {
        std::filesystem::remove_all(entry.path(), ignored);
    }
}

bool IsSecretKeyName(std::string_view key) {
    // Names must be in lower case here, because the key is lowered before the comparison: "DSN"
    // and "Token" match, but an entry with a capital never would. The whole name has to match, so
    // "mytoken" does not.
    static constexpr std::array<std::string_view, 6> kKeys = {
        "identitytoken", "token", "ordertoken", "publishablekey", "sentry_android_dsn", "dsn"};
    std::string lower(key);
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return std::find(kKeys.begin(), kKeys.end(), lower) != kKeys.end();
}

bool IsValueChar(char c) { return std::isalnum(static_cast<unsigned char>(c)) != 0 || c == '-' || c == '_'; }

bool IsQuote(char c) { return c == '"' || c == '\''; }

// A leaked value stands in a line as it stood in the input: as a whole run of value characters.
// Inside a longer word ("adable" in "not readable") it is the system's own text.
bool ContainsAsToken(std::string_view text, std::string_view value) {
    // A hit inside a longer word does not end the search. For "abc123" in "xabc123 abc123", the
    // hit at 1 follows an x and is passed over; the one at 8 stands alone and gives true.
    for (size_t at = text.find(value); at != std::string_view::npos; at = text.find(value, at + 1)) {
        const bool startsRun = at == 0 || !IsValueChar(text[at - 1]);
        const size_t end = at + value.size();
        const bool endsRun = end == text.size() || !IsValueChar(text[end]);
        if (startsRun && endsRun) return true;
    }
    return false;
}

// Overlapping hits count too: "aa" occurs twice in "aaa".
size_t CountOccurrences(std::string_view text, std::string_view part) {
    size_t count = 0;
    for (size_t at = text.find(part); at != std::string_view::npos; at = text.find(part, at + 1)) ++count;
    return count;
}

}  // namespace

FuzzEnvironment::FuzzEnvironment() {
    // The process id keeps fuzzers that run side by side out of each other's folders.
    root_ = std::filesystem::temp_directory_path() / ("launcher-fuzz-" + std::to_string(::getpid()));
    persistent_ = root_ / "persistent";
    resources_ = root_ / "resources";
    // Lines are kept for the checks; stderr stays quiet so that long runs are not slowed down.
    Engine::Debug::SetSink([this](Engine::LogType type, std::string_view message) {
        log_.push_back({type, std::string(message)});
    });
    // The handler takes no captures because atexit accepts only a plain function, so it reaches
    // the folder through `current`.
    std::atexit([] {
        if (current == nullptr) return;
        std::error_code ignored;
        std::filesystem::remove_all(current->root_, ignored);
    });
}

FuzzEnvironment& FuzzEnvironment::Once() {
    static FuzzEnvironment* instance = [] {
        // Assigned before the first Reset, so that a Fail during the set-up can already print the
        // log.
        current = new FuzzEnvironment();
        current->Reset();
        return current;
    }();
    // Nothing else is reset on later calls: settings, files and engine state carry over from one
    // input to the next.
    instance->log_.clear();
    return *instance;
}

// For inputs that need a fresh process state. The very first call resets twice, once inside Once
// and once here.
FuzzEnvironment& FuzzEnvironment::Begin() {
    FuzzEnvironment& instance = Once();
    instance.Reset();
    return instance;
}

void FuzzEnvironment::Reset() {
    // The stub was built on the backend that java_ holds, so it has to go first. The log is
    // cleared last, so that lines from tearing down and setting up are not charged to the input.
    sdk_.reset();
    ResetEverything();
    java_.reset();
    Prepare();
    log_.clear();
}

void FuzzEnvironment::Prepare() {
    EmptyFolder(persistent_);
    EmptyFolder(resources_);
    Engine::ApplicationSettings settings;
    settings.platform = Engine::RuntimePlatform::Android;
    settings.internetReachability = Engine::NetworkReachability::ReachableViaLocalAreaNetwork;
    settings.persistentDataPath = persistent_.string();
    settings.streamingAssetsPath = (root_ / "streaming").string();
    settings.resourcesPath = resources_.string();
    Engine::Application::Configure(settings);
    // An input that asks for a page to be opened must not start a browser on the fuzzing machine.
    Engine::Application::SetUrlOpener([](const std::string&) {});
    Engine::TimeZoneSetting::UseFixedOffset(8 * 60);
    Engine::Time::UseVirtualClock(kWallClockStart);
    ThirdParty::CipherSettings::Set(std::string(kPlantedCipherKey), std::string(kPlantedCipherIv));

    // The order matters: the stub needs the installed backend, and the game's load hook runs only
    // when settings, clock and Java side are all in place.
    java_ = Java::InProcessJavaBackend::Install();
    sdk_ = std::make_unique<Java::VelkinSdkWrapperStub>(*java_);
    Velkin::Platform::NativeAndroid::GameOnLoad();
}

void FuzzEnvironment::Step() { Engine::Player::Instance().Step(1.0 / 60); }

size_t FuzzEnvironment::CountLog(Engine::LogType type) const {
    return static_cast<size_t>(
        std::count_if(log_.begin(), log_.end(), [type](const LogLine& line) { return line.type == type; }));
}

void FuzzEnvironment::CheckNoSecretLogged(const std::vector<std::string>& secrets) const {
    for (const std::string& secret : secrets) {
        // An empty string would be found in any line and fail every run.
        if (secret.empty()) continue;
        for (const LogLine& line : log_) {
            if (ContainsAsToken(line.message, secret)) Fail("a secret value reached the log: " + secret);
        }
    }
}

// Takes the input's values unfiltered. Where the system may write the same word by itself, pass
// the result of SecretsNotOwnWords to CheckNoSecretLogged instead.
void FuzzEnvironment::CheckNoSecretLoggedFrom(std::string_view input) const {
    std::vector<std::string> secrets = SecretValuesIn(input);
    secrets.emplace_back(kPlantedCipherKey);
    secrets.emplace_back(kPlantedCipherIv);
    CheckNoSecretLogged(secrets);
}

void FuzzEnvironment::CheckNoControlCharactersLogged(bool allowLineBreaks) const {
    for (const LogLine& line : log_) {
        for (char c : line.message) {
            // Without the cast, bytes of UTF-8 text from 0x80 up could be negative and pass for
            // control characters. A carriage return fails even when line breaks are allowed.
            const auto u = static_cast<unsigned char>(c);
            if (allowLineBreaks && (c == '\n' || c == '\t')) continue;
            if (u < 0x20 || u == 0x7F) Fail("a log line holds a raw control character");
        }
    }
}

void FuzzEnvironment::CheckNoExceptionLogged() const {
    if (CountLog(Engine::LogType::Exception) != 0) Fail("an exception reached the player");
}

// Does not return: the trap kills the process, which is how the fuzzer learns that this input
// failed. It may run before an environment exists, and then prints only the message.
void Fail(std::string_view what) {
    std::fprintf(stderr, "\n*** fuzz invariant broken: %.*s\n", static_cast<int>(what.size()), what.data());
    if (current != nullptr) {
        for (const FuzzEnvironment::LogLine& line : current->Log()) {
            const std::string_view type = Engine::LogTypeName(line.type);
            std::fprintf(stderr, "  [%.*s] %s\n", static_cast<int>(type.size()), type.data(),
                         line.message.c_str());
        }
    }
    std::fflush(stderr);
    __builtin_trap();
}

// Scans text instead of parsing it, so broken JSON and JSON escaped inside a string both work. In
// {\"token\":\"abc123\"} the name ends at the backslash, the escaped quote and colon are passed,
// and abc123 is kept.
std::vector<std::string> SecretValuesIn(std::string_view text) {
    std::vector<std::string> secrets;
    for (size_t open = 0; open < text.size(); ++open) {
        if (!IsQuote(text[open])) continue;
        size_t end = open + 1;
        while (end < text.size() && (IsValueChar(text[end]))) ++end;
        if (end == open + 1 || end >= text.size() ||
            !IsSecretKeyName(text.substr(open + 1, end - open - 1))) {
            continue;
        }
        // The key's one closing quote, possibly escaped, then blanks and the colon.
        size_t at = end;
        while (at < text.size() && text[at] == '\\') ++at;
        if (at >= text.size() || !IsQuote(text[at])) continue;
        ++at;
        while (at < text.size() && (text[at] == ' ' || text[at] == '\t')) ++at;
        if (at >= text.size() || text[at] != ':') continue;
        ++at;
        // Steps over whatever may open a value, such as an escaped quote or an array bracket. Any
        // other character stops it and leaves an empty value, which the length test drops.
        while (at < text.size() && !IsValueChar(text[at]) &&
               (text[at] == '\\' || IsQuote(text[at]) || text[at] == '[' || text[at] == '{' ||
                text[at] == ' ' || text[at] == '\t')) {
            ++at;
        }
        // Uses the same characters as ContainsAsToken, so that a value cut out here can be found
        // there as a whole run.
        size_t valueEnd = at;
        while (valueEnd < text.size() && IsValueChar(text[valueEnd])) ++valueEnd;
        std::string_view value = text.substr(at, valueEnd - at);
        // A short value could turn up in a message by chance, and one that stands twice in the
        // input could be logged rightly from its other place.
        if (value.size() < 6 || CountOccurrences(text, value) != 1) continue;
        // A value that is part of a name the system writes itself (its namespaces, classes and
        // asset names) proves nothing when a message names that class.
        static constexpr std::array<std::string_view, 3> kOwnNames = {
            "Velkin.Configuration", "VelkinSDKSettings", "VelkinSDKAndroidBridge"};
        if (std::any_of(kOwnNames.begin(), kOwnNames.end(), [value](std::string_view name) {
                return name.find(value) != std::string_view::npos;
            })) {
            continue;
        }
        secrets.emplace_back(value);
    }
    return secrets;
}

// Swaps letters by 13 and digits by 5, so "abc123" becomes "nop678". Length and kinds of character
// stay the same, so the input keeps its shape. A value made only of dashes and underscores is its
// own twin.
std::string WithTwinOf(std::string_view text, std::string_view value) {
    std::string twin(value);
    for (char& c : twin) {
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>('a' + (c - 'a' + 13) % 26);
        else if (c >= 'A' && c <= 'Z')
            c = static_cast<char>('A' + (c - 'A' + 13) % 26);
        else if (c >= '0' && c <= '9')
            c = static_cast<char>('0' + (c - '0' + 5) % 10);
    }
    std::string result(text);
    // An empty value would match at every step without moving forward, and the loop would not end.
    if (value.empty()) return result;
    for (size_t at = result.find(value); at != std::string::npos; at = result.find(value, at + twin.size())) {
        result.replace(at, value.size(), twin);
    }
    return result;
}

// Tells a leak from a word the system writes anyway: if the value is still logged after its twin
// replaced it in the input, it did not come from there and is dropped. The road may run several
// times with only the log cleared between runs, so it must bear repetition.
std::vector<std::string> SecretsNotOwnWords(FuzzEnvironment& env, std::string_view input,
                                            const std::function<void(std::string_view)>& road) {
    const auto logged = [&env](const std::string& value) {
        // A plain substring search is wider than the token match of the final check, so no value
        // that check could report escapes the twin test.
        return std::any_of(env.Log().begin(), env.Log().end(),
                           [&value](const FuzzEnvironment::LogLine& line) {
                               return line.message.find(value) != std::string::npos;
                           });
    };
    std::vector<std::string> secrets = SecretValuesIn(input);
    env.ClearLog();
    road(input);
    std::vector<std::string> own;
    for (const std::string& secret : secrets) {
        if (logged(secret)) own.push_back(secret);
    }
    for (const std::string& secret : own) {
        env.ClearLog();
        road(WithTwinOf(input, secret));
        if (logged(secret)) std::erase(secrets, secret);
    }
    // The twin runs have overwritten the log. Callers check it after this returns, so it must
    // again hold the run of the real input.
    if (!own.empty()) {
        env.ClearLog();
        road(input);
    }
    // The planted key and IV are never the road's own words: they come from the settings, not
    // from the input, so a twin input leaves them where they were.
    secrets.emplace_back(kPlantedCipherKey);
    secrets.emplace_back(kPlantedCipherIv);
    return secrets;
}

void WriteFile(const std::filesystem::path& path, std::string_view contents) {
    std::filesystem::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(contents.data(), static_cast<std::streamsize>(contents.size()));
}

}  // namespace Fuzz
