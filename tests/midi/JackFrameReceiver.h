#pragma once
// A JACK MIDI destination that keeps every message with the frame it arrived
// at and that frame's time on JACK's clock.
#include "JackServer.h"
#include "base/Clock.h"
#include <algorithm>

class JackFrameReceiver : private JackEndpoint {
public:
    struct Arrival {
        uint64_t frame;
        int64_t monotonicUs; // the frame's time on CLOCK_MONOTONIC
        std::vector<unsigned char> bytes;
    };

    explicit JackFrameReceiver(const std::string& stem = "vtest frames") : JackEndpoint(stem, "in", JackPortIsInput)
    {
        Activate(&JackFrameReceiver::Process, this);
    }
    ~JackFrameReceiver() { Close(); }
    using JackEndpoint::Xruns;

    int DeviceIndex() const { return PortIndex(); }
    // Microseconds of one frame.
    double FrameUs() const { return 1e6 / double(jack_get_sample_rate(client)); }
    uint32_t PeriodFrames() const { return jack_get_buffer_size(client); }

    std::vector<Arrival> WaitFor(size_t count, int timeoutMs = 30000)
    {
        std::unique_lock<std::mutex> guard(mutex);
        arrived.wait_for(guard, std::chrono::milliseconds(timeoutMs), [&] { return arrivals.size() >= count; });
        return arrivals;
    }
    std::vector<Arrival> Settle(int quietMs = 300)
    {
        std::this_thread::sleep_for(std::chrono::milliseconds(quietMs));
        std::lock_guard<std::mutex> guard(mutex);
        return arrivals;
    }
    void Clear()
    {
        std::lock_guard<std::mutex> guard(mutex);
        arrivals.clear();
    }
    // Sends probes through `send` until one arrives, then forgets them.
    template <class Send>
    bool WaitUntilConnected(Send send)
    {
        const bool connected = ::WaitUntilConnected(send, [this](int ms) { return !WaitFor(1, ms).empty(); });
        std::this_thread::sleep_for(std::chrono::milliseconds(100)); // probes still on their way
        Clear();
        return connected;
    }

private:
    static int Process(jack_nframes_t frames, void* self)
    {
        auto* receiver = static_cast<JackFrameReceiver*>(self);
        void* buffer = jack_port_get_buffer(receiver->port, frames);
        if (!buffer)
            return 0;
        const uint32_t count = jack_midi_get_event_count(buffer);
        if (count == 0)
            return 0;
        const jack_nframes_t start = jack_last_frame_time(receiver->client);
        // JACK's clock is not CLOCK_MONOTONIC: the difference is read per cycle.
        const int64_t offset = static_cast<int64_t>(Clock::NowUs()) - static_cast<int64_t>(jack_get_time());
        {
            std::lock_guard<std::mutex> guard(receiver->mutex);
            for (uint32_t i = 0; i < count; ++i) {
                jack_midi_event_t event;
                if (jack_midi_event_get(&event, buffer, i) != 0 || event.size == 0)
                    continue;
                const jack_nframes_t frame = start + event.time;
                receiver->arrivals.push_back(
                    {frame, static_cast<int64_t>(jack_frames_to_time(receiver->client, frame)) + offset,
                        std::vector<unsigned char>(event.buffer, event.buffer + event.size)});
            }
        }
        receiver->arrived.notify_all();
        return 0;
    }

    std::mutex mutex;
    std::condition_variable arrived;
    std::vector<Arrival> arrivals;
};

// A JACK MIDI source that writes each message at the frame of a chosen time
// on CLOCK_MONOTONIC and keeps the frame it used and that frame's time (as
// the receiver above computes it).
class JackFrameSender : private JackEndpoint {
public:
    struct Sent {
        uint64_t frame;
        int64_t monotonicUs;
        std::vector<unsigned char> bytes;
    };

    explicit JackFrameSender(const std::string& stem = "vtest frame sender")
        : JackEndpoint(stem, "out", JackPortIsOutput)
    {
        Activate(&JackFrameSender::Process, this);
    }
    ~JackFrameSender() { Close(); }
    using JackEndpoint::Xruns;

    int DeviceIndex() const { return PortIndex(); }
    std::string DeviceName() const { return PortName(); }
    double FrameUs() const { return 1e6 / double(jack_get_sample_rate(client)); }
    // Written at the frame of `monotonicUs`, or at the first frame of the
    // next cycle when that has passed. Call in time order.
    void SendAt(int64_t monotonicUs, std::vector<unsigned char> message)
    {
        std::lock_guard<std::mutex> guard(mutex);
        queue.push_back({monotonicUs, std::move(message)});
    }
    // Messages written so far, in order.
    std::vector<Sent> WaitSent(size_t count, int timeoutMs = 30000)
    {
        std::unique_lock<std::mutex> guard(mutex);
        written.wait_for(guard, std::chrono::milliseconds(timeoutMs), [&] { return sent.size() >= count; });
        return sent;
    }
    void Clear()
    {
        std::lock_guard<std::mutex> guard(mutex);
        sent.clear();
    }

private:
    struct Pending {
        int64_t monotonicUs;
        std::vector<unsigned char> bytes;
    };

    static int Process(jack_nframes_t frames, void* self)
    {
        auto* sender = static_cast<JackFrameSender*>(self);
        void* buffer = jack_port_get_buffer(sender->port, frames);
        if (!buffer)
            return 0;
        jack_midi_clear_buffer(buffer);
        const jack_nframes_t start = jack_last_frame_time(sender->client);
        const int64_t offset = static_cast<int64_t>(Clock::NowUs()) - static_cast<int64_t>(jack_get_time());
        bool wrote = false;
        {
            std::lock_guard<std::mutex> guard(sender->mutex);
            jack_nframes_t last = 0;
            while (!sender->queue.empty()) {
                const Pending& next = sender->queue.front();
                const int64_t jackUs = next.monotonicUs - offset;
                const jack_nframes_t at
                    = jackUs <= 0 ? start : jack_time_to_frames(sender->client, static_cast<jack_time_t>(jackUs));
                const int32_t into = static_cast<int32_t>(at - start); // wraps like JACK's frame counter
                if (into >= static_cast<int32_t>(frames))
                    break; // a later cycle's
                const jack_nframes_t frame = std::max<jack_nframes_t>(into < 0 ? 0 : into, last);
                if (jack_midi_event_write(buffer, frame, next.bytes.data(), next.bytes.size()) != 0)
                    break;
                last = frame;
                sender->sent.push_back({uint64_t {start} + frame,
                    static_cast<int64_t>(jack_frames_to_time(sender->client, start + frame)) + offset, next.bytes});
                sender->queue.pop_front();
                wrote = true;
            }
        }
        if (wrote)
            sender->written.notify_all();
        return 0;
    }

    std::mutex mutex;
    std::condition_variable written;
    std::deque<Pending> queue;
    std::vector<Sent> sent;
};
