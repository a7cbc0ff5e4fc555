#pragma once

// The app version gates' tips and the store road. The forced gate shows the one-button update
// tip, the optional gate the two-button one whose second button goes on to the resource update.
// Confirming takes the store road: the publisher's own update when it has one, else its download
// URL, else the store-update document, which names the store to open, a page or a message. The
// update tip stays up on every road: the player may come back from the store or the browser and
// choose again.
//
//   StoreUpdate store(launcher, {.stringByKey = ..., .showSingle = ..., ..., .exitApp = ...});
//   store.OnNewVersionBigVersionUpdate();
//
// The owner's facts are asked for when they are needed. The request's routines run on the host;
// no answer, tip button or publisher callback does anything once the host is gone. Main thread.

#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "EngineLauncher/HostBound.h"
#include "EngineLauncher/LauncherTips.h"
#include "Platform/Engine/MonoBehaviour.h"
#include "Platform/Engine/Object.h"

class StoreUpdate {
public:
    struct Owner {
        // The launcher's tip window and strings.
        LauncherTips tips;
        std::function<void()> hideLoading;
        // The store-update document's URL, from the configuration.
        std::function<std::string()> appStoreURL;
        // The player declined the optional update: the resource update goes on.
        std::function<void()> declined;
        // The document's message was acknowledged: the app quits.
        std::function<void()> exitApp;
    };

    StoreUpdate(Engine::MonoBehaviour& host, Owner owner) : host_(&host), owner_(std::move(owner)) {}
    // Bound to its host: a copy would run on the original's.
    StoreUpdate(const StoreUpdate&) = delete;
    StoreUpdate& operator=(const StoreUpdate&) = delete;

    // The forced gate's tip and the optional gate's.
    void OnNewVersionBigVersionUpdate();
    void OnOptimizeVersionBigVersionUpdate();
    void OnCancelNewVersionBigVersionUpdate();
    // The store road: the publisher's own update, else its download URL, else the store-update
    // document.
    void OnConfirmNewVersionBigVersionUpdate();
    void OnConfirmNewVersionBigVersionUpdateWithInside();
    // The store-update document's body, as the request hands it over.
    void OnStoreUpdateDocument(const std::vector<uint8_t>& body);
    void ShowStoreUpdateDocumentFail();

private:
    // An action on this part that does nothing once the host is gone (the host owns the part).
    template <typename F>
    std::function<void()> WhileAlive(F action) {
        return HostBound(host_, this, std::move(action));
    }

    Engine::MonoBehaviour* host_;
    Owner owner_;
};
