/*
 * Parses fixed-column text line by line and appends one entry per accepted line to the module. The
 * first line is skipped whatever it holds, and lines starting with 'V' or 'O' can change how the
 * lines after them are read. The module's grade must be set before the call, since entries are
 * filtered against it while reading.
 */
#include "config/InstrumentListFile.h"
#include "base/TextCodec.h"
#include "config/ModuleInformation.h"
#include <climits>

namespace {
constexpr size_t kMaxLineBytes = 4095; // a longer line ends the file
constexpr size_t kGrowStep = 1024;     // entries are added in steps of this many

bool IsLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

// The decimal number from `column` on (leading spaces allowed, up to the first
// non-digit); 0 when the line is shorter or holds no digit. Saturates.
int ReadColumn(std::string_view line, size_t column)
{
    if (column >= line.size())
        return 0;
    size_t p = column;
    while (p < line.size() && line[p] == ' ')
        ++p;
    long long value = 0;
    for (; p < line.size() && line[p] >= '0' && line[p] <= '9'; ++p) {
        // Clamping after each digit keeps the next multiplication within long long, however many
        // digits follow.
        value = value * 10 + (line[p] - '0');
        if (value > INT_MAX)
            value = INT_MAX;
    }
    return static_cast<int>(value);
}
} // namespace

void ReadInstrumentList(ModuleInformation& module, std::string_view text)
{
    int version = 0;
    int offset = 1; // program numbers in the file count from 1
    size_t pos = 0;
    bool first = true;
    while (pos < text.size()) {
        size_t end = text.find('\n', pos);
        if (end == std::string_view::npos)
            end = text.size();
        std::string_view line = text.substr(pos, end - pos);
        pos = end + 1;
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        // Reading stops here, but the entries already added stay in the module.
        if (line.size() > kMaxLineBytes)
            break;
        if (first) {
            first = false;
            continue;
        }
        if (line.empty())
            continue;
        // Tested before the general line check, so any line starting with 'V' is used up here and
        // never becomes an entry.
        if (line[0] == 'V') {
            version = ReadColumn(line, 2);
            continue;
        }
        if (line.size() < 2 || !IsLetter(line[0]) || line[1] != ' ')
            continue;
        // An 'O' line without a digit in column 2 falls through and is stored as an ordinary
        // entry.
        if (line[0] == 'O' && line.size() > 2 && line[2] >= '0' && line[2] <= '9') {
            offset = ReadColumn(line, 2);
            continue;
        }
        InstrumentEntry entry;
        entry.kind = line[0];
        // The casts keep the low 8 bits. In "M 000 008 001 000 Piano" the numbers start at columns
        // 2, 6, 10 and 14, giving lsb 0, msb 8, program 0 (1 minus the offset 1) and note 0; the
        // name starts at 18.
        entry.lsb = static_cast<uint8_t>(ReadColumn(line, 2));
        entry.msb = static_cast<uint8_t>(ReadColumn(line, 6));
        entry.program = static_cast<uint8_t>(ReadColumn(line, 10) - offset);
        entry.note = static_cast<uint8_t>(ReadColumn(line, 14));
        int grade = 0;
        size_t nameColumn = 18;
        // From version 1 on, a grade sits in column 18 and moves the name to 22. Without it the
        // grade is 0.
        if (version >= 1) {
            grade = ReadColumn(line, 18);
            nameColumn = 22;
        }
        if (grade > module.grade)
            continue;
        if (line.size() > nameColumn)
            entry.name = std::string(TextCodec::CutToField(line.substr(nameColumn), InstrumentEntry::kNameBytes));
        // Growing moves the entries, so pointers to earlier ones do not survive a load.
        if (module.instruments.size() == module.instruments.capacity())
            module.instruments.reserve(module.instruments.size() + kGrowStep);
        module.instruments.push_back(std::move(entry));
    }
}
