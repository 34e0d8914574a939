/*
 * Runs one JACK client that the program's MIDI output and input share, each holding a role
 * obtained from Acquire. Sending threads push timed messages into a ring per output port; JACK's
 * process callback takes them out and writes each at the frame its time falls on. Input goes the
 * other way, from the callback through a ring to a delivery thread that calls the handler. The
 * callback takes no lock: ports reach it through atomic pointers, and a port is freed only after
 * the pointer is cleared and WaitOutCycle has seen the running cycle end.
 */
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
    // The length of one period in microseconds: 1024 frames at 48000 Hz give 21333. A rate of 0
    // adds nothing instead of dividing by zero.
    const int64_t periodUs = sampleRate ? int64_t {periodFrames} * 1000000 / sampleRate : 0;
    return TimerPeriodUs + periodUs + MarginUs;
}

bool JackClient::ServerTiming(const std::string& clientName, Timing& timing)
{
    jack_status_t status {};
    // A short-lived client just to ask for the figures: it is never activated, and the option
    // keeps JACK from starting a server for it.
    jack_client_t* probe = jack_client_open(clientName.c_str(), JackNoStartServer, &status);
    if (!probe)
        return false;
    timing.sampleRate = jack_get_sample_rate(probe);
    timing.periodFrames = jack_get_buffer_size(probe);
    timing.latencyUs = LatencyFor(timing.sampleRate, timing.periodFrames);
    jack_client_close(probe);
    return true;
}

namespace {
// The clients of this process by name, with the roles taken: the output and
// the input of the program meet in one client.
struct Registered {
    std::string name;
    // Weak, so that the list does not keep a client alive after its last user lets go.
    std::weak_ptr<JackClient> client;
};
// Guards the list and also the outputHeld and inputHeld flags of the clients.
std::mutex registryLock;
std::vector<Registered> registry;
} // namespace

std::shared_ptr<JackClient> JackClient::Acquire(const std::string& name, Role role, std::string* why)
{
    // Held across the opening too, so that two callers asking for one name cannot both miss the
    // list and open a client each.
    std::lock_guard<std::mutex> guard(registryLock);
    std::erase_if(registry, [](const Registered& entry) { return entry.client.expired(); });
    for (const Registered& entry : registry) {
        std::shared_ptr<JackClient> client = entry.client.lock();
        // A client whose server has shut down cannot be revived, so a new one is opened in its
        // place.
        if (entry.name != name || !client || client->ServerGone())
            continue;
        bool& held = role == Role::Output ? client->outputHeld : client->inputHeld;
        // Each role has one holder per client. A second output of the same name goes on to open a
        // client of its own.
        if (held)
            continue;
        held = true;
        return client;
    }
    jack_status_t status {};
    jack_client_t* opened = jack_client_open(name.c_str(), JackNoStartServer, &status);
    if (!opened) {
        if (why)
            *why = "no JACK server takes the client (status 0x" + Hex(status) + ")";
        return nullptr;
    }
    std::shared_ptr<JackClient> client(new JackClient(opened, name));
    (role == Role::Output ? client->outputHeld : client->inputHeld) = true;
    registry.push_back({name, client});
    return client;
}

void JackClient::ReleaseRole(Role role)
{
    // The flags are read by Acquire under this lock, not under controlMutex.
    std::lock_guard<std::mutex> guard(registryLock);
    (role == Role::Output ? outputHeld : inputHeld) = false;
}

JackClient::JackClient(jack_client_t* jackClient, std::string name) : client(jackClient), requestedName(std::move(name))
{
    // Everything the callbacks use is set up before Activate starts the cycles, and JACK takes
    // callbacks only while the client is inactive.
    sem_init(&inputReady, 0, 0);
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
    // The flag goes down before the post, so the woken thread sees it and ends; destroying a
    // joinable std::thread would terminate the program.
    if (deliverer.joinable()) {
        delivering.store(false, std::memory_order_release);
        sem_post(&inputReady);
        deliverer.join();
    }
    jack_client_close(client);
    sem_destroy(&inputReady);
}

std::string JackClient::ClientName() const { return jack_get_client_name(client); }

std::string JackClient::PortName(int index) const
{
    if (index < 0 || index >= MaxPorts)
        return {};
    const OutputPort* output = outputs[static_cast<size_t>(index)].load(std::memory_order_acquire);
    return output ? jack_port_name(output->port) : std::string();
}

