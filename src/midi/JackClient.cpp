#include "midi/JackClient.h"
#include "base/Clock.h"
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <chrono>
#include <jack/jack.h>
#include <jack/midiport.h>
#include <thread>
#include <vector>

namespace {
std::string Hex(unsigned value)
{
    char text[16];
    std::snprintf(text, sizeof text, "%x", value);
    return text;
}

} // namespace

int64_t JackClient::LatencyFor(uint32_t sampleRate, uint32_t periodFrames)
{
    const int64_t periodUs = sampleRate ? int64_t {periodFrames} * 1000000 / sampleRate : 0;
    return TimerPeriodUs + periodUs + MarginUs;
}

bool JackClient::ServerTiming(const std::string& clientName, Timing& timing)
{
    jack_status_t status {};
    jack_client_t* probe = jack_client_open(clientName.c_str(), JackNoStartServer, &status);
    if (!probe)
        return false;
    timing.sampleRate = jack_get_sample_rate(probe);
    timing.periodFrames = jack_get_buffer_size(probe);
    timing.latencyUs = LatencyFor(timing.sampleRate, timing.periodFrames);
    jack_client_close(probe);
    return true;
}

std::unique_ptr<JackClient> JackClient::Open(const std::string& name, std::string* why)
{
    jack_status_t status {};
    jack_client_t* client = jack_client_open(name.c_str(), JackNoStartServer, &status);
    if (!client) {
        if (why)
            *why = "no JACK server takes the client (status 0x" + Hex(status) + ")";
        return nullptr;
    }
    return std::unique_ptr<JackClient>(new JackClient(client));
}

JackClient::JackClient(jack_client_t* jackClient) : client(jackClient)
{
    sampleRate = jack_get_sample_rate(client);
    periodFrames = jack_get_buffer_size(client);
    latencyUs = LatencyFor(sampleRate, periodFrames);
    jack_set_process_callback(client, &JackClient::ProcessCallback, this);
    jack_set_xrun_callback(client, &JackClient::XrunCallback, this);
    jack_on_shutdown(client, &JackClient::ShutdownCallback, this);
}

JackClient::~JackClient()
{
    // No process callback runs after the deactivation, so the rings can go.
    if (active && !ServerGone())
        jack_deactivate(client);
    jack_client_close(client);
}

std::string JackClient::PortName(int index) const
{
    if (index < 0 || index >= MaxPorts || !outputs[static_cast<size_t>(index)])
        return {};
    return jack_port_name(outputs[static_cast<size_t>(index)]->port);
}

bool JackClient::AddOutput(int index, const std::string& destination, std::string* why)
{
    if (index < 0 || index >= MaxPorts || active || outputs[static_cast<size_t>(index)]) {
        if (why)
            *why = "port " + std::to_string(index) + " cannot be added";
        return false;
    }
    const std::string name = std::string("Port ") + static_cast<char>('A' + index);
    jack_port_t* port = jack_port_register(client, name.c_str(), JACK_DEFAULT_MIDI_TYPE, JackPortIsOutput, 0);
    if (!port) {
        if (why)
            *why = "JACK port " + name + " cannot be registered";
        return false;
    }
    auto output = std::make_unique<OutputPort>();
    output->port = port;
    output->destination = destination;
    outputs[static_cast<size_t>(index)] = std::move(output);
    return true;
}

bool JackClient::Activate(std::string* why)
{
    portsReady.store(true, std::memory_order_release);
    if (jack_activate(client) != 0) {
        if (why)
            *why = "the JACK client cannot be activated";
        return false;
    }
    active = true;
    // The first cycle tells what a port buffer holds; a server that does not
    // run a cycle within seconds is as good as gone.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (cycles.load(std::memory_order_acquire) == 0 && !ServerGone() && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    if (cycles.load(std::memory_order_acquire) == 0) {
        if (why)
            *why = "the JACK server runs no process cycle";
        return false;
    }
    bool connected = true;
    for (const auto& output : outputs) {
        if (!output || output->destination.empty())
            continue;
        const int result = jack_connect(client, jack_port_name(output->port), output->destination.c_str());
        if (result != 0 && result != EEXIST) {
            connected = false;
            if (why)
                *why = std::string(jack_port_name(output->port)) + " cannot be connected to " + output->destination;
        }
    }
    return connected;
}

