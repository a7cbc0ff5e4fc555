/*
 * Keeps one process-wide record of the newest CreateNew call and a running count, and hands it
 * back as text through LastCall.
 */
#include "Game/GameManager.h"

#include <stdexcept>

#ifndef GAME_MODULE_EDITION
#define GAME_MODULE_EDITION "1"
#endif

namespace {

struct Recorded {
    std::string lastCall;
    int calls = 0;
};

// Built on the first call and shared by later ones, so CreateNew writes the same object that
// LastCall reads.
Recorded& State() {
    static Recorded recorded;
    return recorded;
}

}  // namespace

void GameManager::CreateNew(int resVersion, int fullPlatformCode, std::string launch,
                            std::string serverInfo) {
    Recorded& state = State();
    ++state.calls;
    state.lastCall = "resVersion=" + std::to_string(resVersion) +
                     ";platform=" + std::to_string(fullPlatformCode) + ";launch=" + launch +
                     ";server=" + serverInfo + ";calls=" + std::to_string(state.calls);
}

std::string GameManager::LastCall() { return State().lastCall; }

std::string GameManager::Edition() { return GAME_MODULE_EDITION; }

void GameManager::Fail(std::string message) { throw std::runtime_error(message); }