bool JackClient::AddOutput(int index, const std::string& destination, std::string* why)
{
    {
        std::lock_guard<std::mutex> guard(controlMutex);
        // A slot takes one port until RemoveOutputs empties it, so an index in use is refused.
        if (index < 0 || index >= MaxPorts || ownedOutputs[static_cast<size_t>(index)] || ServerGone()) {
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
        // Published once the port is complete: on a running client the next cycle may use it at
        // once. The release pairs with the acquire in Process.
        outputs[static_cast<size_t>(index)].store(output.get(), std::memory_order_release);
        ownedOutputs[static_cast<size_t>(index)] = std::move(output);
        // Before the start, ports are only collected; one later Activate then connects them all.
        if (!active)
            return true;
    }
    // Added to a running client (the input started it): connected now.
    return Activate(why);
}

bool JackClient::Activate(std::string* why)
{
    // May be called again on a running client: it then waits for nothing already seen and connects
    // the outputs added since.
    std::lock_guard<std::mutex> guard(controlMutex);
    if (!active) {
        if (jack_activate(client) != 0) {
            if (why)
                *why = "the JACK client cannot be activated";
            return false;
        }
        active = true;
    }
    // The first cycle with an output tells what a port buffer holds; a server
    // that does not run a cycle within seconds is as good as gone.
    bool anyOutput = false;
    for (const auto& output : ownedOutputs)
        anyOutput |= output != nullptr;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    // MessageLimit stays 0 until a cycle has looked at an output's buffer, so it is waited for
    // only when there is an output.
    const auto ran = [&] { return cycles.load(std::memory_order_acquire) != 0 && (!anyOutput || MessageLimit() != 0); };
    while (!ran() && !ServerGone() && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    if (!ran()) {
        if (why)
            *why = "the JACK server runs no process cycle";
        return false;
    }
    bool connected = true;
    for (const auto& output : ownedOutputs) {
        // An empty destination leaves the port registered but unconnected, which is not a failure.
        if (!output || output->connected || output->destination.empty())
            continue;
        const int result = jack_connect(client, jack_port_name(output->port), output->destination.c_str());
        // EEXIST means the connection is already there, which is what was wanted.
        if (result != 0 && result != EEXIST) {
            connected = false;
            if (why)
                *why = std::string(jack_port_name(output->port)) + " cannot be connected to " + output->destination;
            // The remaining ports are still tried; why then names the last one that failed.
            continue;
        }
        output->connected = true;
    }
    return connected;
}

bool JackClient::WaitOutCycle()
{
    // No cycle can be running, so there is nothing to wait for.
    if (!active || ServerGone())
        return true;
    // A cycle that began before the port left the callback's sight ends
    // before the second cycle from now has finished.
    const uint64_t seen = cycles.load(std::memory_order_acquire);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(2);
    // With 10 cycles seen, the wait lasts until 12: the eleventh may have begun with the old
    // pointer, while the twelfth began after the pointer was cleared.
    while (cycles.load(std::memory_order_acquire) < seen + 2 && !ServerGone()) {
        // The callback may be stuck inside a cycle, so on false the caller must not free what it
        // could be using.
        if (std::chrono::steady_clock::now() >= deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    return true;
}

void JackClient::RemoveOutputs()
{
    {
        std::lock_guard<std::mutex> guard(controlMutex);
        // All slots are cleared first, so that a single wait covers every port.
        for (auto& output : outputs)
            output.store(nullptr, std::memory_order_release);
        const bool quiet = WaitOutCycle();
        for (auto& output : ownedOutputs) {
            if (!output)
                continue;
            // The callback could still hold these, so they are put aside instead of being freed.
            if (!quiet) {
                retiredOutputs.push_back(std::move(output));
                continue;
            }
            if (!ServerGone())
                jack_port_unregister(client, output->port);
            output.reset();
        }
    }
    // Given back last, so that Acquire does not hand the role on while old ports remain.
    ReleaseRole(Role::Output);
}

bool JackClient::AddInput(const std::string& source, InputHandler inputHandler, std::string* why)
{
    {
        std::lock_guard<std::mutex> guard(controlMutex);
        if (ownedInput || ServerGone()) {
            if (why)
                *why = "the input port cannot be added";
            return false;
        }
        jack_port_t* port = jack_port_register(client, InputPortName, JACK_DEFAULT_MIDI_TYPE, JackPortIsInput, 0);
        if (!port) {
            if (why)
                *why = std::string("JACK port ") + InputPortName + " cannot be registered";
            return false;
        }
        ownedInput = std::make_unique<InputPort>();
        ownedInput->port = port;
        handler = std::move(inputHandler);
        // The thread reads ownedInput and handler without a lock, so both are set before it
        // starts. The callback gets the port last, when there is someone to empty its ring.
        delivering.store(true, std::memory_order_release);
        deliverer = std::thread([this] { Deliver(); });
        input.store(ownedInput.get(), std::memory_order_release);
    }
    // Activate locks controlMutex itself, so the block above has to end first. After a false from
    // here on, the port and the thread remain until RemoveInput or the destructor.
    if (!Activate(why))
        return false;
    std::lock_guard<std::mutex> guard(controlMutex);
    // JACK wants the sending port first, so the order is the reverse of the one for outputs.
    const int result = jack_connect(client, source.c_str(), jack_port_name(ownedInput->port));
    if (result != 0 && result != EEXIST) {
        if (why)
            *why = source + " cannot be connected to " + jack_port_name(ownedInput->port);
        return false;
    }
    return true;
}

void JackClient::RemoveInput()
{
    {
        std::lock_guard<std::mutex> guard(controlMutex);
        input.store(nullptr, std::memory_order_release);
        const bool quiet = WaitOutCycle();
        if (deliverer.joinable()) {
            // Stops the thread before the handler and the port go, since it uses both. The post
            // spares it the rest of its wait.
            delivering.store(false, std::memory_order_release);
            sem_post(&inputReady);
            deliverer.join();
        }
        handler = nullptr;
        if (ownedInput) {
            if (!quiet) {
                retiredInput = std::move(ownedInput);
            } else {
                if (!ServerGone())
                    jack_port_unregister(client, ownedInput->port);
                ownedInput.reset();
            }
        }
    }
    ReleaseRole(Role::Input);
}

void JackClient::Deliver()
{
    // Stays valid for the whole loop, because RemoveInput joins this thread before it lets go of
    // the port.
    InputPort* in = ownedInput.get();
    while (delivering.load(std::memory_order_acquire)) {
        timespec until {};
        clock_gettime(CLOCK_REALTIME, &until);
        // sem_timedwait takes an absolute time with nanoseconds below one second: 950 ms plus 100
        // ms must become the next second and 50 ms.
        until.tv_nsec += 100'000'000;
        if (until.tv_nsec >= 1'000'000'000) {
            until.tv_nsec -= 1'000'000'000;
            ++until.tv_sec;
        }
        // The result does not matter: after a post, a timeout or a signal the ring is looked at
        // all the same, and an empty one just leads to the next wait.
        sem_timedwait(&inputReady, &until);
        TimedMessageRing::Message message;
        // One post can stand for many messages, so the ring is emptied each time. The flag is
        // checked between messages to let a stop take effect before the rest.
        while (delivering.load(std::memory_order_acquire) && in->ring.Peek(message)) {
            handler(message.due, message.bytes, message.length);
            in->ring.Pop();
        }
    }
}

bool JackClient::Send(int index, int64_t due, const uint8_t* bytes, uint32_t length, bool* late)
{
    // False means that the message was not queued; true says only that it is in the ring, not that
    // JACK has taken it.
    if (index < 0 || index >= MaxPorts || ServerGone())
        return false;
    OutputPort* output = outputs[static_cast<size_t>(index)].load(std::memory_order_acquire);
    if (!output)
        return false;
    if (output->ring.TryPush(due, bytes, length))
        return true;
    // A full ring empties as the cycles take their messages: wait at most one
    // period (and a little), then give the message up.
    const int64_t periodUs = sampleRate ? int64_t {periodFrames} * 1000000 / sampleRate : 1000;
    // With 256 frames at 48000 Hz a period is 5333 us, so the wait ends after 5833 us.
    const uint64_t deadline = Clock::NowUs() + static_cast<uint64_t>(periodUs + 500);
    while (Clock::NowUs() < deadline && !ServerGone()) {
        std::this_thread::sleep_for(std::chrono::microseconds(50));
        if (output->ring.TryPush(due, bytes, length)) {
            // Only ever set to true, so the caller has to clear it beforehand.
            if (late)
                *late = true;
            return true;
        }
    }
    return false;
}

uint32_t JackClient::TakeRefused(int index)
{
    if (index < 0 || index >= MaxPorts)
        return 0;
    OutputPort* output = outputs[static_cast<size_t>(index)].load(std::memory_order_acquire);
    // Read and zeroed in one step, so a refusal counted by the callback at the same moment is not
    // lost.
    return output ? output->refused.exchange(0, std::memory_order_relaxed) : 0;
}

int JackClient::ProcessCallback(uint32_t frames, void* self)
{
    static_cast<JackClient*>(self)->Process(frames);
    // Zero tells JACK to go on; any other value would end the client's part in the processing.
    return 0;
}

// Called when the server drops the client. It only raises the flag, which the waiting loops and
// later calls check.
void JackClient::ShutdownCallback(void* self) { static_cast<JackClient*>(self)->gone.store(true); }

int JackClient::XrunCallback(void* self)
{
    static_cast<JackClient*>(self)->xruns.fetch_add(1, std::memory_order_relaxed);
    return 0;
}

void JackClient::Process(uint32_t frames)
{
    const uint64_t entered = Clock::NowNs();
    jack_nframes_t currentFrames = 0;
    jack_time_t currentUs = 0, nextUs = 0;
    float periodUs = 0;
    // Without usable cycle times the cycle is taken to start now and to last its frames. Either
    // way nextUs should lie after currentUs, as span is a divisor below.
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
    bool measured = messageLimit.load(std::memory_order_relaxed) != 0;
    for (auto& slot : outputs) {
        OutputPort* output = slot.load(std::memory_order_acquire);
        if (!output)
            continue;
        void* buffer = jack_port_get_buffer(output->port, frames);
        if (!buffer)
            continue;
        // JACK does not empty the buffer between cycles, so this is needed even when there is
        // nothing to send.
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
                // Each message is delayed by the same latency, so the spacing between messages
                // survives although they are sent only in whole periods.
                const int64_t at = message.due + latencyUs;
                if (at >= start + span)
                    break; // a later cycle's
                // The position within the cycle as a frame: 2667 us into a span of 5333 us with
                // 256 frames gives 128. An overdue message keeps frame 0, and the cap holds the
                // result inside the buffer.
                if (at > start)
                    frame = static_cast<uint32_t>(std::min<int64_t>((at - start) * frames / span, frames - 1));
            }
            // JACK takes events only in rising order of time. A message due before the one ahead
            // of it in the ring is moved to that one's frame, so the ring's order is kept.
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
            // From now on a failed write means a full buffer, not a message too large for an empty
            // one.
            wrote = true;
            lastFrame = frame;
            output->ring.Pop();
        }
    }
    if (InputPort* in = input.load(std::memory_order_acquire))
        ReadInput(*in, frames, offset);
    processNs.fetch_add(Clock::NowNs() - entered, std::memory_order_relaxed);
    // Counted last and with release, so that whoever sees the new number knows this cycle is done
    // with its ports. Activate and WaitOutCycle rely on that.
    cycles.fetch_add(1, std::memory_order_release);
}

void JackClient::ReadInput(InputPort& in, uint32_t frames, int64_t offset)
{
    void* buffer = jack_port_get_buffer(in.port, frames);
    if (!buffer)
        return;
    const uint32_t count = jack_midi_get_event_count(buffer);
    if (count == 0)
        return;
    // Each message gets the time of its own frame, on the clock of the due
    // times: the frame the sender wrote it at, not the cycle it was read in.
    const jack_nframes_t first = jack_last_frame_time(client);
    for (uint32_t i = 0; i < count; ++i) {
        jack_midi_event_t event;
        if (jack_midi_event_get(&event, buffer, i) != 0 || event.size == 0)
            continue;
        // event.time counts frames from the start of the cycle, so it is added to the cycle's
        // first frame before the conversion to microseconds.
        const int64_t stamp = static_cast<int64_t>(jack_frames_to_time(client, first + event.time)) + offset;
        // The callback cannot wait for room, so a message that meets a full ring is dropped and
        // counted.
        if (!in.ring.TryPush(stamp, event.buffer, static_cast<uint32_t>(event.size)))
            inputDropped.fetch_add(1, std::memory_order_relaxed);
    }
    // Once per cycle is enough, as Deliver empties the whole ring; sem_post does not block, so the
    // callback may call it.
    sem_post(&inputReady);
}
