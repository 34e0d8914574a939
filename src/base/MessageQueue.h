#pragma once
#include "base/MessageTarget.h"
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <optional>

// A thread-safe queue of posted messages for front ends without a window system.
class MessageQueue : public MessageTarget {
public:
    struct Message {
        uint32_t message;
        uintptr_t wParam;
        intptr_t lParam;
    };

    void Post(uint32_t message, uintptr_t wParam, intptr_t lParam) override;
    // Waits at most timeoutMs (-1: without limit) for the next message.
    std::optional<Message> Take(int32_t timeoutMs = 0);
    size_t Size();

private:
    std::mutex mutex;
    std::condition_variable arrived;
    std::deque<Message> messages;
};
