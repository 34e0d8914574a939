// INI texts and module tables read through an in-memory file set, so that
// includes (loops, missing files, files that are not regular) are fuzzed too.
//
// Input: up to six files separated by "\n%%\n", in this order:
//   m/a.mtb  m/b.mtb  m/ctl.txt  m/inst.txt  m/inc.ini  m/sub/deep.txt
// Each names the others as it likes; "m/dev" exists but is not a regular file.
#include "FuzzSupport.h"
#include "config/MemoryFileSource.h"
#include "config/ModuleManager.h"
#include "config/TINI.h"
#include <string>

namespace {
const char* const FileNames[] = {"m/a.mtb", "m/b.mtb", "m/ctl.txt", "m/inst.txt", "m/inc.ini", "m/sub/deep.txt"};
constexpr size_t FileCount = sizeof FileNames / sizeof FileNames[0];
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    MemoryFileSource files;
    files.AddSpecial("m/dev");
    SplitInput(AsText(data, size), "\n%%\n", FileCount,
        [&](size_t part, std::string_view text) { files.Add(FileNames[part], std::string(text)); });

    // The INI reader itself: every file as a root, every query on what it found.
    for (const char* name : FileNames) {
        TINI ini(&files);
        ini.LoadFile(name);
        ini.ForEachSection([&](const char* section, const TINIValues& values) {
            FUZZ_CHECK(ini.FindSection(section) != nullptr);
            ini.ForEachEntry(values, [&](const char* key, const char* value) {
                FUZZ_CHECK(key != nullptr && value != nullptr);
                FUZZ_CHECK(ini.FindKey(values, key) != nullptr);
                ini.GetInt(section, key, 0);
                TINI::ParseDecimal(value);
            });
        });
    }
    {
        // A text without a name: includes inside it are ignored.
        TINI ini(&files);
        ini.LoadText(AsText(data, size));
        ini.GetString("a", "b", "");
    }

    // The module tables, with their instrument lists and control definitions.
    ModuleManager manager(&files);
    manager.LoadModules("m");
    FUZZ_CHECK(!manager.Modules().empty());
    size_t listed = 0;
    for (const auto& module : manager.Modules()) {
        manager.FillModuleList(module->number);
        FUZZ_CHECK(manager.TryFindModule(module->number, false) != nullptr);
        // The dialog lists cost 128 x instruments each: a few modules suffice.
        if (++listed > 4)
            continue;
        for (const std::string& line : module->ListBankMaps())
            (void)line;
        for (int map = 0; map < 3; ++map) {
            FUZZ_CHECK(module->ListPrograms(map).size() == 128);
            module->ListVariations(map, 0);
        }
        module->DrumSets();
        module->FindInstrumentName('M', 0, 0, 0, 0);
        for (size_t i = 0; i < module->InstrumentCount(); ++i)
            FUZZ_CHECK(module->InstrumentAt(i) != nullptr);
        for (const VirtualControl& control : module->controls) {
            FUZZ_CHECK(control.data.size() <= 290);
            if (!control.value_table.empty())
                module->ValueName(control.value_table, control.value);
        }
    }
    manager.LoadModuleTable("m/inc.ini");
    return 0;
}
