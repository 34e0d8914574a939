/*
 * Turns the sections of a parsed definition file into controls and value tables of a module.
 * ApplyControlDefinitions visits the sections: one that starts with a digit and has a name goes to
 * ApplyControl, which fills the control of that number, and one that starts with anything else is
 * appended as a table of names for raw values 0-127. A control's data text is compiled on the way,
 * and trouble with it is added to the problem list without stopping the load.
 */
#include "config/ControlDefinitionFile.h"
#include "config/DataTemplate.h"
#include "config/ModuleInformation.h"
#include "config/TINI.h"
#include <strings.h>

namespace {
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// An integer with C prefixes ("0x" hexadecimal, leading "0" octal, else decimal),
// optional sign, low 32 bits kept.
uint32_t ParseInteger(const char* text)
{
    const char* p = text;
    while (*p == ' ' || *p == '\t')
        ++p;
    bool negative = false;
    // The sign is stepped over whether it is '+' or '-'; only '-' sets the flag.
    if (*p == '+' || *p == '-')
        negative = *p++ == '-';
    unsigned base = 10;
    if (p[0] == '0' && (p[1] == 'x' || p[1] == 'X')) {
        base = 16;
        p += 2;
    } else if (p[0] == '0') {
        // The leading 0 is not skipped, since it counts as a digit of value zero; this way a plain
        // "0" still converts to 0.
        base = 8;
    }
    uint32_t value = 0;
    for (;; ++p) {
        unsigned d;
        if (IsDigit(*p))
            d = static_cast<unsigned>(*p - '0');
        else if (*p >= 'a' && *p <= 'f')
            d = static_cast<unsigned>(*p - 'a' + 10);
        else if (*p >= 'A' && *p <= 'F')
            d = static_cast<unsigned>(*p - 'A' + 10);
        else
            break;
        // A digit too large for the base ends the number, so "12a" gives 12 and "08" gives 0.
        if (d >= base)
            break;
        value = value * base + d;
    }
    // Negation wraps in 32 bits: "-1" gives 0xFFFFFFFF.
    return negative ? 0u - value : value;
}

// 0xRRGGBB as written to 0x00BBGGRR as stored.
uint32_t SwapRedBlue(uint32_t rgb) { return ((rgb & 0xFF) << 16) | (rgb & 0xFF00) | ((rgb >> 16) & 0xFF); }

bool AllDigits(const char* text)
{
    if (!*text)
        return false;
    for (const char* p = text; *p; ++p)
        if (!IsDigit(*p))
            return false;
    return true;
}

// Each key that is missing resets its field to the fallback given here, except data, whose earlier
// bytes stay.
void ApplyControl(VirtualControl& control, int number, const TINI& file, const char* section,
    const std::string& fileName, std::vector<std::string>& problems)
{
    auto text
        = [&](const char* key, const char* fallback) { return std::string(file.GetString(section, key, fallback)); };
    auto decimal = [&](const char* key, int32_t fallback) { return file.GetInt(section, key, fallback); };

    control.name = text("name", "");
    // Falls back to the name, so name has to be read first.
    control.dispname = text("dispname", control.name.c_str());
    control.value_min = decimal("value_min", 0);
    control.value_max = decimal("value_max", 127);
    control.value_offset = decimal("value_offset", 0);
    // The stored value includes value_offset, which must already be read: value 64 with offset -64
    // is stored as 0. Text that begins with "none" in any letter case stores -1 without the
    // offset. The sum is made in 64 bits so that it cannot overflow before the cast.
    if (const char* value = file.GetString(section, "value", nullptr)) {
        if (strncasecmp(value, "none", 4) == 0)
            control.value = -1;
        else
            control.value
                = static_cast<int32_t>(static_cast<int64_t>(TINI::ParseDecimal(value)) + control.value_offset);
    } else {
        // The same result as a written value of 0.
        control.value = control.value_offset;
    }
    control.value_name = text("value_name", "");
    control.gate_min = decimal("gate_min", 0);
    control.gate_max = decimal("gate_max", 127);
    control.gate = decimal("gate", 0);
    control.gate_offset = decimal("gate_offset", 0);
    const char* color = file.GetString(section, "color", nullptr);
    // Only the low 24 bits count: 0x102030 is stored as 0x302010. Without a color key the result
    // is 0, which is black.
    control.color = color ? SwapRedBlue(ParseInteger(color) & 0xFFFFFF) : 0;
    control.gate_name = text("gate_name", "");
    // A template that stops early is reported, yet the bytes compiled before the stop are still
    // stored. At most one of the two flags is set, because either one ends the compilation.
    if (const char* data = file.GetString(section, "data", nullptr)) {
        CompiledTemplate compiled = CompileTemplate(data);
        if (compiled.badToken)
            problems.push_back(fileName + " [" + std::to_string(number) + "]: " + compiled.errorText);
        else if (compiled.full)
            problems.push_back(fileName + " [" + std::to_string(number) + "]: longer than 290 bytes");
        control.data = std::move(compiled.bytes);
    }
    control.value_table = text("value_table", "");
}
} // namespace

void ApplyControlDefinitions(
    ModuleInformation& module, const TINI& file, const std::string& fileName, std::vector<std::string>& problems)
{
    file.ForEachSection([&](const char* name, const TINIValues& values) {
        if (IsDigit(name[0])) {
            int32_t number = TINI::ParseDecimal(name);
            // Numbers outside 0-255 and sections without a name key are skipped, leaving any
            // control already defined untouched.
            if (number < 0 || number > 255)
                return;
            if (!file.FindKey(values, "name"))
                return;
            ApplyControl(module.controls[static_cast<size_t>(number)], number, file, name, fileName, problems);
            return;
        }
        // A table is appended even if none of its keys is usable, and it is not merged with an
        // earlier table of the same name.
        VirtualTable table;
        table.name = name;
        file.ForEachEntry(values, [&](const char* key, const char* value) {
            if (!AllDigits(key))
                return;
            int32_t raw = TINI::ParseDecimal(key);
            // Keys above 127 are dropped. If two keys give the same number, such as "5" and "05",
            // the one visited later wins.
            if (raw >= 0 && raw <= 127)
                table.names[static_cast<size_t>(raw)] = value;
        });
        module.valueTables.push_back(std::move(table));
    });
}
