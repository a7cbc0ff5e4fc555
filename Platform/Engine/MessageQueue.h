#pragma once

// Messages addressed to a scene object by name and a method name, with one text argument.
// This is how the Java side answers: it may post from any thread; the player delivers the
// queue on the main thread at the start of the next frame, first in, first out, to every
// component of the named (active) object that registered a handler under that method name.
// A message to a missing object, or one no component handles, is dropped with a warning.
//
//   Engine::SendMessage("ThirdPartyWrapper", "InitSDKResult", "0");

#include <deque>
#include <mutex>
#include <string>

namespace Engine {

struct QueuedMessage {
    std::string objectName;
    std::string methodName;
    std::string text;
};

class MessageQueue {
public:
    static MessageQueue& Instance();

    void Post(QueuedMessage message);
    // Takes every queued message, oldest first. Messages posted while the caller delivers
    // these wait for the next frame.
    std::deque<QueuedMessage> TakeAll();
    size_t Size() const;
    // A copy of the queued messages, oldest first, leaving the queue as it is.
    std::deque<QueuedMessage> Peek() const;
    static void ResetForTests();

private:
    mutable std::mutex mutex_;
    std::deque<QueuedMessage> queue_;
};

// Safe from any thread.
void SendMessage(std::string objectName, std::string methodName, std::string text);

}  // namespace Engine
