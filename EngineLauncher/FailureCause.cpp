#include "EngineLauncher/FailureCause.h"

#include <chrono>
#include <ctime>

#include "Platform/Engine/LogText.h"
#include "Platform/Net/HTTPRequest.h"
#include "Platform/Net/WebRequest.h"
#include "ThirdParty/Wrapper/LogUtils.h"

namespace {

// This machine's clock in UTC, as a certificate's validity is given.
std::string MachineClock() {
    const std::time_t now = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
    std::tm utc{};
    ::gmtime_r(&now, &utc);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S UTC", &utc);
    return text;
}

bool Mentions(const std::string& text, std::string_view part) { return text.find(part) != std::string::npos; }

}  // namespace

std::string FailureCause::OfTransportError(const std::string& error) {
    if (Mentions(error, "certificate is not yet valid")) {
        return error + "; this machine's clock reads " + MachineClock() + ": is it behind?";
    }
    if (Mentions(error, "certificate has expired")) {
        return error + "; this machine's clock reads " + MachineClock() + ": is it ahead, or the certificate old?";
    }
    return error;
}

std::string FailureCause::OfRequest(const Net::WebRequest& request, long seconds) {
    if (!request.isDone()) return "no answer within " + std::to_string(seconds) + " s";
    const std::string& error = request.error();
    if (request.responseCode() >= 400) {
        return "HTTP status " + std::to_string(request.responseCode()) + (error.empty() ? "" : " (" + error + ")");
    }
    if (error == "Request timeout") return "time-out after " + std::to_string(seconds) + " s";
    if (error.empty()) return "an empty answer (HTTP status " + std::to_string(request.responseCode()) + ")";
    return OfTransportError(error);
}

std::string FailureCause::OfStream(Net::HTTPRequest& request, long stallSeconds) {
    const Net::HTTPRequest::States state = request.State();
    const std::string& error = request.Exception();
    if (state == Net::HTTPRequest::States::TimedOut) {
        return "the transfer stalled: it waited " + std::to_string(stallSeconds) + " s with no progress" +
               (error.empty() ? "" : " (" + error + ")");
    }
    if (const Net::HTTPResponse* response = request.Response();
        response != nullptr && !response->IsSuccess()) {
        return "HTTP status " + std::to_string(response->StatusCode()) +
               (response->Message().empty() ? "" : " (" + response->Message() + ")");
    }
    if (error.empty()) return "the transfer failed";
    return OfTransportError(error);
}

std::string FailureCause::OfFile(std::string_view what, const std::string& path, std::string_view systemWords) {
    return std::string(what) + " " + path + ": " + std::string(systemWords);
}

void FailureCause::Log(const std::string& url, const std::string& cause) {
    std::string line(kPrefix);
    if (!url.empty()) line += "GET " + url + ": ";
    line += cause;
    ThirdParty::Extensions::LogUtils::LogWarning(Engine::LogText::Escape(line));
}
