/*
 * Carries MIDI bytes from a system callback to the sink on a thread of its own. Queue copies each
 * arriving message into `incoming`; Deliver takes them out in order, passes short ones on packed
 * and has DeliverExclusive cut exclusive ones into the buffers the owner lent through AddBuffer.
 * One mutex guards both queues and the `started` and `closing` flags, and `changed` wakes the
 * delivery thread. Input is dropped until Start; Reset gives the buffers back, and Close ends the
 * thread for good.
 */
#include "midi/MidiInputDriver.h"
#include "base/Clock.h"
#include "midi/JackClient.h"
#include "midi/MidiDevices.h"
#include "midi/MidiMessage.h"
#include <algorithm>
#include <cstring>

std::unique_ptr<MidiInputDriver> MidiInputDriver::Open(
    RtMidi::Api api, unsigned index, const std::string& clientName, MidiInputSink* sink, bool rtMidiJack)
{
    if (api == RtMidi::UNIX_JACK && !rtMidiJack) {
        // The JACK client is given a name, not a number, and the index may have gone since the
        // caller's list was made.
        const std::vector<std::string> sources = MidiDevices::InputNames(api);
        if (index >= sources.size())
            return nullptr;
        std::string why;
        std::shared_ptr<JackClient> client = JackClient::Acquire(clientName, JackClient::Role::Input, &why);
        if (!client)
            return nullptr;
        std::unique_ptr<MidiInputDriver> driver(new MidiInputDriver(sources[index], sink));
        driver->jack = client;
        // The callback keeps a raw pointer. The object does not move when the unique_ptr is
        // returned, and Close removes the input before the object goes.
        MidiInputDriver* self = driver.get();
        if (!client->AddInput(
                sources[index],
                [self](int64_t stampUs, const uint8_t* bytes, uint32_t length) { self->Queue(stampUs, bytes, length); },
                &why))
            return nullptr; // the driver's Close gives the client's input back
        return driver;
    }
    auto port = MidiDevices::NewIn(api, clientName + " MIDI IN");
    if (!port || index >= port->getPortCount())
        return nullptr;
    std::unique_ptr<MidiInputDriver> driver(new MidiInputDriver(port->getPortName(index), sink));
    driver->port = std::move(port);
    // Exclusive and system messages are all let through: the owner filters.
    driver->port->ignoreTypes(false, false, false);
    // Set before the port opens, so the first message already reaches Arrived and not RtMidi's own
    // queue.
    driver->port->setCallback(&MidiInputDriver::Arrived, driver.get());
    driver->port->openPort(index, "in");
    // NewIn has silenced RtMidi's errors, so a failed openPort shows only here.
    if (!driver->port->isPortOpen())
        return nullptr;
    return driver;
}

MidiInputDriver::MidiInputDriver(std::string name, MidiInputSink* sink) : name(std::move(name)), sink(sink)
{
    // Started in the body, when all members are initialised; it sleeps until something is queued.
    deliverer = std::thread([this] { Deliver(); });
}

MidiInputDriver::~MidiInputDriver() { Close(); }

// Must not be called from a sink callback, since it joins the thread those run on. Messages still
// waiting are dropped, and a second call finds nothing left to do.
void MidiInputDriver::Close()
{
    // Closing the client (or taking the input off the program's JACK client)
    // waits for a running MIDI-system callback, so nothing arrives after this.
    port.reset();
    if (jack) {
        jack->RemoveInput();
        jack.reset();
    }
    {
        std::lock_guard<std::mutex> guard(mutex);
        closing = true;
        started = false;
    }
    changed.notify_all();
    if (deliverer.joinable())
        deliverer.join();
}

void MidiInputDriver::Start()
{
    {
        std::lock_guard<std::mutex> guard(mutex);
        started = true;
    }
    changed.notify_all();
}

// Returns the queued buffers empty, marked Done, without calling the sink. A delivery waiting for
// a buffer gives up the rest of its message when it finds `started` false.
void MidiInputDriver::Reset()
{
    {
        std::lock_guard<std::mutex> guard(mutex);
        started = false;
        incoming.clear();
        for (MidiInputHeader* header : buffers) {
            header->bytesRecorded = 0;
            header->flags.store(
                (header->flags.load(std::memory_order_acquire) & ~MidiInputHeader::InQueue) | MidiInputHeader::Done,
                std::memory_order_release);
        }
        buffers.clear();
    }
    changed.notify_all();
}

