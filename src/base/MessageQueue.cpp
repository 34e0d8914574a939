/*
 * Hands messages between threads in posting order: Post appends under the mutex and wakes one
 * waiter, and Take removes the oldest.
 */
#include "base/MessageQueue.h"
#include <chrono>

void MessageQueue::Post(uint32_t message, uintptr_t wParam, intptr_t lParam)
{
    {
        std::lock_guard<std::mutex> guard(mutex);
        messages.push_back({message, wParam, lParam});
    }
    arrived.notify_one();
}

std::optional<MessageQueue::Message> MessageQueue::Take(int32_t timeoutMs)
{
    std::unique_lock<std::mutex> guard(mutex);
    auto ready = [this] { return !messages.empty(); };
    // The predicate is tested before any waiting, so a timeout of 0 just polls, and a spurious
    // wake-up goes back to waiting.
    if (timeoutMs < 0)
        arrived.wait(guard, ready);
    else if (!arrived.wait_for(guard, std::chrono::milliseconds(timeoutMs), ready))
        return std::nullopt;
    Message m = messages.front();
    messages.pop_front();
    return m;
}

size_t MessageQueue::Size()
{
    std::lock_guard<std::mutex> guard(mutex);
    return messages.size();
}
