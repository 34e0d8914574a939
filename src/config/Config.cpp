/*
 * Moves the user's settings between memory and a key-value store, and keeps the recent-file list
 * and the SoundFont choice. LoadSettings copies the store's values over the members and then reads
 * the two gauges from the INI file, while SaveSettings writes the same value names back and
 * flushes, leaving the gauges out. Both directions reach the ports through PortDevice and
 * PortName, so index 0-3 must mean the same port in the name tables and in those switches. A value
 * name changed on one side only would no longer survive a save and a load.
 */
#include "config/Config.h"
#include "base/Paths.h"
#include "config/SettingsStore.h"
#include "config/TINI.h"
#include <cstdio>
#include <sys/stat.h>

namespace {
// Folds only ASCII A-Z, independent of the locale; other bytes, such as those of accented letters
// in UTF-8, must match exactly. Folding never changes the length, so the size test can reject
// early.
bool EqualIgnoringCase(const std::string& a, const std::string& b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i) {
        char x = a[i], y = b[i];
        if (x >= 'A' && x <= 'Z')
            x = static_cast<char>(x - 'A' + 'a');
        if (y >= 'A' && y <= 'Z')
            y = static_cast<char>(y - 'A' + 'a');
        if (x != y)
            return false;
    }
    return true;
}

std::string HistoryName(int i) { return "History" + std::to_string(i); }

// stat follows symbolic links, so a link to a regular file counts. A directory, a missing path or
// a failed stat gives false.
bool IsRegularFile(const std::string& path)
{
    struct stat info;
    return stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

// Indexed by port like PortDevice and PortName; keep the order of both tables in step with those
// switches.
const char* const kPortValues[4] = {"PORTA", "PORTB", "PORTC", "PORTD"};
const char* const kPortNameValues[4] = {"PORTAName", "PORTBName", "PORTCName", "PORTDName"};
} // namespace

// Gives the gauges the same title and control number that LoadUserGauges uses for an absent
// section, so a Config that was never loaded shows the same gauges.
Config::Config()
{
    for (UserGauge& gauge : UserGauges) {
        gauge.Title = "Mod";
        gauge.Control = 1;
    }
}

void Config::LoadSettings(const SettingsStore& store, const std::string& iniPath, FileSource* files)
{
    // A missing value leaves the member as it is, so defaults survive on a new Config, and on a
    // reused one the earlier value stays.
    auto number = [&](const char* name, int32_t& member) {
        if (auto v = store.ReadNumber(name))
            member = *v;
    };
    auto text = [&](const std::string& name, std::string& member) {
        if (auto v = store.ReadString(name))
            member = *v;
    };
    for (int i = 0; i < 4; ++i) {
        number(kPortValues[i], PortDevice(i));
        text(kPortNameValues[i], PortName(i));
    }
    number("inport", inport);
    text("inportName", inportName);
    number("inch", inch);
    // Any nonzero number means true; SaveSettings writes it back as 1 or 0. The member is a bool,
    // so it cannot be bound to the int32_t reference of the helper above.
    if (auto v = store.ReadNumber("inthru"))
        inthru = *v != 0;
    number("inmask", inmask);
    number("noanime", noanime);
    number("DefaultModule", DefaultModule);
    number("metro1", metro1);
    number("metro2", metro2);
    for (int i = 0; i < kHistorySize; ++i)
        text(HistoryName(i), History[static_cast<size_t>(i)]);
    text("MidiApi", MidiApi);
    text("SoundFont", SoundFont);
    text("AudioDriver", AudioDriver);
    number("AutosaveMinutes", AutosaveMinutes);
    // A negative interval becomes 0, which turns autosave off: a stored -5 loads as 0.
    if (AutosaveMinutes < 0)
        AutosaveMinutes = 0;
    text("Language", Language);
    LoadUserGauges(iniPath, files);
}

void Config::LoadUserGauges(const std::string& iniPath, FileSource* files)
{
    TINI ini(files);
    ini.LoadFile(iniPath);
    for (int i = 0; i < 2; ++i) {
        char section[32];
        // Section names count from 1, so gauge 0 comes from "User Gauge 1".
        std::snprintf(section, sizeof section, "User Gauge %d", i + 1);
        UserGauge& gauge = UserGauges[static_cast<size_t>(i)];
        // Without a section the whole gauge is reset, so nothing from an earlier load remains.
        if (!ini.FindSection(section)) {
            gauge = UserGauge();
            gauge.Title = "Mod";
            gauge.Control = 1;
            continue;
        }
        // In a section that exists, a missing key gets these fallbacks, not the "Mod" and 1 used
        // above: a section without Title has an empty title, and one without Control has control
        // 0.
        gauge.Title = ini.GetString(section, "Title", "");
        gauge.Offset = ini.GetInt(section, "Offset", 0);
        gauge.Min = ini.GetInt(section, "Min", 0);
        gauge.Max = ini.GetInt(section, "Max", 127);
        gauge.Control = ini.GetInt(section, "Control", 0);
    }
}