// Buffers may be lent before Start and are filled in the order they came. False when the header is
// not prepared, is already queued, or the driver is closing.
bool MidiInputDriver::AddBuffer(MidiInputHeader* header)
{
    {
        std::lock_guard<std::mutex> guard(mutex);
        const uint32_t flags = header->flags.load(std::memory_order_acquire);
        if (!(flags & MidiInputHeader::Prepared) || (flags & MidiInputHeader::InQueue) || closing)
            return false;
        header->bytesRecorded = 0;
        header->flags.store((flags & ~(MidiInputHeader::Done | MidiInputHeader::Handled)) | MidiInputHeader::InQueue,
            std::memory_order_release);
        buffers.push_back(header);
    }
    changed.notify_all();
    return true;
}

void MidiInputDriver::Arrived(double, std::vector<unsigned char>* message, void* self)
{
    // RtMidi's own time stamps are deltas on its clock: the arrival here is
    // taken instead, on the clock the engine's times are on.
    static_cast<MidiInputDriver*>(self)->Queue(static_cast<int64_t>(Clock::NowUs()), message->data(), message->size());
}

void MidiInputDriver::Queue(int64_t stampUs, const uint8_t* bytes, size_t length)
{
    // Deliver reads the first byte of each queued message, so an empty one must not get in.
    if (length == 0)
        return;
    {
        std::lock_guard<std::mutex> guard(mutex);
        if (!started)
            return;
        incoming.push_back({stampUs, std::vector<uint8_t>(bytes, bytes + length)});
    }
    changed.notify_all();
}

void MidiInputDriver::Deliver()
{
    std::unique_lock<std::mutex> guard(mutex);
    for (;;) {
        changed.wait(guard, [this] { return closing || !incoming.empty(); });
        if (closing)
            return;
        Received message = std::move(incoming.front());
        incoming.pop_front();
        // The sink runs without the lock: input can be queued meanwhile, and the sink may call
        // AddBuffer, which takes the same mutex.
        guard.unlock();
        if (message.bytes[0] == 0xF0 || message.bytes[0] < 0x80) {
            // An exclusive message, or (from a byte-stream system) its continuation.
            DeliverExclusive(message);
        } else {
            // A packed message has room for the status and two data bytes.
            const size_t length = std::min<size_t>(message.bytes.size(), 3);
            sink->OnDriverShort(MidiMessage::Pack(message.bytes.data(), length), message.stampUs);
        }
        guard.lock();
    }
}

// With 256-byte buffers, 600 bytes are passed on as 256, 256 and 88, all with the same stamp.
// While this waits for a buffer, later messages stay in `incoming`, so the order is kept.
void MidiInputDriver::DeliverExclusive(const Received& received)
{
    const std::vector<uint8_t>& message = received.bytes;
    size_t offset = 0;
    while (offset < message.size()) {
        MidiInputHeader* header;
        {
            // Without a free buffer the rest of the message waits in the driver
            // until the owner gives one back.
            std::unique_lock<std::mutex> guard(mutex);
            changed.wait(guard, [this] { return closing || !started || !buffers.empty(); });
            if (closing || !started)
                return;
            header = buffers.front();
            buffers.pop_front();
        }
        const size_t count = std::min<size_t>(header->bufferLength, message.size() - offset);
        std::memcpy(header->data, message.data() + offset, count);
        header->bytesRecorded = static_cast<uint32_t>(count);
        header->stampUs = received.stampUs;
        offset += count;
        // Stored with release order after the data, so a thread that sees Done through an acquire
        // load also sees the bytes.
        header->flags.store(
            (header->flags.load(std::memory_order_acquire) & ~MidiInputHeader::InQueue) | MidiInputHeader::Done,
            std::memory_order_release);
        sink->OnDriverLongDone(header);
        // Tests the local count, not the header, which the owner may have queued again by now.
        if (count == 0)
            return; // a zero-length buffer cannot hold anything
    }
}
