/*
 * Cuts a raw MIDI byte string into whole messages and packs short ones into a single word.
 * ForEachMessage walks the string once, with the running status as the state it keeps between
 * messages, and asks ShortLength how many bytes to collect. The callback runs synchronously, and
 * the bytes it gets lie in the input or in a local array, so it must copy what it wants to keep.
 */
#include "midi/MidiMessage.h"

namespace MidiMessage {

int ShortLength(uint8_t status)
{
    if (status < 0x80)
        return 0;
    if (status < 0xF0) {
        const uint8_t type = status & 0xF0;
        return (type == 0xC0 || type == 0xD0) ? 2 : 3;
    }
    switch (status) {
    case 0xF0:
        return 0;
    case 0xF1:
    case 0xF3:
        return 2;
    case 0xF2:
        return 3;
    default: // F4-F7 undefined/end, F8-FF realtime: one byte
        return 1;
    }
}

uint32_t Pack(const uint8_t* bytes, size_t length)
{
    uint32_t message = 0;
    // The first byte lands in the lowest bits: 90 3C 6E becomes 0x6E3C90. Bytes after the third
    // are ignored.
    for (size_t i = 0; i < length && i < 3; ++i)
        message |= static_cast<uint32_t>(bytes[i]) << (8 * i);
    return message;
}

void ForEachMessage(const uint8_t* bytes, size_t length, const std::function<void(const uint8_t*, size_t)>& send)
{
    uint8_t runningStatus = 0;
    size_t i = 0;
    while (i < length) {
        const uint8_t status = bytes[i];
        if (status == 0xF0) {
            size_t end = i + 1;
            while (end < length && bytes[end] != 0xF7 && bytes[end] < 0x80)
                ++end;
            if (end < length && bytes[end] == 0xF7) {
                send(bytes + i, end - i + 1);
                i = end + 1;
            } else {
                i = end; // unterminated: drop it, resume at the interrupting status
            }
            runningStatus = 0;
            continue;
        }
        if (status >= 0xF8) { // realtime bytes may sit anywhere
            send(bytes + i, 1);
            ++i;
            continue;
        }
        if (status == 0xF4 || status == 0xF5 || status == 0xF7) { // undefined or a stray end
            runningStatus = 0;
            ++i;
            continue;
        }
        uint8_t message[3];
        size_t need;
        size_t start;
        if (status >= 0x80) {
            need = static_cast<size_t>(ShortLength(status));
            message[0] = status;
            start = i + 1;
            // Only channel messages set a running status; a system common message cancels it.
            runningStatus = status < 0xF0 ? status : 0;
        } else if (runningStatus) {
            need = static_cast<size_t>(ShortLength(runningStatus));
            message[0] = runningStatus;
            // This byte is already the first data byte: 90 3C 40 3E 40 yields two note-ons.
            start = i;
        } else {
            ++i; // a data byte without a status
            continue;
        }
        size_t got = 1;
        size_t j = start;
        // A realtime byte in the middle goes out ahead of the message it interrupts. Another
        // status ends the loop early, and the incomplete message is dropped.
        while (got < need && j < length && (bytes[j] < 0x80 || bytes[j] >= 0xF8)) {
            if (bytes[j] >= 0xF8)
                send(bytes + j, 1);
            else
                message[got++] = bytes[j];
            ++j;
        }
        if (got == need)
            send(message, need);
        i = j;
    }
}

} // namespace MidiMessage
