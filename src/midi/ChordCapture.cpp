#include "midi/ChordCapture.h"
#include "base/MessageTarget.h"

void ChordCapture::Clear()
{
    entries.fill(Entry {});
    held = 0;
}

void ChordCapture::OnMessage(uint32_t message, MessageTarget& window)
{
    const uint32_t status = message & 0xF0;
    const uint8_t key = (message >> 8) & 0xFF;
    const uint8_t velocity = (message >> 16) & 0xFF;
    if (status == 0x80 || (status == 0x90 && velocity == 0)) {
        // A release without a held key (pressed before the capture began)
        // still ends a chord: an empty one, which only moves the cursor on.
        if (held > 0)
            --held;
        if (held != 0)
            return;
        window.Post(UM_STEP, static_cast<uintptr_t>(-1), 0);
        for (Entry& entry : entries) {
            if (entry.key == 0)
                continue;
            window.Post(UM_STEP, 0, static_cast<intptr_t>((static_cast<uint32_t>(entry.velocity) << 16) | entry.key));
            entry = Entry {};
        }
        window.Post(UM_STEP, 1, 0);
        return;
    }
    if (status != 0x90)
        return;
    bool stored = key == 0; // key 0 is the free mark: never stored
    for (const Entry& entry : entries)
        if (entry.key == key)
            stored = true;
    if (!stored) {
        for (Entry& entry : entries) {
            if (entry.key == 0) {
                entry = Entry {key, velocity};
                break;
            }
        }
    }
    ++held;
}
