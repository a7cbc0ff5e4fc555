/*
 * Sends messages to the engine log by level and, separately, appends lines to a local file. The
 * level methods all end in DoLog or DoLogFormat, which ask ChannelOf for the engine channel and
 * drop the message if the level is unknown. LogLocal bypasses the engine log: it builds the entry,
 * settles the path under a lock, and leaves the writing to AppendEntry. The path is the only state
 * kept here.
 */
#include "ThirdParty/Wrapper/LogUtils.h"

#include <cxxabi.h>
#include <fcntl.h>
#include <fmt/format.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <system_error>
#include <typeinfo>

#include "Platform/Engine/Application.h"
#include "Platform/Engine/Debug.h"
#include "Platform/Engine/LogText.h"
#include "Platform/Engine/ResetRegistration.h"
#include "ThirdParty/Wrapper/ManagedThreadId.h"

namespace ThirdParty::Extensions {

namespace {

// The mutex guards the path and also serialises the file writes. An empty path means that none has
// been chosen yet.
struct LocalLog {
    std::mutex mutex;
    std::string path;
};

LocalLog& Local() {
    static LocalLog local;
    return local;
}

// Takes the error number as an argument, so the caller captures errno before formatting or another
// system call can change it.
[[noreturn]] void RaiseFileError(int error, std::string_view what, const std::string& path) {
    throw std::system_error(error, std::generic_category(), fmt::format("LogLocal cannot {} {}", what, path));
}

// Opens, appends and closes, so that another process reading or rotating the file never finds
// it held open by us. O_APPEND makes each write land at the current end.
void AppendEntry(const std::string& path, std::string_view entry) {
    // O_CREAT makes a missing file but not a missing folder. The mode 0644 applies only on
    // creation and is narrowed by the process's umask.
    const int fd = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0) RaiseFileError(errno, "open", path);
    size_t written = 0;
    // A write may accept only part of the data. If 12 of 20 bytes are taken, the next pass sends
    // the remaining 8 from offset 12.
    while (written < entry.size()) {
        const ssize_t n = ::write(fd, entry.data() + written, entry.size() - written);
        if (n < 0) {
            // Interrupted by a signal before anything was written, so the same range is tried
            // again.
            if (errno == EINTR) continue;
            // Saved first because close may overwrite errno, and the exception should carry the
            // write's error.
            const int error = errno;
            ::close(fd);
            RaiseFileError(error, "append to", path);
        }
        written += static_cast<size_t>(n);
    }
    // Some file systems report a failed write only at close, so its result is checked as well.
    if (::close(fd) != 0) RaiseFileError(errno, "close", path);
}

// The separate flag is needed because an unknown level also returns the Log channel, merely as a
// filler. An enum with a fixed underlying type can hold numbers outside its named values, so the
// code after the switch is reachable.
Engine::LogType ChannelOf(LOG_LEVEL level, bool& known) {
    known = true;
    switch (level) {
        case LOG_LEVEL::INFO:
            return Engine::LogType::Log;
        case LOG_LEVEL::WARNING:
            return Engine::LogType::Warning;
        case LOG_LEVEL::ERROR:
        case LOG_LEVEL::EXCEPTION:
            return Engine::LogType::Error;
    }
    known = false;
    return Engine::LogType::Log;
}

}  // namespace

void LogUtils::Log(std::string_view message) { DoLog(LOG_LEVEL::INFO, message); }
void LogUtils::LogWarning(std::string_view message) { DoLog(LOG_LEVEL::WARNING, message); }
void LogUtils::LogError(std::string_view message) { DoLog(LOG_LEVEL::ERROR, message); }
void LogUtils::LogException(std::string_view message) { DoLog(LOG_LEVEL::EXCEPTION, message); }
// The text is a temporary string that lives until this call ends, long enough for the view passed
// on.
void LogUtils::LogException(const std::exception& e) { LogException(ExceptionText(e)); }

void LogUtils::LogFormat(std::string_view format, std::span<const Engine::FormatArg> args) {
    DoLogFormat(LOG_LEVEL::INFO, format, args);
}
void LogUtils::LogWarningFormat(std::string_view format, std::span<const Engine::FormatArg> args) {
    DoLogFormat(LOG_LEVEL::WARNING, format, args);
}
void LogUtils::LogErrorFormat(std::string_view format, std::span<const Engine::FormatArg> args) {
    DoLogFormat(LOG_LEVEL::ERROR, format, args);
}

void LogUtils::DoLog(LOG_LEVEL nLogLevel, std::string_view message) {
    bool known = false;
    const Engine::LogType channel = ChannelOf(nLogLevel, known);
    if (known) Engine::Debug::Write(channel, message);
}

void LogUtils::DoLogFormat(LOG_LEVEL nLogLevel, std::string_view format,
                           std::span<const Engine::FormatArg> args) {
    bool known = false;
    const Engine::LogType channel = ChannelOf(nLogLevel, known);
    // Formatting happens only for a known level, so a malformed format passed with an unknown
    // level raises nothing.
    if (known) Engine::Debug::Write(channel, Engine::StringFormat::Format(format, args));
}

void LogUtils::LogLocal(std::string_view message) {
    // Built before the lock is taken, which keeps formatting out of the locked section. Thread 7
    // gives "07 : text" and thread 123 gives "123 : text", since the width is a minimum.
    const std::string entry = fmt::format("{:02} : {}\n", ManagedThreadId::Current(), message);
    LocalLog& local = Local();
    std::lock_guard lock(local.mutex);
    if (local.path.empty()) {
        const std::string folder = Engine::Application::persistentDataPath();
        // Joining an empty folder would write "/local.log" at the file-system root.
        if (folder.empty()) {
            throw std::system_error(std::make_error_code(std::errc::no_such_file_or_directory),
                                    "LogLocal: the application has no persistent-data folder");
        }
        // Stored only once a folder is known, so a call that failed above leaves the path empty
        // and the next call asks again.
        local.path = folder + "/local.log";
    }
    AppendEntry(local.path, entry);
}

std::string LogUtils::strLocalPath() {
    std::lock_guard lock(Local().mutex);
    return Local().path;
}

// An empty path returns LogLocal to choosing the default on its next call; ResetForTests relies on
// this.
void LogUtils::SetStrLocalPath(std::string path) {
    std::lock_guard lock(Local().mutex);
    Local().path = std::move(path);
}

void LogUtils::ResetForTests() { SetStrLocalPath({}); }

std::string LogUtils::ExceptionText(const std::exception& e) {
    // Applied to a reference to a polymorphic type, typeid gives the object's actual class, so a
    // std::runtime_error is not reported as std::exception.
    const char* mangled = typeid(e).name();
    int status = 0;
    // The demangler allocates its result with malloc, so the pointer must release it with free,
    // not delete.
    std::unique_ptr<char, void (*)(void*)> demangled(abi::__cxa_demangle(mangled, nullptr, nullptr, &status),
                                                     std::free);
    // If demangling fails, the mangled name is used, so the text still identifies the type.
    const std::string typeName = (status == 0 && demangled) ? demangled.get() : mangled;
    return fmt::format("{}: {}", typeName, Engine::LogText::Escape(e.what()));
}

}  // namespace ThirdParty::Extensions

namespace {

const Engine::ResetRegistration kReset{Engine::ResetLayer::Services, "LogUtils",
                                       &ThirdParty::Extensions::LogUtils::ResetForTests};

}  // namespace
