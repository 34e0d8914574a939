#pragma once
#include "model/Event.h"
#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>

// The notes that are sounding in one pass: 128 slots, the first free slot is
// taken, a note off frees the first slot holding its key. Free slots and the
// slots of each key are kept as 128-bit masks so neither lookup scans the table.
class SmfSoundingNotes {
public:
    static constexpr int Slots = 128;

    SmfSoundingNotes() { Clear(); }

    // Only the masks: a slot's note, start and key are read only while the
    // masks say it is occupied, and NoteOn writes them first.
    void Clear()
    {
        freeSlots = {~uint64_t {0}, ~uint64_t {0}};
        keySlots.fill({0, 0});
    }

    void NoteOn(Event* note, uint8_t key, uint32_t time)
    {
        int slot = LowestBit(freeSlots);
        if (slot < 0) {
            // Table full: the note that started earliest is cut to a gate of 1
            // and its slot goes to the new note.
            slot = 0;
            for (int i = 1; i < Slots; ++i) {
                if (starts[size_t(i)] < starts[size_t(slot)])
                    slot = i;
            }
            notes[size_t(slot)]->gate = 1;
            ClearBit(keySlots[keys[size_t(slot)]], slot);
        } else {
            ClearBit(freeSlots, slot);
        }
        notes[size_t(slot)] = note;
        starts[size_t(slot)] = time;
        keys[size_t(slot)] = key;
        SetBit(keySlots[key], slot);
    }

    void NoteOff(uint8_t key, uint32_t time)
    {
        const int slot = LowestBit(keySlots[key]);
        if (slot < 0)
            return;
        Release(slot, time);
        ClearBit(keySlots[key], slot);
        SetBit(freeSlots, slot);
    }

    // Notes still sounding at the end of the track keep the gate reached so far.
    void ReleaseAll(uint32_t time)
    {
        for (int slot = 0; slot < Slots; ++slot) {
            if (!TestBit(freeSlots, slot))
                Release(slot, time);
        }
        Clear();
    }

private:
    using Mask = std::array<uint64_t, 2>;

    void Release(int slot, uint32_t time)
    {
        // The gate is 16 bits: a longer note keeps the longest gate there is.
        const uint32_t length = time - starts[size_t(slot)];
        notes[size_t(slot)]->gate = static_cast<uint16_t>(std::min<uint32_t>(length, 0xFFFF));
    }

    static int LowestBit(const Mask& mask)
    {
        if (mask[0])
            return std::countr_zero(mask[0]);
        if (mask[1])
            return 64 + std::countr_zero(mask[1]);
        return -1;
    }
    static void SetBit(Mask& mask, int bit) { mask[size_t(bit >> 6)] |= uint64_t {1} << (bit & 63); }
    static void ClearBit(Mask& mask, int bit) { mask[size_t(bit >> 6)] &= ~(uint64_t {1} << (bit & 63)); }
    static bool TestBit(const Mask& mask, int bit) { return (mask[size_t(bit >> 6)] >> (bit & 63)) & 1; }

    Mask freeSlots;
    std::array<Mask, 128> keySlots;
    // A slot's note, start time and key, in separate arrays: a note off reads
    // the fields one by one right after its note on wrote them, and loads
    // served from one wide store can stall.
    std::array<Event*, Slots> notes;
    std::array<uint32_t, Slots> starts;
    std::array<uint8_t, Slots> keys;
};
