#pragma once

// The host's standard output: every engine log line as it is written ("[Log] text") and, when
// headless, what the launcher shows as it changes:
//   step: <loading-tip text>
//   tip: <text> [<first button>] [<second button>]     (only the buttons shown)
//   progress: <percent text>
//   maintenance: <text> [<button>]        notice: <text> [<button>]
//   hand-over: resVersion=<n> platform=<n> launch=<launch string> server=<server info>
//   game: edition=<the handed-over module's edition>
// After the hand-over the launcher's screen belongs to the game: nothing more of it is written,
// only log lines. A log line whose text begins with "cause: " is the launcher's one line on why
// a step failed; the last one is kept for the host's closing line.
// On a terminal the progress is one line redrawn in place with '\r'; otherwise it is written as
// a line each time it reaches another tenth. The download's step text, which changes with every
// fragment, is written each time the download reaches another tenth. Texts are escaped, so a text cannot
// forge a line.
//
//   Host::HeadlessOutput out(std::cout, isatty(1), /*showTexts=*/true);
//   Engine::Debug::SetSink([&](Engine::LogType type, std::string_view line) { out.LogLine(type, line); });
//   ... after each frame: out.Show(Host::LauncherView::Of(*launcher));
//
// LogLine may run on any thread (the engine log is written from worker threads); the rest runs
// on the main thread. One lock orders the writes.

#include <mutex>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>

#include "Platform/Engine/Debug.h"

namespace Host {

struct LauncherView;

class HeadlessOutput {
public:
    HeadlessOutput(std::ostream& out, bool terminal, bool showTexts);

    void LogLine(Engine::LogType type, std::string_view message);
    // Writes what changed since the last view.
    void Show(const LauncherView& view);
    // The hand-over line, from the sample game's record of its call ("resVersion=1003;platform=
    // 701;launch=...;server=...;calls=1"); nullopt when the record is not of that form.
    static std::optional<std::string> HandOverLine(const std::string& lastCall);
    void HandOver(const std::string& line);
    // A line of the host's own about how the run ends.
    void Ending(const std::string& line);
    // The text of the last "cause: " log line, without that prefix; the last error line when no
    // such line came; empty when neither did.
    std::string LastCause();
    // The line after the hand-over that names the edition of the module handed over to, so that
    // a run shows which build of the game it ran.
    static std::string EditionLine(const std::string& edition);
    // Ends a progress line left open on a terminal.
    void Finish();

private:
    // Writes a whole line, ending an open progress line first. Holds the lock.
    void WriteLine(std::string_view line);

    std::mutex mutex_;
    std::ostream& out_;
    bool terminal_;
    bool showTexts_;
    bool progressOpen_ = false;
    bool handedOver_ = false;
    std::string lastCause_;
    std::string lastError_;
    std::optional<std::string> step_;
    std::optional<std::string> tip_;
    std::optional<std::string> progress_;
    std::optional<std::string> maintenance_;
    std::optional<std::string> notice_;
    int progressTenth_ = -1;
    // The tenth of the download the step text last written showed; -1 for other steps.
    int stepTenth_ = -1;
};

}  // namespace Host
