#pragma once

// Reaches the launcher component's HTTP retry unit and routine, and the tip's stored action,
// for the tests of the HTTP GET and its retry unit.

#include <functional>
#include <memory>

#include "EngineLauncher/ready.h"

class ReadyHttpPeer {
public:
    using Unit = ready::RetryHttpGetUnit;
    using LoadType = ready::EN_LOAD_TYPE;

    static std::shared_ptr<Unit> MakeUnit(std::string url) {
        auto unit = std::make_shared<Unit>();
        unit->url = std::move(url);
        return unit;
    }
    static Engine::Coroutine StartRetry(ready& launcher, std::shared_ptr<Unit> unit) {
        return launcher.StartCoroutine(launcher.RetryHttpGet(std::move(unit)));
    }
    static const std::function<void()>& TipOk(const ready& launcher) { return launcher.tip_.firstAction(); }
    static constexpr int WebGetTimeout() { return ready::WEB_GET_TIMEOUT; }
};
