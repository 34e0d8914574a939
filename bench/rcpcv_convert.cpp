// Recomposer conversion speed through the library's C entry points (opened at run
// time from the executable's folder, as the program does), side by side with the
// program's own import of the resulting SMF, which every Recomposer open runs next.

#include <benchmark/benchmark.h>
#include <dlfcn.h>
#include <unistd.h>

#include <cstdint>
#include <string>
#include <vector>

#include "rcpcv/rcpcv.h"

#if __has_include("formats/TImportSMF.h")
#include "formats/TImportSMF.h"
#include "model/VDLFile.h"
#define RCPCV_BENCH_IMPORT 1
#endif

namespace {

// Entry points looked up by name at run time; they all stay null when the library can't be loaded,
// which the benchmarks detect through convert.
struct Api {
    RcpcvConvertMemoryFn convert = nullptr;
    RcpcvGetSMFFn smf = nullptr;
    RcpcvGetSMFLengthFn length = nullptr;
    RcpcvDeleteObjectFn release = nullptr;
};

// The lookup runs once, on the first call, and the library is never closed, so the pointers stay
// valid until the process ends.
const Api& Library()
{
    static Api api = [] {
        Api a;
        char exe[4096];
        // readlink adds no terminator, so the string is built from the returned length; on failure
        // "./x" makes the folder ".".
        const ssize_t n = readlink("/proc/self/exe", exe, sizeof exe - 1);
        std::string dir = n > 0 ? std::string(exe, static_cast<std::size_t>(n)) : std::string("./x");
        dir = dir.substr(0, dir.rfind('/'));
        // RTLD_NOW binds the library's functions here, keeping lazy binding out of the first timed
        // conversion.
        if (void* m = dlopen((dir + "/librcpcv.so").c_str(), RTLD_NOW)) {
            a.convert = reinterpret_cast<RcpcvConvertMemoryFn>(dlsym(m, "rcpcvConvertMemory"));
            a.smf = reinterpret_cast<RcpcvGetSMFFn>(dlsym(m, "rcpcvGetSMF"));
            a.length = reinterpret_cast<RcpcvGetSMFLengthFn>(dlsym(m, "rcpcvGetSMFLength"));
            a.release = reinterpret_cast<RcpcvDeleteObjectFn>(dlsym(m, "rcpcvDeleteObject"));
        }
        return a;
    }();
    return api;
}

// Stores the low 16 bits of v, low byte first, over two bytes that must already exist.
void Put16(std::vector<uint8_t>& b, std::size_t at, unsigned v)
{
    b[at] = static_cast<uint8_t>(v);
    b[at + 1] = static_cast<uint8_t>(v >> 8);
}

// A 36-track RCP song: each track plays `bars` bars of 16 sixteenth notes (with a
// controller per bar), the whole song once more through a loop.
std::vector<uint8_t> LargeSong(int bars)
{
    std::vector<uint8_t> s(0x586, 0x20);
    const char sig[] = "RCM-PC98V2.0(C)COME ON MUSIC\r\n\0\0";
    std::copy(sig, sig + 32, s.begin());
    // Must come before the header fields below, which lie inside this zeroed range.
    for (std::size_t i = 0x1B0; i < 0x206; ++i)
        s[i] = 0;
    s[0x1C0] = 48;
    s[0x1C1] = 120;
    s[0x1C2] = 4;
    s[0x1C3] = 4;
    // The track count, which has to match the loop below.
    s[0x1E6] = 36;
    for (int t = 0; t < 36; ++t) {
        std::vector<uint8_t> recs = {0xF9, 0, 0, 0};
        for (int bar = 0; bar < bars; ++bar) {
            recs.insert(recs.end(), {0xEB, 0x00, 0x0B, static_cast<uint8_t>(bar & 0x7F)});
            // A note lasts 12 ticks, so 16 of them fill a bar of 4 beats at 48 ticks. Pitches stay
            // within 48 to 83.
            for (int n = 0; n < 16; ++n)
                recs.insert(recs.end(), {static_cast<uint8_t>(48 + (n * 7 + t) % 36), 12, 10, 100});
            recs.insert(recs.end(), {0xFD, 0xFD, 0xFD, 0xFD});
        }
        // Closes the loop opened by 0xF9 with a count of 2, then ends the track.
        recs.insert(recs.end(), {0xF8, 2, 0, 0, 0xFE, 0xFE, 0xFE, 0xFE});
        const std::size_t len = 44 + recs.size();
        std::vector<uint8_t> tr(44, 0x20);
        // Records are 4 bytes, so the length's two low bits are free to carry bits 16 and 17. 16
        // bars give 56 + 16 * 72 = 1208, stored unchanged; 911 bars would give 65648 (0x10070),
        // stored as 0x0071.
        const unsigned raw = static_cast<unsigned>((len & 0xFFFC) | ((len >> 16) & 3));
        Put16(tr, 0, raw);
        tr[2] = static_cast<uint8_t>(t + 1);
        tr[3] = 0;
        tr[4] = static_cast<uint8_t>(t % 32);
        tr[5] = 0;
        tr[6] = 0;
        tr[7] = 0;
        s.insert(s.end(), tr.begin(), tr.end());
        s.insert(s.end(), recs.begin(), recs.end());
    }
    return s;
}

void BM_RcpConvert(benchmark::State& state)
{
    const Api& api = Library();
    if (!api.convert) {
        state.SkipWithError("librcpcv.so not found next to the executable");
        return;
    }
    const std::vector<uint8_t> song = LargeSong(static_cast<int>(state.range(0)));
    std::size_t out = 0;
    for (auto _ : state) {
        const uint32_t h = api.convert(song.data(), song.size());
        out = api.length(h);
        benchmark::DoNotOptimize(api.smf(h));
        // Released in every iteration so that results don't pile up; this cost is part of the
        // timing.
        api.release(h);
    }
    state.counters["song_bytes"] = static_cast<double>(song.size());
    state.counters["smf_bytes"] = static_cast<double>(out);
    // Doubled because the loop plays each bar twice: 16 bars give 18432 notes.
    state.counters["notes"] = 36.0 * 16 * 2 * static_cast<double>(state.range(0));
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(song.size()));
}
BENCHMARK(BM_RcpConvert)->Arg(16)->Arg(256)->Unit(benchmark::kMillisecond);

#ifdef RCPCV_BENCH_IMPORT
void BM_ImportConvertedSmf(benchmark::State& state)
{
    const Api& api = Library();
    if (!api.convert) {
        state.SkipWithError("librcpcv.so not found next to the executable");
        return;
    }
    const std::vector<uint8_t> song = LargeSong(static_cast<int>(state.range(0)));
    const uint32_t h = api.convert(song.data(), song.size());
    // Copied out before the release, so the timed loop needs only the vector.
    const std::vector<uint8_t> smf(api.smf(h), api.smf(h) + api.length(h));
    api.release(h);
    for (auto _ : state) {
        // A new song for each pass keeps imports from building on one another; its setup is timed
        // too.
        VDLFile target;
        target.NewSong();
        TImportSMF import(target);
        benchmark::DoNotOptimize(import.ImportBuffer(smf));
    }
    state.counters["smf_bytes"] = static_cast<double>(smf.size());
}
// Same bar counts as the conversion benchmark, so the results pair up.
BENCHMARK(BM_ImportConvertedSmf)->Arg(16)->Arg(256)->Unit(benchmark::kMillisecond);
#endif

} // namespace

BENCHMARK_MAIN();