bool JackClient::Send(int index, int64_t due, const uint8_t* bytes, uint32_t length, bool* late)
{
    if (index < 0 || index >= MaxPorts || ServerGone())
        return false;
    OutputPort* output = outputs[static_cast<size_t>(index)].get();
    if (!output)
        return false;
    if (output->ring.TryPush(due, bytes, length))
        return true;
    // A full ring empties as the cycles take their messages: wait at most one
    // period (and a little), then give the message up.
    const int64_t periodUs = sampleRate ? int64_t {periodFrames} * 1000000 / sampleRate : 1000;
    const uint64_t deadline = Clock::NowUs() + static_cast<uint64_t>(periodUs + 500);
    while (Clock::NowUs() < deadline && !ServerGone()) {
        std::this_thread::sleep_for(std::chrono::microseconds(50));
        if (output->ring.TryPush(due, bytes, length)) {
            if (late)
                *late = true;
            return true;
        }
    }
    return false;
}

uint32_t JackClient::TakeRefused(int index)
{
    if (index < 0 || index >= MaxPorts || !outputs[static_cast<size_t>(index)])
        return 0;
    return outputs[static_cast<size_t>(index)]->refused.exchange(0, std::memory_order_relaxed);
}

int JackClient::ProcessCallback(uint32_t frames, void* self)
{
    static_cast<JackClient*>(self)->Process(frames);
    return 0;
}

void JackClient::ShutdownCallback(void* self) { static_cast<JackClient*>(self)->gone.store(true); }

int JackClient::XrunCallback(void* self)
{
    static_cast<JackClient*>(self)->xruns.fetch_add(1, std::memory_order_relaxed);
    return 0;
}

void JackClient::Process(uint32_t frames)
{
    if (!portsReady.load(std::memory_order_acquire))
        return;
    const uint64_t entered = Clock::NowNs();
    jack_nframes_t currentFrames = 0;
    jack_time_t currentUs = 0, nextUs = 0;
    float periodUs = 0;
    if (jack_get_cycle_times(client, &currentFrames, &currentUs, &nextUs, &periodUs) != 0 || nextUs <= currentUs) {
        currentUs = jack_get_time();
        nextUs = currentUs + (sampleRate ? uint64_t {frames} * 1000000 / sampleRate : 1000);
    }
    // Due times are on CLOCK_MONOTONIC, JACK's times on its own clock (not
    // necessarily the same one, nor running at the same rate): the cycle's
    // bounds are moved onto the due times' clock with the difference read now.
    const int64_t offset = static_cast<int64_t>(Clock::NowUs()) - static_cast<int64_t>(jack_get_time());
    const int64_t start = static_cast<int64_t>(currentUs) + offset;
    const int64_t span = static_cast<int64_t>(nextUs - currentUs);
    bool measured = cycles.load(std::memory_order_relaxed) != 0;
    for (const auto& output : outputs) {
        if (!output)
            continue;
        void* buffer = jack_port_get_buffer(output->port, frames);
        if (!buffer)
            continue;
        jack_midi_clear_buffer(buffer);
        if (!measured) {
            messageLimit.store(jack_midi_max_event_size(buffer), std::memory_order_release);
            measured = true;
        }
        uint32_t lastFrame = 0;
        bool wrote = false;
        TimedMessageRing::Message message;
        while (output->ring.Peek(message)) {
            uint32_t frame = 0;
            if (message.due != DueNow) {
                const int64_t at = message.due + latencyUs;
                if (at >= start + span)
                    break; // a later cycle's
                if (at > start)
                    frame = static_cast<uint32_t>(std::min<int64_t>((at - start) * frames / span, frames - 1));
            }
            frame = std::max(frame, lastFrame);
            if (jack_midi_event_write(buffer, frame, message.bytes, message.length) != 0) {
                if (wrote)
                    break; // no room left in this cycle: it goes first in the next
                // Not even an empty buffer takes it (the senders refuse such
                // messages, so the buffer shrank): it cannot go, and is counted.
                output->refused.fetch_add(1, std::memory_order_relaxed);
                output->ring.Pop();
                continue;
            }
            wrote = true;
            lastFrame = frame;
            output->ring.Pop();
        }
    }
    processNs.fetch_add(Clock::NowNs() - entered, std::memory_order_relaxed);
    cycles.fetch_add(1, std::memory_order_release);
}
