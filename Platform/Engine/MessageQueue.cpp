/*
 * One process-wide deque carries messages from posting threads to whoever takes them, with each
 * access under its mutex.
 */
#include "Platform/Engine/MessageQueue.h"

#include "Platform/Engine/ResetRegistration.h"

namespace Engine {

MessageQueue& MessageQueue::Instance() {
    static MessageQueue queue;
    return queue;
}

void MessageQueue::Post(QueuedMessage message) {
    std::lock_guard lock(mutex_);
    queue_.push_back(std::move(message));
}

std::deque<QueuedMessage> MessageQueue::TakeAll() {
    std::lock_guard lock(mutex_);
    std::deque<QueuedMessage> taken;
    // The swap empties the queue in constant time, and the caller works through the batch with the
    // mutex released, so a handler that posts does not deadlock.
    taken.swap(queue_);
    return taken;
}

std::deque<QueuedMessage> MessageQueue::Peek() const {
    std::lock_guard lock(mutex_);
    return queue_;
}

size_t MessageQueue::Size() const {
    std::lock_guard lock(mutex_);
    // Only a snapshot: another thread may post before the caller uses it.
    return queue_.size();
}

void MessageQueue::ResetForTests() {
    MessageQueue& queue = Instance();
    std::lock_guard lock(queue.mutex_);
    queue.queue_.clear();
}

void SendMessage(std::string objectName, std::string methodName, std::string text) {
    MessageQueue::Instance().Post({std::move(objectName), std::move(methodName), std::move(text)});
}

}  // namespace Engine

namespace {

const Engine::ResetRegistration kReset{Engine::ResetLayer::Engine, "MessageQueue",
                                       &Engine::MessageQueue::ResetForTests};

}  // namespace
