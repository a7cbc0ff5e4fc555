/*
 * Turns unfinished work into readable descriptions, and descriptions into test failures. Finding
 * and reporting are separate steps: the finders only read state and return text, so a caller can
 * inspect the result without failing the test. A kind that was allowed is skipped before its
 * engine state is even queried.
 */
#include "tests/support/LeftoverCheck.h"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include "Platform/Engine/MessageQueue.h"
#include "Platform/Engine/RoutineScheduler.h"
#include "Platform/Engine/SceneManager.h"

namespace TestSupport {

namespace {

// Only a count of exactly 1 takes the singular, as in "1 running routine" and "2 running
// routines".
std::string Counted(size_t count, const char* singular, const char* plural) {
    return fmt::format("{} {}", count, count == 1 ? singular : plural);
}

}  // namespace

std::vector<std::string> LeftoverCheck::EngineLeftovers() const {
    std::vector<std::string> found;
    if (!Allows(Leftover::Messages)) {
        // The queue is examined by peeking, since the check must not deliver the messages it is
        // looking for.
        const auto messages = Engine::MessageQueue::Instance().Peek();
        if (!messages.empty()) {
            std::vector<std::string> targets;
            for (const auto& message : messages) {
                targets.push_back(fmt::format("{}.{}", message.objectName, message.methodName));
            }
            // Two queued messages give one description, such as "2 undelivered messages (A.Start,
            // B.Stop)", so the list grows by one entry per kind, not per message.
            found.push_back(fmt::format(
                "{} ({})", Counted(messages.size(), "undelivered message", "undelivered messages"),
                fmt::join(targets, ", ")));
        }
    }
    if (!Allows(Leftover::Routines)) {
        const size_t running = Engine::RoutineScheduler::Instance().RunningCount();
        if (running != 0) found.push_back(Counted(running, "running routine", "running routines"));
    }
    if (!Allows(Leftover::SceneLoad)) {
        if (auto scene = Engine::SceneManager::PendingSceneName()) {
            found.push_back(fmt::format("a pending load of scene '{}'", *scene));
        }
    }
    return found;
}

std::vector<std::string> LeftoverCheck::JavaHandleLeftovers(size_t liveHandles) const {
    // The caller supplies the count, so this check needs no access to the Java backend and can run
    // after the engine reset.
    if (Allows(Leftover::JavaHandles) || liveHandles == 0) return {};
    return {Counted(liveHandles, "unreleased Java handle", "unreleased Java handles")};
}

void LeftoverCheck::Report(const std::vector<std::string>& leftovers) {
    for (const std::string& leftover : leftovers) ADD_FAILURE() << "The test left work behind: " << leftover;
}

}  // namespace TestSupport
