/*
 * Computes measure and beat lengths in ticks for one conductor entry and converts the entry to and
 * from its fixed byte record. Reading does not check the values, so the length, mark and key name
 * functions each cope with odd ones themselves.
 */
#include "model/TimeSignature.h"
#include "model/LittleEndian.h"
#include "base/TextCodec.h"
#include <algorithm>
#include <cstring>
#include <stdexcept>

const std::array<const char*, 32> KeyNames = {
    "C major",
    "G major",
    "D major",
    "A major",
    "E major",
    "B major",
    "F# major",
    "C# major",
    "C major",
    "F major",
    "Bb major",
    "Eb major",
    "Ab major",
    "Db major",
    "Gb major",
    "Cb major",
    "A minor",
    "E minor",
    "B minor",
    "F# minor",
    "C# minor",
    "G# minor",
    "D# minor",
    "A# minor",
    "A minor",
    "D minor",
    "G minor",
    "C minor",
    "F minor",
    "Bb minor",
    "Eb minor",
    "Ab minor",
};

const char* KeyName(uint32_t keyCode) { return keyCode < KeyNames.size() ? KeyNames[keyCode] : "?"; }

uint32_t TimeSignature::MeasureLength(uint32_t resolution) const
{
    uint32_t beats = numerator;
    uint32_t noteValue = denominator;
    if (!IsValid()) {
        beats = 4;
        noteValue = 4;
    }
    // Fits in 32 bits: 255 * 65535 * 4.
    uint32_t length = beats * (resolution * 4) / noteValue;
    return std::max<uint32_t>(length, 1);
}

uint32_t TimeSignature::BeatLength(uint32_t resolution) const
{
    // Only the denominator counts here, so 0/8 still has an eighth-note beat although
    // MeasureLength treats it as 4/4.
    uint32_t noteValue = denominator ? denominator : 4;
    return std::max<uint32_t>(resolution * 4 / noteValue, 1);
}

std::string_view TimeSignature::Mark() const
{
    size_t n = 0;
    // The bound matters because ReadFrom copies all 64 bytes and the record may hold no NUL.
    while (n < MarkSize - 1 && mark[n] != '\0')
        ++n;
    return std::string_view(mark.data(), n);
}

void TimeSignature::SetMark(std::string_view text)
{
    // Clearing the whole field first ends the text with a NUL and leaves no old bytes behind,
    // which operator== and WriteTo would otherwise pick up.
    mark.fill('\0');
    std::string_view cut = TextCodec::CutToField(text, MarkSize - 1);
    std::memcpy(mark.data(), cut.data(), cut.size());
}

void TimeSignature::WriteTo(std::span<uint8_t> bytes) const
{
    if (bytes.size() < RecordSize)
        throw std::out_of_range("TimeSignature::WriteTo: buffer too small");
    uint8_t* p = bytes.data();
    LittleEndian::Write16(p, measure);
    p[2] = numerator;
    p[3] = denominator;
    p[4] = key;
    std::memcpy(p + 5, reserved.data(), reserved.size());
    std::memcpy(p + 16, mark.data(), mark.size());
}

void TimeSignature::ReadFrom(std::span<const uint8_t> bytes)
{
    if (bytes.size() < RecordSize)
        throw std::out_of_range("TimeSignature::ReadFrom: buffer too small");
    const uint8_t* p = bytes.data();
    measure = LittleEndian::Read16(p);
    numerator = p[2];
    denominator = p[3];
    key = p[4];
    std::memcpy(reserved.data(), p + 5, reserved.size());
    std::memcpy(mark.data(), p + 16, mark.size());
}
