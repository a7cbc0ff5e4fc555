#include "EngineLauncher/LauncherHttp.h"

#include <exception>
#include <functional>
#include <memory>
#include <string>
#include <utility>

#include "EngineLauncher/FailureCause.h"
#include "Platform/Engine/DateTime.h"
#include "Platform/Engine/Player.h"
#include "Platform/Engine/Time.h"
#include "Platform/Net/HTTPRequest.h"
#include "Platform/Net/NetSettings.h"
#include "Platform/Net/WebRequest.h"
#include "ThirdParty/Wrapper/LogUtils.h"

namespace {

using ThirdParty::Extensions::LogUtils;

// Runs one of the caller's callbacks; what it raises is logged and goes no further.
template <class Call>
void Guarded(Call&& call) {
    try {
        call();
    } catch (const std::exception& error) {
        LogUtils::LogException(error);
    } catch (...) {
        LogUtils::LogException("HttpGet: a callback raised an exception of unknown type");
    }
}

bool FirstAttemptSucceeded(const Net::HTTPResponse* response) {
    if (response == nullptr) return false;
    const int status = response->StatusCode();
    return (status >= 200 && status <= 299) || status == 304;
}

// A zero-byte body counts as no body.
std::optional<std::vector<uint8_t>> BodyOf(const std::vector<uint8_t>& bytes) {
    if (bytes.empty()) return std::nullopt;
    return bytes;
}

// The first attempt in flight, shared by its completion handler and the check of its deadline:
// whichever comes first settles it, and the other then does nothing.
struct FirstAttemptWatch {
    // Weak: the request's handler holds this record, and the network pump holds the request.
    std::weak_ptr<Net::HTTPRequest> request;
    bool settled = false;
    // The player's per-frame check of the deadline, while the attempt is unsettled.
    int deadlinePumpId = 0;
};

void Settle(FirstAttemptWatch& watch) {
    watch.settled = true;
    if (watch.deadlinePumpId != 0) Engine::Player::Instance().RemoveNetworkPump(watch.deadlinePumpId);
    watch.deadlinePumpId = 0;
}

// Runs once a frame in the network phase, after the clients have delivered their completions, so
// an answer that arrives in the deadline's own frame still counts. It is a pump rather than a
// routine of the host: it keeps the deadline whether or not the host is active, and leaves the
// host's routines as they were. At the deadline the request is stopped (no callback follows) and
// the fallback runs (which an inactive host refuses).
void CheckFirstAttemptDeadline(FirstAttemptWatch& watch, const Engine::WeakRef<Engine::MonoBehaviour>& host,
                               const std::function<void()>& fallback, double giveUpAt, long seconds,
                               const std::string& url) {
    if (watch.settled) return;
    // A host that is gone drops its request through the client.
    if (host.get() == nullptr) {
        Settle(watch);
        return;
    }
    // Unscaled: a paused game still gives up on a server that holds the request.
    if (Engine::Time::unscaledTime() < giveUpAt) return;
    Settle(watch);
    if (std::shared_ptr<Net::HTTPRequest> request = watch.request.lock()) request->Abort();
    LogUtils::LogWarningFormat("HttpGet: no answer within {0} s, trying again: {1}", seconds, url);
    Guarded([&] { fallback(); });
}

}  // namespace

// Kept out of the routine's body: the callbacks run from a plain function, not from a lambda
// inside the coroutine frame.
void LauncherHttp::AnswerSecondAttempt(Net::WebRequest& request, const HttpSuccess& onSuccess,
                                       const HttpFailure& onFailure) {
    Guarded([&] {
        // Not done: the time-out ran out on the engine's clock first.
        if (!request.isDone() || !request.error().empty()) {
            FailureCause::Log(request.url(), FailureCause::OfRequest(request, request.timeout));
            if (onFailure) onFailure();
        } else if (Net::DownloadHandler* handler = request.downloadHandler();
                   handler != nullptr && !handler->data().empty()) {
            if (onSuccess) onSuccess(handler->data(), ServerDate(request.GetResponseHeader("DATE")));
        } else {
            FailureCause::Log(request.url(), FailureCause::OfRequest(request, request.timeout));
            if (onFailure) onFailure();
        }
    });
}

