#include "EngineLauncher/RetryHttpGet.h"

#include <utility>

#include "EngineLauncher/LauncherHttp.h"
#include "EngineLauncher/StringKeys.h"
#include "Platform/Engine/DateTime.h"
#include "ThirdParty/Wrapper/LogUtils.h"

using ThirdParty::Extensions::LogUtils;

void RetryHttpGet::SendRequest(const std::shared_ptr<RetryHttpGetUnit>& unit) {
    unit->loadType = EN_LOAD_TYPE::LOADING;
    LauncherHttp::Get(
        host_, unit->url,
        [unit](std::optional<std::vector<uint8_t>> body, Engine::DateTime) {
            if (body) {
                unit->bys = std::move(body);
                unit->loadType = EN_LOAD_TYPE::LOADED;
            } else {
                LogUtils::LogErrorFormat("RetryHttpGet RootContent is Null {0}", unit->url);
                unit->loadType = EN_LOAD_TYPE::LOADERROR;
            }
        },
        [unit] {
            LogUtils::LogErrorFormat("RetryHttpGet Fail {0}", unit->url);
            unit->loadType = EN_LOAD_TYPE::LOADERROR;
        });
}

void RetryHttpGet::ShowTip(const std::shared_ptr<RetryHttpGetUnit>& unit,
                           std::function<void()>& retryAction) {
    unit->loadType = EN_LOAD_TYPE::LOADWAITCONTINUE;
    // Made once per routine and reused for every later tip of it. It holds its own copy of the
    // hide callback, since the tip may keep it longer than this part lives.
    if (!retryAction) {
        std::weak_ptr<RetryHttpGetUnit> weakUnit = unit;
        retryAction = [hide = tip_.hide, weakUnit] {
            if (hide) hide();
            if (auto held = weakUnit.lock()) held->loadType = EN_LOAD_TYPE::INIT;
        };
    }
    const std::string text = unit->retryTip.empty() ? tip_.stringByKey(StringKeys::KEY_LOADRESFAIL) : unit->retryTip;
    tip_.showSingle(text, tip_.stringByKey(StringKeys::KEY_YES), retryAction);
}

Engine::Routine RetryHttpGet::Run(std::shared_ptr<RetryHttpGetUnit> unit) {
    if (!unit) {
        LogUtils::LogError("RetryHttpGet Unit Is Null Error");
        co_return;
    }
    unit->loadType = EN_LOAD_TYPE::INIT;
    std::function<void()> retryAction;
    while (true) {
        const EN_LOAD_TYPE state = unit->loadType;
        if (state == EN_LOAD_TYPE::LOADED || state == EN_LOAD_TYPE::TERMINATION) co_return;
        if (state == EN_LOAD_TYPE::INIT) SendRequest(unit);
        if (state == EN_LOAD_TYPE::LOADERROR) ShowTip(unit, retryAction);
        co_await Engine::NextFrame();
    }
}
