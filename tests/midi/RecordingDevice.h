/*
 * Copies each sent message into a Log held by shared pointer, so a test can keep the log and read
 * it apart from the device. Both send calls run between Enter and Leave, which is how overlapping
 * calls are found.
 */
#pragma once
// An output device that keeps what it is sent, and notices calls that overlap.
#include "midi/MidiOutputDevice.h"
#include <atomic>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

class RecordingDevice : public MidiOutputDevice {
public:
    struct Log {
        std::mutex mutex;
        std::vector<std::vector<uint8_t>> messages;
        std::atomic<int> inside {0};
        std::atomic<bool> overlapped {false};
        // The longest message the device takes; the next `lose` sends are lost.
        size_t limit = MaxMessageLength;
        int lose = 0;
    };

    explicit RecordingDevice(std::shared_ptr<Log> log) : log(std::move(log)) {}

    void SendShort(uint32_t message) override
    {
        Enter();
        // Three bytes are kept whatever the status, so a two-byte message shows a third byte too.
        Keep({static_cast<uint8_t>(message), static_cast<uint8_t>(message >> 8), static_cast<uint8_t>(message >> 16)});
        Leave();
    }
    void SendMessage(const uint8_t* bytes, size_t length) override
    {
        Enter();
        // Only this call can lose a message; SendShort keeps everything.
        if (log->lose > 0) {
            --log->lose;
            ++lost;
        } else {
            Keep(std::vector<uint8_t>(bytes, bytes + length));
        }
        Leave();
    }
    size_t MessageLimit() const override { return log->limit; }
    size_t TakeLost() override { return std::exchange(lost, 0); }

private:
    void Enter()
    {
        // A nonzero earlier count means another send has not left yet. The flag then stays set.
        if (log->inside.fetch_add(1) != 0)
            log->overlapped = true;
    }
    void Leave() { log->inside.fetch_sub(1); }
    void Keep(std::vector<uint8_t> message)
    {
        std::lock_guard<std::mutex> guard(log->mutex);
        log->messages.push_back(std::move(message));
    }

    std::shared_ptr<Log> log;
    size_t lost = 0;
};