Engine::DateTime LauncherHttp::ServerDate(const std::optional<std::string>& dateHeader) {
    if (dateHeader) {
        const std::optional<Engine::DateTime> parsed =
            Engine::DateTime::TryParse(*dateHeader, Engine::DateTimeStyles::AssumeUniversal);
        if (parsed) {
            if (parsed->Kind() == Engine::DateTimeKind::Local) return *parsed;
            // Utc, or a value without zone, which counts as UTC.
            return Engine::DateTime::SpecifyKind(*parsed, Engine::DateTimeKind::Utc).ToLocalTime();
        }
    }
    return Engine::DateTime::Now();
}

void LauncherHttp::Get(Engine::MonoBehaviour* host, const std::string& strUrl, HttpSuccess onSuccess,
                       HttpFailure onFailure) {
    if (!Engine::Object::IsValid(host)) return;
    const Engine::WeakRef<Engine::MonoBehaviour> hostRef(host);
    std::function<void()> fallback = [hostRef, strUrl, onSuccess, onFailure] {
        // A host that is gone or inactive runs no second attempt (the engine refuses the routine).
        if (auto* current = hostRef.get())
            current->StartCoroutine(SecondAttempt(strUrl, onSuccess, onFailure));
    };
    host->StartCoroutine(FirstAttempt(hostRef, strUrl, std::move(onSuccess), std::move(fallback)));
}

Engine::Routine LauncherHttp::FirstAttempt(Engine::WeakRef<Engine::MonoBehaviour> host, std::string strUrl,
                                           HttpSuccess onSuccess, std::function<void()> fallback) {
    SendFirstAttempt(std::move(host), std::move(strUrl), std::move(onSuccess), std::move(fallback));
    co_return;
}

// The request and its completion handler are made outside the routine's frame: the handler
// outlives the routine, which ends as soon as the request is sent. A check on every frame keeps
// the request's overall deadline (NetSettings), after which the fallback runs.
void LauncherHttp::SendFirstAttempt(Engine::WeakRef<Engine::MonoBehaviour> host, std::string strUrl,
                                    HttpSuccess onSuccess, std::function<void()> fallback) {
    auto watch = std::make_shared<FirstAttemptWatch>();
    auto request = Net::HTTPRequest::Create(strUrl, [host, onSuccess, fallback, watch](
                                                        Net::HTTPRequest&, Net::HTTPResponse* response) {
        if (host.get() == nullptr || watch->settled) return;
        Settle(*watch);
        Guarded([&] {
            if (FirstAttemptSucceeded(response)) {
                if (onSuccess)
                    onSuccess(BodyOf(response->Data()), ServerDate(response->GetFirstHeaderValue("DATE")));
            } else {
                fallback();
            }
        });
    });
    watch->request = request;
    // The client drops the request silently once the host is gone.
    request->SetOwner(host.get());
    request->Send();
    const long seconds = Net::NetSettings::Current().smallGetDeadlineSeconds;
    const double giveUpAt = Engine::Time::unscaledTime() + static_cast<double>(seconds);
    watch->deadlinePumpId = Engine::Player::Instance().AddNetworkPump(
        [watch, host, fallback = std::move(fallback), giveUpAt, seconds, url = std::move(strUrl)] {
            CheckFirstAttemptDeadline(*watch, host, fallback, giveUpAt, seconds, url);
        });
}

Engine::Routine LauncherHttp::SecondAttempt(std::string strUrl, HttpSuccess onSuccess,
                                            HttpFailure onFailure) {
    // Held by this routine's frame: a stopped routine aborts the request with it.
    std::shared_ptr<Net::WebRequest> request = Net::WebRequest::Get(strUrl);
    request->timeout = WEB_GET_TIMEOUT;
    request->SendWebRequest();
    // A raw pointer in the predicate: g++ 12 can destroy a temporary's captures twice inside a
    // co_await expression, and the frame's shared pointer keeps the request alive anyway.
    Net::WebRequest* pending = request.get();
    // The request's time-out is kept on the engine's unscaled clock as well, as the first
    // attempt's deadline is: both attempts end by the clock the player runs on, whatever the
    // transfer's own timer says.
    const double giveUpAt = Engine::Time::unscaledTime() + static_cast<double>(pending->timeout);
    co_await Engine::WaitUntil(
        [pending, giveUpAt] { return pending->isDone() || Engine::Time::unscaledTime() >= giveUpAt; });
    AnswerSecondAttempt(*request, onSuccess, onFailure);
    request->Dispose();
}
