#include "midi/MidiInputDriver.h"
#include "midi/MidiDevices.h"
#include "midi/MidiMessage.h"
#include <algorithm>
#include <cstring>

std::unique_ptr<MidiInputDriver> MidiInputDriver::Open(
    RtMidi::Api api, unsigned index, const std::string& clientName, MidiInputSink* sink)
{
    auto port = MidiDevices::NewIn(api, clientName);
    if (!port || index >= port->getPortCount())
        return nullptr;
    std::string name = port->getPortName(index);
    std::unique_ptr<MidiInputDriver> driver(new MidiInputDriver(std::move(port), std::move(name), sink));
    // Exclusive and system messages are all let through: the owner filters.
    driver->port->ignoreTypes(false, false, false);
    driver->port->setCallback(&MidiInputDriver::Arrived, driver.get());
    driver->port->openPort(index, "in");
    if (!driver->port->isPortOpen())
        return nullptr;
    return driver;
}

MidiInputDriver::MidiInputDriver(std::unique_ptr<RtMidiIn> port, std::string name, MidiInputSink* sink)
    : port(std::move(port)), name(std::move(name)), sink(sink)
{
    deliverer = std::thread([this] { Deliver(); });
}

MidiInputDriver::~MidiInputDriver() { Close(); }

void MidiInputDriver::Close()
{
    // Closing the client waits for a running MIDI-system callback, so nothing
    // arrives after this.
    port.reset();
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
    auto* driver = static_cast<MidiInputDriver*>(self);
    if (message->empty())
        return;
    {
        std::lock_guard<std::mutex> guard(driver->mutex);
        if (!driver->started)
            return;
        driver->incoming.emplace_back(message->begin(), message->end());
    }
    driver->changed.notify_all();
}

void MidiInputDriver::Deliver()
{
    std::unique_lock<std::mutex> guard(mutex);
    for (;;) {
        changed.wait(guard, [this] { return closing || !incoming.empty(); });
        if (closing)
            return;
        std::vector<uint8_t> message = std::move(incoming.front());
        incoming.pop_front();
        guard.unlock();
        if (message[0] == 0xF0 || message[0] < 0x80) {
            // An exclusive message, or (from a byte-stream system) its continuation.
            DeliverExclusive(message);
        } else {
            const size_t length = std::min<size_t>(message.size(), 3);
            sink->OnDriverShort(MidiMessage::Pack(message.data(), length));
        }
        guard.lock();
    }
}

void MidiInputDriver::DeliverExclusive(const std::vector<uint8_t>& message)
{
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
        offset += count;
        header->flags.store(
            (header->flags.load(std::memory_order_acquire) & ~MidiInputHeader::InQueue) | MidiInputHeader::Done,
            std::memory_order_release);
        sink->OnDriverLongDone(header);
        if (count == 0)
            return; // a zero-length buffer cannot hold anything
    }
}
