// Template expansion, INI parsing and module table loading, side by side with
// plain standard-library peers.
//
// Goals: expanding a virtual control (an 11-byte GS exclusive message with a
// checksum) costs well under a microsecond, a small multiple of copying the same
// bytes; parsing an INI text with 100,000 keys of one length stays within a small
// multiple of inserting the same keys into a std::unordered_map; loading the
// shipped module tables takes a few milliseconds.
#include "base/Paths.h"
#include "config/DataTemplate.h"
#include "config/FileSource.h"
#include "config/MemoryFileSource.h"
#include "config/ModuleManager.h"
#include "config/TINI.h"
#include "config/VirtualControl.h"
#include <benchmark/benchmark.h>
#include <cstring>
#include <string>
#include <sys/stat.h>
#include <unordered_map>

namespace {
VirtualControl GsMasterVolume()
{
    VirtualControl c;
    c.data = CompileTemplate("0xF0 0x41 0x10 0x42 0x12 [ 0x40 0x00 0x04 _P1 ] 0xF7").bytes;
    return c;
}

void BM_ExpandControlTemplate(benchmark::State& state)
{
    VirtualControl control = GsMasterVolume();
    uint8_t out[200];
    uint32_t p1 = 0;
    for (auto _ : state) {
        size_t n = ExpandControlTemplate(control, out, sizeof out, 3, 0, p1++ & 0x7F);
        benchmark::DoNotOptimize(n);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_ExpandControlTemplate);

// Peer: copying the template's bytes unchanged.
void BM_CopyTemplateBytes(benchmark::State& state)
{
    VirtualControl control = GsMasterVolume();
    uint8_t out[200];
    for (auto _ : state) {
        std::memcpy(out, control.data.data(), control.data.size());
        benchmark::DoNotOptimize(out);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_CopyTemplateBytes);

std::string ManyKeysText()
{
    std::string text = "[s]\n";
    char line[32];
    for (int i = 0; i < 100000; ++i) {
        std::snprintf(line, sizeof line, "k%07d=%d\n", i, i);
        text += line;
    }
    return text;
}

void BM_ParseManyKeys(benchmark::State& state)
{
    std::string text = ManyKeysText();
    for (auto _ : state) {
        TINI ini;
        ini.LoadText(text);
        benchmark::DoNotOptimize(ini.SectionCount());
    }
    state.SetItemsProcessed(state.iterations() * 100000);
}
BENCHMARK(BM_ParseManyKeys)->Unit(benchmark::kMillisecond);

// Peer: the same keys and values into an unordered_map of string copies.
void BM_UnorderedMapManyKeys(benchmark::State& state)
{
    std::string text = ManyKeysText();
    for (auto _ : state) {
        std::unordered_map<std::string, std::string> map;
        size_t pos = 4;
        while (pos < text.size()) {
            size_t eq = text.find('=', pos);
            size_t end = text.find('\n', eq);
            map[text.substr(pos, eq - pos)] = text.substr(eq + 1, end - eq - 1);
            pos = end + 1;
        }
        benchmark::DoNotOptimize(map.size());
    }
    state.SetItemsProcessed(state.iterations() * 100000);
}
BENCHMARK(BM_UnorderedMapManyKeys)->Unit(benchmark::kMillisecond);

std::string DataDir()
{
    // The build puts the shipped data next to the executables.
    struct stat info;
    std::string bin = Paths::ExecutableDir();
    return stat((bin + "/vardel.mtb").c_str(), &info) == 0 ? bin : std::string();
}

// The shipped tables, held in memory so the file system does not take part.
MemoryFileSource& ShippedFiles()
{
    static MemoryFileSource* files = [] {
        auto* f = new MemoryFileSource();
        std::string dir = DataDir();
        for (const std::string& name : DefaultFileSource().ListFiles(dir)) {
            std::string ext = name.size() > 4 ? name.substr(name.size() - 4) : "";
            if (ext != ".txt" && ext != ".mtb" && ext != ".ini")
                continue;
            if (auto text = DefaultFileSource().Read(dir + "/" + name, 1 << 24))
                f->Add("data/" + name, *text);
        }
        return f;
    }();
    return *files;
}

void BM_LoadShippedModules(benchmark::State& state)
{
    if (DataDir().empty()) {
        state.SkipWithError("data directory not found");
        return;
    }
    ModuleManager manager(&ShippedFiles());
    for (auto _ : state) {
        manager.LoadModules("data");
        benchmark::DoNotOptimize(manager.Modules().size());
    }
}
BENCHMARK(BM_LoadShippedModules)->Unit(benchmark::kMillisecond);

// Peer: only copying the shipped texts (what any loader must at least do).
void BM_CopyShippedTexts(benchmark::State& state)
{
    if (DataDir().empty()) {
        state.SkipWithError("data directory not found");
        return;
    }
    MemoryFileSource& files = ShippedFiles();
    for (auto _ : state) {
        size_t total = 0;
        for (const std::string& name : files.ListFiles("data"))
            if (auto text = files.Read("data/" + name, 1 << 24))
                total += text->size();
        benchmark::DoNotOptimize(total);
    }
}
BENCHMARK(BM_CopyShippedTexts)->Unit(benchmark::kMillisecond);
} // namespace

BENCHMARK_MAIN();