void Config::SaveSettings(SettingsStore& store) const
{
    for (int i = 0; i < 4; ++i) {
        store.WriteNumber(kPortValues[i], PortDevice(i));
        store.WriteString(kPortNameValues[i], PortName(i));
    }
    store.WriteNumber("inport", inport);
    store.WriteString("inportName", inportName);
    store.WriteNumber("inch", inch);
    store.WriteNumber("inthru", inthru ? 1 : 0);
    store.WriteNumber("inmask", inmask);
    store.WriteNumber("noanime", noanime);
    store.WriteNumber("DefaultModule", DefaultModule);
    store.WriteNumber("metro1", metro1);
    store.WriteNumber("metro2", metro2);
    for (int i = 0; i < kHistorySize; ++i)
        store.WriteString(HistoryName(i), History[static_cast<size_t>(i)]);
    store.WriteString("MidiApi", MidiApi);
    store.WriteString("SoundFont", SoundFont);
    store.WriteString("AudioDriver", AudioDriver);
    store.WriteNumber("AutosaveMinutes", AutosaveMinutes);
    store.WriteString("Language", Language);
    // Comes last so that it covers every value written above.
    store.Flush();
}

void Config::AddToHistory(const std::string& path)
{
    int found = kHistorySize - 1; // without a match the last entry is the one dropped
    for (int i = 0; i < kHistorySize; ++i) {
        if (EqualIgnoringCase(History[static_cast<size_t>(i)], path)) {
            found = i;
            break;
        }
    }
    // Shifts from the high end down so that each entry is moved on before its slot is overwritten.
    // With a match at 3, entries 2, 1, 0 move to 3, 2, 1 and the later ones stay put. A match at 0
    // moves nothing, and the assignment below just takes over the new spelling.
    for (int i = found; i > 0; --i)
        History[static_cast<size_t>(i)] = std::move(History[static_cast<size_t>(i - 1)]);
    History[0] = path;
}

std::vector<Config::HistoryMenuItem> Config::HistoryMenu() const
{
    std::vector<HistoryMenuItem> items;
    // The slot index, not the position in the menu, gives the command and the digit. With slots 0
    // and 2 filled the items are 20000 "&0." and 20002 "&2.", so command - 20000 always indexes
    // History.
    for (int j = 0; j < kHistorySize; ++j) {
        const std::string& path = History[static_cast<size_t>(j)];
        if (path.empty())
            continue;
        items.push_back({kHistoryCommand + j, "&" + std::to_string(j) + "." + path});
    }
    return items;
}

// Any index outside 1-3 selects port A, so a wrong index changes PORTA instead of failing.
int32_t& Config::PortDevice(int port)
{
    switch (port) {
    case 1:
        return PORTB;
    case 2:
        return PORTC;
    case 3:
        return PORTD;
    default:
        return PORTA;
    }
}

// The cast lets both overloads share one switch. The non-const version only picks a member and
// modifies nothing, and the number is returned by value.
int32_t Config::PortDevice(int port) const { return const_cast<Config*>(this)->PortDevice(port); }

std::string& Config::PortName(int port)
{
    switch (port) {
    case 1:
        return PORTBName;
    case 2:
        return PORTCName;
    case 3:
        return PORTDName;
    default:
        return PORTAName;
    }
}

// Returns a reference to the member itself, valid as long as this Config exists.
const std::string& Config::PortName(int port) const { return const_cast<Config*>(this)->PortName(port); }

std::string Config::SoundFontPath() const { return SoundFont.empty() ? DefaultSoundFont() : SoundFont; }

std::string Config::DefaultSoundFont()
{
    const std::string preferred = "/usr/share/sounds/sf2/default-GM.sf2";
    if (IsRegularFile(preferred))
        return preferred;
    // Returned without a check, so the caller may get a path to a file that does not exist.
    return "/usr/share/sounds/sf2/TimGM6mb.sf2";
}

std::string Config::DefaultIniPath() { return Paths::Join(Paths::ExecutableDir(), "vardel.ini"); }
