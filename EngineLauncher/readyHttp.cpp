// The launcher's entry points of the HTTP GET and its retry unit: the work is in LauncherHttp
// and RetryHttpGet.

#include <string>
#include <utility>

#include "EngineLauncher/LauncherHttp.h"
#include "EngineLauncher/RetryHttpGet.h"
#include "EngineLauncher/ready.h"

void ready::HttpGet(Engine::MonoBehaviour* host, const std::string& strUrl, HttpSuccess onSuccess,
                    HttpFailure onFailure) {
    LauncherHttp::Get(host, strUrl, std::move(onSuccess), std::move(onFailure));
}

Engine::DateTime ready::ServerDate(const std::optional<std::string>& dateHeader) {
    return LauncherHttp::ServerDate(dateHeader);
}
