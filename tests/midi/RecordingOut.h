#pragma once
// Test doubles for driving the sequence engine deterministically: an output
// that keeps everything it is sent with the tick each track was at, and a time
// source whose clock and timer the test moves by hand.
#include "base/MessageQueue.h"
#include "midi/MIDIOutBase.h"
#include "midi/Player.h"
#include "midi/PlayerTimeSource.h"
#include "model/VDLFile.h"
#include <cstdint>
#include <cstring>
#include <map>
#include <mutex>
#include <string>
#include <vector>

class RecordingOut : public MIDIOutBase {
public:
    enum class Kind { Short, Long, Text, Meta, Tempo, TimeSignature };
    struct Message {
        Kind kind;
        int32_t tick; // the track's tick from the last SetTick (-1 before any)
        int track;
        int port; // -1 for the calls without a port
        std::vector<uint8_t> bytes;
        int value = 0; // Meta: type; Tempo: µs per quarter
    };

    void ShortMsg(int track, int port, uint32_t message) override
    {
        const uint8_t status = static_cast<uint8_t>(message);
        std::vector<uint8_t> bytes {status, static_cast<uint8_t>(message >> 8)};
        if ((status & 0xF0) != 0xC0 && (status & 0xF0) != 0xD0)
            bytes.push_back(static_cast<uint8_t>(message >> 16));
        Keep({Kind::Short, TickOf(track), track, port, std::move(bytes)});
    }
    void LongMsg(int track, int port, const uint8_t* bytes, int length) override
    {
        Keep({Kind::Long, TickOf(track), track, port, std::vector<uint8_t>(bytes, bytes + length)});
    }
    void SetTick(int track, int32_t tick) override
    {
        std::lock_guard<std::mutex> guard(mutex);
        if (ticks.count(track) && tick < ticks[track])
            backwards = true;
        ticks[track] = tick;
    }
    void Text(int track, const char* text, int length) override
    {
        const size_t count = length < 0 ? std::strlen(text) : static_cast<size_t>(length);
        Keep({Kind::Text, TickOf(track), track, -1, std::vector<uint8_t>(text, text + count)});
    }
    void Meta(int track, int type, const uint8_t* bytes, int length) override
    {
        Keep({Kind::Meta, TickOf(track), track, -1, std::vector<uint8_t>(bytes, bytes + length), type});
    }
    void Tempo(int microsecondsPerQuarter) override
    {
        Keep({Kind::Tempo, TickOf(0), 0, -1, {}, microsecondsPerQuarter});
    }
    void TimeSignature(int numerator, int denominator, int keyCode, int clocks) override
    {
        Keep({Kind::TimeSignature, TickOf(0), 0, -1,
            {static_cast<uint8_t>(numerator), static_cast<uint8_t>(denominator), static_cast<uint8_t>(keyCode),
                static_cast<uint8_t>(clocks)}});
    }

    std::vector<Message> Take()
    {
        std::lock_guard<std::mutex> guard(mutex);
        std::vector<Message> taken;
        taken.swap(messages);
        return taken;
    }
    std::vector<Message> All()
    {
        std::lock_guard<std::mutex> guard(mutex);
        return messages;
    }
    // The short and long messages only, without the reset bursts (control 64,
    // 120 and 123 = 0 sent with track 1).
    std::vector<Message> Played()
    {
        std::vector<Message> played;
        for (Message& m : All())
            if ((m.kind == Kind::Short || m.kind == Kind::Long) && !IsResetBurst(m))
                played.push_back(std::move(m));
        return played;
    }
    void Clear()
    {
        std::lock_guard<std::mutex> guard(mutex);
        messages.clear();
    }
    bool WentBackwards() const { return backwards; }
    // Forget everything, the ticks of the tracks included (for a new render).
    void Reset()
    {
        std::lock_guard<std::mutex> guard(mutex);
        messages.clear();
        ticks.clear();
        backwards = false;
    }

    static bool IsResetBurst(const Message& m)
    {
        return m.kind == Kind::Short && m.track == 1 && m.bytes.size() == 3 && (m.bytes[0] & 0xF0) == 0xB0
            && (m.bytes[1] == 64 || m.bytes[1] == 120 || m.bytes[1] == 123) && m.bytes[2] == 0;
    }

private:
    int32_t TickOf(int track)
    {
        std::lock_guard<std::mutex> guard(mutex);
        auto found = ticks.find(track);
        return found == ticks.end() ? -1 : found->second;
    }
    void Keep(Message message)
    {
        std::lock_guard<std::mutex> guard(mutex);
        messages.push_back(std::move(message));
    }

    std::mutex mutex;
    std::vector<Message> messages;
    std::map<int, int32_t> ticks;
    bool backwards = false;
};

// A clock the test sets and a timer the test fires: Fire() is one timer call.
class ManualTimeSource : public PlayerTimeSource {
public:
    uint32_t NowMs() override { return nowMs; }
    bool Start(uint32_t periodMs, Player& target) override
    {
        period = periodMs;
        player = &target;
        running = true;
        ++starts;
        return true;
    }
    void Stop() override
    {
        if (running)
            ++stops;
        running = false;
    }

    // One timer call, when the timer exists.
    void Fire()
    {
        if (running && player)
            player->TimerCallback();
    }
    // Advance the clock by ms and fire once.
    void Advance(uint32_t ms)
    {
        nowMs += ms;
        Fire();
    }
    // The five calls of the warm-up: the fifth plays the first tick.
    void WarmUp()
    {
        for (int i = 0; i < Player::WarmupCalls; ++i)
            Fire();
    }

    uint32_t nowMs = 1000;
    uint32_t period = 0;
    bool running = false;
    int starts = 0;
    int stops = 0;
    Player* player = nullptr;
};

// Song building for the engine tests.
namespace EngineTest {
inline Event Note(int key, uint32_t time, uint16_t gate, uint16_t velocity = 100)
{
    return Event(static_cast<uint8_t>(key), 0, time, gate, velocity);
}
inline Event Control(int number, uint32_t time, uint16_t value, uint16_t gate = 0)
{
    return Event(EVENT_CC, static_cast<uint8_t>(number), time, gate, value);
}
// Replace a track's events; its EVENT_END goes to endTime.
inline void SetEvents(VDLFile& song, int track, const std::vector<Event>& events, uint32_t endTime)
{
    EventList& list = song.Events(track);
    list.Clear();
    for (const Event& e : events)
        list.Append(e);
    list.Append(Event(EVENT_END, 0, endTime, 0, 0));
    list.Normalize();
}
inline std::vector<MessageQueue::Message> Drain(MessageQueue& queue)
{
    std::vector<MessageQueue::Message> all;
    while (auto m = queue.Take(0))
        all.push_back(*m);
    return all;
}
} // namespace EngineTest
