#pragma once

// The retry unit: a GET (LauncherHttp) repeated for as long as the player asks for it. Its
// routine sends the request, and after a failure shows the retry tip, whose button starts the
// next attempt; it ends once the body is loaded or the unit's owner terminates it. The unit's
// record is shared between its owner, the routine and the request's handlers, so a late handler
// always writes into a live record, even after the routine ended.
//
//   auto unit = std::make_shared<RetryHttpGet::RetryHttpGetUnit>();
//   unit->url = url;
//   launcher.StartCoroutine(retry.Run(unit));
//   ... each frame: if (unit->loadType == RetryHttpGet::EN_LOAD_TYPE::LOADED) use(unit->bys);
//
// The routine runs on the host it was made for, which also owns this part and its requests; the
// tip window is reached through the callbacks given at construction. Main thread.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "EngineLauncher/LauncherTips.h"
#include "Platform/Engine/MonoBehaviour.h"
#include "Platform/Engine/Routine.h"

class RetryHttpGet {
public:
    enum class EN_LOAD_TYPE : int {
        INIT = 0,
        LOADING = 1,
        LOADED = 2,
        LOADERROR = 3,
        LOADWAITCONTINUE = 4,
        TERMINATION = 5,
    };

    class RetryHttpGetUnit {
    public:
        std::string url;
        // The tip's text after a failure; the "LoadResFail" string when empty.
        std::string retryTip;
        EN_LOAD_TYPE loadType = EN_LOAD_TYPE::INIT;
        std::optional<std::vector<uint8_t>> bys;
    };

    // The retry tip is shown on the launcher's tip window.
    using Tip = LauncherTips;

    RetryHttpGet(Engine::MonoBehaviour& host, Tip tip) : host_(&host), tip_(std::move(tip)) {}
    // Bound to its host: a copy would run on the original's.
    RetryHttpGet(const RetryHttpGet&) = delete;
    RetryHttpGet& operator=(const RetryHttpGet&) = delete;

    // The retry routine for `unit`, to be started on the host; an absent unit is logged.
    Engine::Routine Run(std::shared_ptr<RetryHttpGetUnit> unit);

private:
    // The routine's request and its tip, made outside the routine's frame so that no capturing
    // lambda lives in a coroutine body (g++ 12 mishandles their captures there).
    void SendRequest(const std::shared_ptr<RetryHttpGetUnit>& unit);
    void ShowTip(const std::shared_ptr<RetryHttpGetUnit>& unit, std::function<void()>& retryAction);

    Engine::MonoBehaviour* host_;
    Tip tip_;
};
