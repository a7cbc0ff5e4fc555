#include "Platform/Engine/MessageQueue.h"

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
    taken.swap(queue_);
    return taken;
}

size_t MessageQueue::Size() const {
    std::lock_guard lock(mutex_);
    return queue_.size();
}

void MessageQueue::Reset() {
    std::lock_guard lock(mutex_);
    queue_.clear();
}

void SendMessage(std::string objectName, std::string methodName, std::string text) {
    MessageQueue::Instance().Post({std::move(objectName), std::move(methodName), std::move(text)});
}

}  // namespace Engine
