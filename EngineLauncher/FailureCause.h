#pragma once

// The one line the launcher logs beside a failed step to say why it failed, in words a person
// can act on: the transport's error (a refused connection, a time-out after so many seconds, a
// refused certificate, naming this machine's clock when the certificate is not valid yet or any
// more), the HTTP status, or the file system's error with its path. The launcher's own tip texts
// stay as they are; this line goes to the log (and so to the host's output) next to them:
//
//   [Warning] cause: GET https://cfg.example.com/clientCfg/700: HTTP status 500 (HTTP/1.1 500 Internal Server Error)
//
// Every such line begins with "cause: " (kPrefix), so a reader of the log can find the last one.

#include <string>
#include <string_view>

namespace Net {
class WebRequest;
class HTTPRequest;
}  // namespace Net

class FailureCause {
public:
    static constexpr std::string_view kPrefix = "cause: ";

    FailureCause() = delete;

    // Why a finished or timed-out one-shot request failed; `seconds` is its time limit.
    static std::string OfRequest(const Net::WebRequest& request, long seconds);
    // Why a streaming request ended without a success; `stallSeconds` is how long a transfer
    // may move under the low-speed limit.
    static std::string OfStream(Net::HTTPRequest& request, long stallSeconds);
    // A transport's error text, with this machine's clock added when the text says that a
    // certificate is not valid yet or has expired (a wrong clock is the usual reason).
    static std::string OfTransportError(const std::string& error);
    // "<what> <path>: <the system's words>".
    static std::string OfFile(std::string_view what, const std::string& path, std::string_view systemWords);

    // Logs "cause: GET <url>: <cause>" (or, with an empty url, "cause: <cause>") at warning
    // level; outside text is escaped.
    static void Log(const std::string& url, const std::string& cause);
};
