// MIDI data templates: compile a text, turn the code back into text, expand the
// code both ways into a buffer of exactly the given capacity (so a write past
// it is caught), and expand the raw input as code, as a song file supplies it.
//
// Input: byte 0 channel, byte 1 capacity (0-255), bytes 2-3 P1, bytes 4-5 P2,
// then the template text.
#include "FuzzSupport.h"
#include "config/DataTemplate.h"
#include "config/VirtualControl.h"
#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace {
// Quoted text is copied byte for byte, so a quoted byte of 0x80 or above
// becomes a code (0xB3 even ends the quote); the dialog then shows it by the
// code's name, which inside quotes reads back as letters. Only texts without
// such bytes are expected to survive the dialog's round trip.
bool HasHighByte(std::string_view text)
{
    for (char c : text)
        if (static_cast<uint8_t>(c) >= 0x80)
            return true;
    return false;
}

void ExpandBoth(const uint8_t* code, size_t length, size_t capacity, uint8_t channel, uint32_t p2, uint32_t p1)
{
    std::unique_ptr<uint8_t[]> out(new uint8_t[capacity ? capacity : 1]);
    FUZZ_CHECK(ExpandTemplate(code, length, out.get(), capacity, channel, p2, p1) <= capacity);
    VirtualControl control;
    control.data.assign(code, code + length);
    FUZZ_CHECK(ExpandControlTemplate(control, out.get(), capacity, channel, p2, p1) <= capacity);
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 6)
        return 0;
    const uint8_t channel = data[0];
    const size_t capacity = data[1];
    const uint32_t p1 = static_cast<uint32_t>(data[2] | (data[3] << 8));
    const uint32_t p2 = static_cast<uint32_t>(data[4] | (data[5] << 8));
    const std::string text(reinterpret_cast<const char*>(data + 6), size - 6);

    CompiledTemplate compiled = CompileTemplate(text);
    FUZZ_CHECK(compiled.bytes.size() <= TemplateCode::Capacity);
    if (compiled.badToken)
        FUZZ_CHECK(compiled.errorOffset <= text.size());

    // The text the exclusive dialog shows compiles again to the same code.
    // A number with the quote code's value (0xB3, 179) compiles to that code and
    // shows as a quote mark; such code has no text that gives it back.
    const std::string shown = FormatTemplate(compiled.bytes);
    const bool hasQuote
        = std::find(compiled.bytes.begin(), compiled.bytes.end(), TemplateCode::Quote) != compiled.bytes.end();
    if (!HasHighByte(text) && !hasQuote) {
        CompiledTemplate recompiled = CompileTemplate(shown);
        FUZZ_CHECK(recompiled.Ok());
        FUZZ_CHECK(recompiled.bytes == compiled.bytes);
    }

    ExpandBoth(compiled.bytes.data(), compiled.bytes.size(), capacity, channel, p2, p1);
    // Arbitrary code straight from a file, in a heap block of its exact size.
    std::unique_ptr<uint8_t[]> raw(new uint8_t[size - 6 + 1]);
    std::copy(data + 6, data + size, raw.get());
    ExpandBoth(raw.get(), size - 6, capacity, channel, p2, p1);
    FormatTemplate(raw.get(), size - 6);
    return 0;
}
