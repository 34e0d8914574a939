#pragma once
#include <cstddef>
#include <cstdint>
#include <functional>

namespace MidiMessage {
// Bytes of a message with this status byte, the status included (1-3); 0 for an
// exclusive start (0xF0, open-ended) and for data bytes.
int ShortLength(uint8_t status);
// Packs up to three bytes into the short-message word.
uint32_t Pack(const uint8_t* bytes, size_t length);
// Splits a byte string into complete messages and calls `send` for each:
// exclusive messages F0..F7, channel messages (running status expanded) and
// system messages. Stray data bytes and an exclusive message without its F7 are
// dropped, so a device never sees a fragment.
void ForEachMessage(const uint8_t* bytes, size_t length, const std::function<void(const uint8_t*, size_t)>& send);
} // namespace MidiMessage
