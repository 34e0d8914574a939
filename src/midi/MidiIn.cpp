/*
 * Stands between the input driver and the user of the input: the driver's delivery thread calls
 * OnDriverShort and OnDriverLongDone, which echo what they accept and pass it to the virtual
 * hooks. Exclusive buffers go round in a circle: the driver marks one Done, OnDriverLongDone marks
 * it Handled, and Run, on this object's own thread, gives it back through Recycle. The constructor
 * opens the device, but no input flows before Start.
 */
#include "midi/MidiIn.h"
#include "base/TranslatableText.h"
#include "base/AutoLock.h"
#include "base/VardelError.h"
#include "midi/MidiDevices.h"
#include <new>

namespace {
// Longest exclusive message echoed (the output drops longer ones).
constexpr size_t EchoLimit = 32767;
} // namespace

MidiIn::MidiIn(const MidiInOptions& options)
{
    block.reset(new (std::nothrow) uint8_t[BufferCount * BufferSize]());
    if (!block)
        throw VardelError(QT_TRANSLATE_NOOP("Messages", "MIDI IN用バッファが確保できません"));
    if (options.device.id >= 0) {
        const RtMidi::Api api = MidiDevices::ChooseApi(options.api);
        const int index = MidiDevices::Resolve(options.device, MidiDevices::InputNames(api));
        if (index >= 0)
            device = MidiInputDriver::Open(
                api, static_cast<unsigned>(index), options.clientName, this, options.rtMidiJack);
    }
    if (!device) {
        block.reset();
        return;
    }
    deviceName = device->Name();
    device->Reset();
    for (int i = 0; i < BufferCount; ++i) {
        headers[i].data = block.get() + static_cast<size_t>(i) * BufferSize;
        headers[i].bufferLength = BufferSize;
    }
    // Room for the longest echoed message, so collecting one never reallocates on the delivery
    // thread.
    echoMessage.reserve(EchoLimit + 1);
    accepting.store(true, std::memory_order_release);
}

MidiIn::~MidiIn() { Shutdown(); }

void MidiIn::Shutdown()
{
    if (!device)
        return;
    // Request, signal, wait: a signal before the request could let the thread
    // make one more pass, miss the request and sleep again.
    RequestStop();
    wakeEvent.Set();
    StopAndWait(-1);
    accepting.store(false, std::memory_order_release);
    // Reset makes a delivery that waits for a free buffer give up, and Close joins the delivery
    // thread. The block goes last, as that thread may copy into it until then.
    device->Reset();
    {
        AutoLock hold(bufferLock);
        for (MidiInputHeader& header : headers)
            header.flags.store(0, std::memory_order_release);
    }
    device->Close();
    device.reset();
    block.reset();
}

void MidiIn::Start()
{
    if (!device)
        return;
    if (!threadCreated) {
        threadCreated = true;
        Thread::Start();
    }
    device->Start();
    started = true;
    // The recycling thread may already be scanning these headers. Recycle skips one that is still
    // queued, so a second Start queues no buffer twice.
    AutoLock hold(bufferLock);
    for (MidiInputHeader& header : headers)
        Recycle(header);
}

void MidiIn::Recycle(MidiInputHeader& header)
{
    // unprepare, full length, prepare, add
    if (header.Is(MidiInputHeader::InQueue))
        return;
    header.flags.store(0, std::memory_order_release);
    header.bufferLength = BufferSize;
    header.flags.store(MidiInputHeader::Prepared, std::memory_order_release);
    device->AddBuffer(&header);
}

int32_t MidiIn::Run()
{
    while (!StopRequested()) {
        wakeEvent.Wait(-1);
        if (StopRequested())
            break;
        AutoLock hold(bufferLock);
        // Done without Handled means that OnLongMsg may still be reading the buffer, or that Reset
        // returned it unfilled.
        for (MidiInputHeader& header : headers)
            if (header.Is(MidiInputHeader::Done) && header.Is(MidiInputHeader::Handled))
                Recycle(header);
    }
    return 0;
}

void MidiIn::SetEcho(MIDIOutBase* output, int port, int channel)
{
    AutoLock hold(echoLock);
    echoOutput = output;
    echoPort = port;
    echoChannel = channel;
}

void MidiIn::OnShortMsg(uint32_t, int64_t) {}

void MidiIn::OnLongMsg(const MidiInputHeader&) {}

void MidiIn::OnDriverShort(uint32_t message, int64_t stampUs)
{
    if (!accepting.load(std::memory_order_acquire))
        return;
    // Note on, 0x90, gives 9 & 7 = 1, so bit 1 of the mask decides.
    if (!(typeMask.load(std::memory_order_acquire) & (1u << ((message >> 4) & 7))))
        return;
    const int32_t filter = channelFilter.load(std::memory_order_acquire);
    if (filter >= 0 && static_cast<uint32_t>(filter) != (message & 0x0F))
        return;
    {
        // On echo channel 4, 0x643C90 goes out as 0x643C94.
        AutoLock hold(echoLock);
        // A channel of 16 or more is a track that sends nothing: no echo
        // (or-ing it into the status byte would make a different message).
        if (echoOutput && echoChannel < 16)
            echoOutput->ShortMsg(-1, echoPort, echoChannel < 0 ? message : ((message & 0xFFFFF0) | echoChannel));
    }
    OnShortMsg(message, stampUs);
}

// Exclusive input passes neither the type mask nor the channel filter. A message of 600 bytes
// comes as 256, 256 and 88: F0 starts the collection, F7 sends all 600 at once.
void MidiIn::OnDriverLongDone(MidiInputHeader* header)
{
    if (!accepting.load(std::memory_order_acquire))
        return;
    const uint8_t* bytes = header->data;
    const uint32_t count = header->bytesRecorded;
    if (count > 0) {
        if (bytes[0] == 0xF0) {
            echoMessage.clear();
            echoOverflow = false;
        }
        // 127 full buffers make 32512 bytes; another full one would reach 32768, so the message is
        // marked and not echoed.
        if (echoMessage.size() + count > EchoLimit)
            echoOverflow = true;
        else
            echoMessage.insert(echoMessage.end(), bytes, bytes + count);
        if (bytes[count - 1] == 0xF7) {
            AutoLock hold(echoLock);
            if (echoOutput && !echoOverflow)
                echoOutput->LongMsg(-1, echoPort, echoMessage.data(), static_cast<int>(echoMessage.size()));
            echoMessage.clear();
            echoOverflow = false;
        }
    }
    OnLongMsg(*header);
    // Set last, because from here on Run may hand the buffer back to be overwritten.
    header->flags.fetch_or(MidiInputHeader::Handled, std::memory_order_acq_rel);
    wakeEvent.Set();
}
