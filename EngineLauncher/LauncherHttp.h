#pragma once

// The launcher's one-shot GET: the streaming client first, the engine's request as the
// fallback. The first attempt counts when it answers 2xx or 304; any other answer, a transfer
// error or no answer within its overall deadline (NetSettings) starts the second attempt, which
// the engine's request makes with a time-out of WEB_GET_TIMEOUT seconds. Exactly one of the two
// callbacks runs, later, on the main thread, at the network phase of a frame or in the host's
// routines; none runs once the host is gone, and an inactive host runs no second attempt.
//
//   LauncherHttp::Get(launcher, url,
//                     [](std::optional<std::vector<uint8_t>> body, Engine::DateTime date) { ... },
//                     [] { ... });
//
// A zero-byte body reaches the success callback as no body. What a callback raises is logged
// and goes no further. Main thread.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "Platform/Engine/DateTime.h"
#include "Platform/Engine/MonoBehaviour.h"
#include "Platform/Engine/Routine.h"

namespace Net {
class WebRequest;
}

class LauncherHttp {
public:
    LauncherHttp() = delete;

    using HttpSuccess =
        std::function<void(std::optional<std::vector<uint8_t>> body, Engine::DateTime serverDate)>;
    using HttpFailure = std::function<void()>;

    // The second attempt's time-out, in seconds.
    static constexpr int WEB_GET_TIMEOUT = 30;

    // One GET whose routines run on `host`; nothing happens when the host is absent or gone.
    static void Get(Engine::MonoBehaviour* host, const std::string& strUrl, HttpSuccess onSuccess,
                    HttpFailure onFailure);

    // The server date of a response from its "DATE" header (any case): a date with a zone is that
    // instant in local time, one without is taken as UTC; absent or unreadable, the device's
    // current local time.
    static Engine::DateTime ServerDate(const std::optional<std::string>& dateHeader);

private:
    static Engine::Routine FirstAttempt(Engine::WeakRef<Engine::MonoBehaviour> host, std::string strUrl,
                                        HttpSuccess onSuccess, std::function<void()> fallback);
    // The request and its handlers, made outside the routine's frame so that no capturing lambda
    // lives in a coroutine body (g++ 12 mishandles their captures there).
    static void SendFirstAttempt(Engine::WeakRef<Engine::MonoBehaviour> host, std::string strUrl,
                                 HttpSuccess onSuccess, std::function<void()> fallback);
    static Engine::Routine SecondAttempt(std::string strUrl, HttpSuccess onSuccess, HttpFailure onFailure);
    static void AnswerSecondAttempt(Net::WebRequest& request, const HttpSuccess& onSuccess,
                                    const HttpFailure& onFailure);
};
