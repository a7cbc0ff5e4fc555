#include "Host/HeadlessOutput.h"

#include <cmath>

#include "Host/LauncherView.h"
#include "Host/LoadingBarFill.h"
#include "Platform/Engine/LogText.h"

namespace Host {

HeadlessOutput::HeadlessOutput(std::ostream& out, bool terminal, bool showTexts)
    : out_(out), terminal_(terminal), showTexts_(showTexts) {}

void HeadlessOutput::LogLine(Engine::LogType type, std::string_view message) {
    std::lock_guard lock(mutex_);
    constexpr std::string_view kCause = "cause: ";
    if (message.starts_with(kCause)) lastCause_ = std::string(message.substr(kCause.size()));
    if (type == Engine::LogType::Error) lastError_ = std::string(message);
    WriteLine("[" + std::string(Engine::LogTypeName(type)) + "] " + std::string(message));
}

std::string HeadlessOutput::LastCause() {
    std::lock_guard lock(mutex_);
    return lastCause_.empty() ? lastError_ : lastCause_;
}

void HeadlessOutput::Ending(const std::string& line) {
    std::lock_guard lock(mutex_);
    WriteLine(line);
}

void HeadlessOutput::Show(const LauncherView& view) {
    if (!showTexts_) return;
    std::lock_guard lock(mutex_);
    if (handedOver_) return;
    if (view.step != step_) {
        step_ = view.step;
        // The download's step text changes with every fragment: it is written once a tenth.
        int tenth =
            view.downloadPercent ? static_cast<int>(std::floor(*view.downloadPercent / 10 + 1e-9)) : -1;
        bool due = !view.downloadPercent || tenth != stepTenth_;
        stepTenth_ = tenth;
        if (step_ && !step_->empty() && due) WriteLine("step: " + Engine::LogText::Escape(*step_));
    }
    if (view.maintenance != maintenance_) {
        maintenance_ = view.maintenance;
        if (maintenance_) WriteLine("maintenance: " + Engine::LogText::Escape(*maintenance_));
    }
    if (view.notice != notice_) {
        notice_ = view.notice;
        if (notice_) WriteLine("notice: " + Engine::LogText::Escape(*notice_));
    }
    std::optional<std::string> tip = view.tipShown ? std::optional(view.TipLine()) : std::nullopt;
    if (tip != tip_) {
        tip_ = tip;
        if (tip_) WriteLine("tip: " + Engine::LogText::Escape(*tip_));
    }
    if (view.progress != progress_) {
        progress_ = view.progress;
        if (!progress_) {
            progressTenth_ = -1;
        } else if (terminal_) {
            out_ << "\rprogress: " << Engine::LogText::Escape(*progress_) << "\x1b[K" << std::flush;
            progressOpen_ = true;
        } else {
            int tenth = static_cast<int>(std::floor(LoadingBarFill::ShareOf(*progress_) * 10 + 1e-9));
            if (tenth != progressTenth_) {
                progressTenth_ = tenth;
                WriteLine("progress: " + Engine::LogText::Escape(*progress_));
            }
        }
    }
}

std::optional<std::string> HeadlessOutput::HandOverLine(const std::string& lastCall) {
    // The launch string and the server info are the game's free texts: each field runs to the
    // next field's name, and the server info to the last ";calls=".
    constexpr std::string_view kFields[] = {"resVersion=", ";platform=", ";launch=", ";server="};
    if (!lastCall.starts_with(kFields[0])) return std::nullopt;
    size_t at[4] = {0, 0, 0, 0};
    for (size_t i = 1; i < 4; ++i) {
        // Each search starts behind the previous field's name, which enforces the order of the
        // fields.
        at[i] = lastCall.find(kFields[i], at[i - 1] + kFields[i - 1].size());
        if (at[i] == std::string::npos) return std::nullopt;
    }
    size_t end = lastCall.rfind(";calls=");
    // A ";calls=" found before the server value belongs to an earlier field. Using it would make
    // stop less than begin and wrap the length in field.
    if (end == std::string::npos || end < at[3] + kFields[3].size()) end = lastCall.size();
    auto field = [&](size_t i, size_t stop) {
        size_t begin = at[i] + kFields[i].size();
        return Engine::LogText::Escape(std::string_view(lastCall).substr(begin, stop - begin));
    };
    return "hand-over: resVersion=" + field(0, at[1]) + " platform=" + field(1, at[2]) +
           " launch=" + field(2, at[3]) + " server=" + field(3, end);
}

void HeadlessOutput::HandOver(const std::string& line) {
    std::lock_guard lock(mutex_);
    handedOver_ = true;
    WriteLine(line);
}

std::string HeadlessOutput::EditionLine(const std::string& edition) {
    return "game: edition=" + Engine::LogText::Escape(edition);
}

void HeadlessOutput::Finish() {
    std::lock_guard lock(mutex_);
    if (progressOpen_) out_ << '\n' << std::flush;
    progressOpen_ = false;
}

void HeadlessOutput::WriteLine(std::string_view line) {
    if (progressOpen_) out_ << '\n';
    progressOpen_ = false;
    out_ << line << '\n' << std::flush;
}

}  // namespace Host
