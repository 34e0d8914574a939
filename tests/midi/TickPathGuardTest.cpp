// The tick path allocates nothing and never waits long for the song lock.
//
// This file replaces the global allocation functions of the test executable.
// They count only on a thread that marked itself as the engine thread, so the
// other tests of the executable see the ordinary allocator. Under the address
// and thread sanitizers only operator new is replaced (the sanitizers own
// malloc); in other builds malloc, calloc and realloc are counted too.
#include "RecordingOut.h"
#include "base/AutoLock.h"
#include "base/MessageTarget.h"
#include "config/MemoryFileSource.h"
#include "config/ModuleManager.h"
#include "config/PluginApi.h"
#include "formats/Autosaver.h"
#include "midi/MIDIOutBase.h"
#include "midi/Player.h"
#include "PlayerWhiteBox.h"
#include "model/Event.h"
#include "model/EventBase.h"
#include "model/VDLFile.h"
#include <gtest/gtest.h>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <execinfo.h>
#include <new>
#include <thread>
#include <unistd.h>

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define GUARD_SANITIZED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer) || __has_feature(memory_sanitizer)
#define GUARD_SANITIZED 1
#endif
#endif
#ifndef GUARD_SANITIZED
#define GUARD_SANITIZED 0
#endif

namespace {
// Set by the thread that plays the engine's part; trivially initialised, so
// reading it inside the allocator never allocates.
thread_local bool engineThread = false;
thread_local bool inGuard = false;
std::atomic<int> allocations {0};
void* firstAllocation[32];
int firstAllocationDepth = 0;

void CountAllocation()
{
    if (!engineThread || inGuard)
        return;
    inGuard = true;
    if (allocations.fetch_add(1) == 0)
        firstAllocationDepth = ::backtrace(firstAllocation, 32);
    inGuard = false;
}

void* Allocate(std::size_t size)
{
    if (!GUARD_SANITIZED) {
        // malloc below counts.
    } else {
        CountAllocation();
    }
    void* p = std::malloc(size ? size : 1);
    if (!p)
        throw std::bad_alloc();
    return p;
}

void* AllocateAligned(std::size_t size, std::align_val_t alignment)
{
    CountAllocation(); // aligned_alloc is not counted below
    const std::size_t a = static_cast<std::size_t>(alignment);
    void* p = std::aligned_alloc(a, (size + a - 1) / a * a);
    if (!p)
        throw std::bad_alloc();
    return p;
}

// backtrace() loads its unwinder on the first call, which allocates: do it now.
const int warmUp = [] {
    void* frames[2];
    return ::backtrace(frames, 2);
}();
} // namespace

#if !GUARD_SANITIZED
extern "C" {
void* __libc_malloc(size_t);
void* __libc_calloc(size_t, size_t);
void* __libc_realloc(void*, size_t);
void __libc_free(void*);

void* malloc(size_t size)
{
    CountAllocation();
    return __libc_malloc(size);
}
void* calloc(size_t count, size_t size)
{
    CountAllocation();
    return __libc_calloc(count, size);
}
void* realloc(void* p, size_t size)
{
    CountAllocation();
    return __libc_realloc(p, size);
}
void free(void* p) { __libc_free(p); }
}
#endif

void* operator new(std::size_t size) { return Allocate(size); }
void* operator new[](std::size_t size) { return Allocate(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept
{
    try {
        return Allocate(size);
    } catch (...) {
        return nullptr;
    }
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept
{
    try {
        return Allocate(size);
    } catch (...) {
        return nullptr;
    }
}
void* operator new(std::size_t size, std::align_val_t a) { return AllocateAligned(size, a); }
void* operator new[](std::size_t size, std::align_val_t a) { return AllocateAligned(size, a); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete(void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete(void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }

namespace {
using Clock = std::chrono::steady_clock;

// The song's lock, measured: on the engine thread a lock that is not free at
// once is timed, and waits of more than 1 ms are counted.
class GuardedSong : public VDLFile {
public:
    bool Lock(int32_t timeoutMs = -1) override
    {
        if (!engineThread)
            return VDLFile::Lock(timeoutMs);
        if (TryLock())
            return true;
        const auto start = Clock::now();
        const bool locked = VDLFile::Lock(timeoutMs);
        const auto waited = Clock::now() - start;
        waits.fetch_add(1);
        if (waited > std::chrono::milliseconds(1))
            longWaits.fetch_add(1);
        const auto us = std::chrono::duration_cast<std::chrono::microseconds>(waited).count();
        int64_t seen = longestWaitUs.load();
        while (us > seen && !longestWaitUs.compare_exchange_weak(seen, us)) {
        }
        return locked;
    }
    std::atomic<int> waits {0};
    std::atomic<int> longWaits {0};
    std::atomic<int64_t> longestWaitUs {0};
};

// An output that only counts what it is sent.
class CountingOut : public MIDIOutBase {
public:
    void ShortMsg(int, int, uint32_t) override { ++shorts; }
    void LongMsg(int, int, const uint8_t* bytes, int length) override
    {
        ++longs;
        if (length > 0 && bytes[0] == 0xF0)
            ++exclusives;
    }
    std::atomic<int> shorts {0};
    std::atomic<int> longs {0};
    std::atomic<int> exclusives {0};
};

// The main window: counts posts without allocating.
class CountingTarget : public MessageTarget {
public:
    void Post(uint32_t, uintptr_t, intptr_t) override { ++posts; }
    std::atomic<int> posts {0};
};

Event WithData(Event e, const std::vector<uint8_t>& bytes)
{
    e.SetData(bytes);
    return e;
}

// 10,000 events on eight tracks: notes, controls, virtual controls of the
// module (templates with NRPN and checksums), short exclusive templates, long
// raw exclusive blocks and plug-in blocks with message templates.
uint32_t BuildSong(VDLFile& song)
{
    song.NewSong();
    song.header.trackCount = 9;
    const std::vector<uint8_t> gsTemplate = {0xF0, 0x41, 0x10, 0x42, 0x12, 0xB1, 0x40, 0xC1, 0x15, 0xD1, 0xB2, 0xF7};
    std::vector<uint8_t> longSysex(160, 0x11);
    longSysex.front() = 0xF0;
    longSysex.back() = 0xF7;
    std::vector<uint8_t> pluginBlock(72, 0);
    std::memcpy(pluginBlock.data() + PluginBlock::NameOffset, "guard", 5);
    pluginBlock[PluginBlock::MessageLengthOffset] = 6;
    const uint8_t message[] = {0xB0, 0x07, 0xD1, 0xC0, 0xD1, 0xD2};
    std::memcpy(pluginBlock.data() + PluginBlock::MessageOffset, message, sizeof message);

    uint32_t last = 0;
    for (int track = 1; track <= 8; ++track) {
        song.tracks[static_cast<size_t>(track)].channel = static_cast<uint8_t>(track - 1);
        song.tracks[static_cast<size_t>(track)].module = 35;
        std::vector<Event> events;
        uint32_t time = 0;
        for (int i = 0; i < 1250; ++i) {
            time += 4;
            switch (i % 10) {
            case 0:
                events.push_back(WithData(Event(EVENT_EXCLUSIVE, 0, time, 0, 0), gsTemplate));
                break;
            case 1:
                events.push_back(Event(EVENT_CC, 200, time, 0, 11));
                break; // NRPN virtual control
            case 2:
                events.push_back(Event(EVENT_CC, CC_CHANNEL_PRESSURE, time, 0, 64));
                break;
            case 3:
                events.push_back(WithData(Event(EVENT_PLUGIN, 0, time, 3, 90), pluginBlock));
                break;
            case 4:
                events.push_back(WithData(Event(EVENT_EXCLUSIVE, 0, time, 0, 0), longSysex));
                break;
            case 5:
                events.push_back(Event(EVENT_CC, 7, time, 0, static_cast<uint16_t>(i % 128)));
                break;
            case 6:
                events.push_back(Event(EVENT_PC, 0, time, 0, static_cast<uint16_t>(i % 128)));
                break;
            default:
                events.push_back(Event(static_cast<uint8_t>(40 + i % 40), 0, time, 6, 100));
                break;
            }
        }
        EngineTest::SetEvents(song, track, events, time + 10);
        last = std::max(last, time + 10);
    }
    return last;
}

struct TickPathGuard : ::testing::Test {
    GuardedSong song;
    CountingOut out;
    CountingTarget window;
    ManualTimeSource clock;
    MemoryFileSource files;
    ModuleManager modules {&files};

    void SetUp() override
    {
        files.Add("mod/test.mtb", "[35]\ndescription=test\nvcontrol=ctl.txt\n");
        files.Add("mod/ctl.txt",
            "[150]\nname=Channel Pressure\ndata=_D0 _P1\n"
            "[200]\nname=Nrpn\nvalue_min=10\nvalue_max=12\ndata=_NRPNA(1, 2) _B0 6 _P1 "
            "0xF0 0x41 0x10 0x42 0x12 [ 0x40 _1RCH 0x19 _P1 ] 0xF7\n");
        modules.LoadModules("mod");
        allocations = 0;
        firstAllocationDepth = 0;
    }

    static void ReportFirstAllocation()
    {
        if (firstAllocationDepth == 0)
            return;
        std::fprintf(stderr, "first allocation on the engine thread:\n");
        ::backtrace_symbols_fd(firstAllocation, firstAllocationDepth, STDERR_FILENO);
    }
};
} // namespace

TEST_F(TickPathGuard, PlayingABusySongAllocatesNothing)
{
    const uint32_t end = BuildSong(song);
    PlayerWhiteBox player(PlayerApplication {&window, &modules, nullptr}, &out, &clock);
    player.endNotify = &window;
    player.SetSong(&song);
    player.Resume();

    // The engine thread: timer calls of 3 ms until the song has played.
    std::atomic<bool> done {false};
    std::thread engine([&] {
        engineThread = true;
        for (int call = 0; call < 100000 && player.playing.load(); ++call) {
            clock.Advance(3);
            // Faster than the real 3 ms timer, slow enough for the edits to meet it.
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
        engineThread = false;
        done = true;
    });
    // The user interface meanwhile: one short edit at a time under the song
    // lock, as list views and dialogs make them, and an autosave every 200
    // edits (the song's image is taken under the lock, the file written on the
    // autosave worker).
    const std::string autosaveFile = ::testing::TempDir() + "/tick-guard-autosave-" + std::to_string(::getpid());
    std::atomic<int> autosaves {0};
    Autosaver autosaver(autosaveFile, [&](const Autosaver::Outcome& outcome) { autosaves += outcome.ok ? 1 : 0; });
    AutosaveInfo autosaveInfo;
    int edits = 0;
    while (!done.load()) {
        if (edits % 200 == 0)
            autosaver.Save(song, autosaveInfo);
        {
            AutoLock lock(song);
            Event* e = song.Events(1 + edits % 8).At(5 + edits % 1000);
            if (e && e->kind == EVENT_CC)
                e->value = static_cast<uint16_t>(edits % 128);
        }
        ++edits;
        std::this_thread::sleep_for(std::chrono::microseconds(20));
    }
    engine.join();
    autosaver.Remove();
    autosaver.Wait();

    EXPECT_GT(autosaves.load(), 0);
    EXPECT_FALSE(player.playing.load()) << "the song did not play to its end";
    EXPECT_GE(player.now, static_cast<int32_t>(end) - 1);
    // Everything was sent: 1000 exclusive templates, 1000 long blocks, and
    // the virtual controls' and plug-in templates as long messages too.
    EXPECT_GE(out.exclusives.load(), 2000);
    EXPECT_GT(out.shorts.load(), 4000);
    EXPECT_GT(window.posts.load(), 0);

    EXPECT_EQ(allocations.load(), 0) << "the tick path allocated";
    if (allocations.load() != 0)
        ReportFirstAllocation();
    // How long the engine waited for the lock is a time, and on a loaded
    // machine the editing thread can be preempted while it holds the lock: the
    // figures are reported here and measured in bench_autosave, not asserted.
    std::printf("%d edits and %d autosaves during playback; engine: %d allocations, %d song-lock waits (%d over 1 ms, "
                "longest %lld us)\n",
        edits, autosaves.load(), allocations.load(), song.waits.load(), song.longWaits.load(),
        static_cast<long long>(song.longestWaitUs.load()));
}

// The guard itself: it counts on the engine thread only, and it sees a wait
// for a song lock that another thread holds.
TEST_F(TickPathGuard, CountsAllocationsAndLongWaitsOfTheEngineThreadOnly)
{
    std::vector<int>* elsewhere = new std::vector<int>(100);
    delete elsewhere;
    EXPECT_EQ(allocations.load(), 0);
    std::thread engine([] {
        engineThread = true;
        std::vector<int> v(100);
        v[0] = 1;
        engineThread = false;
    });
    engine.join();
    EXPECT_GE(allocations.load(), 1);
    allocations = 0;

    std::atomic<bool> started {false};
    std::thread waiter;
    {
        AutoLock lock(song);
        waiter = std::thread([&] {
            engineThread = true;
            started = true;
            AutoLock engineLock(song);
            engineThread = false;
        });
        while (!started.load())
            std::this_thread::yield();
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    waiter.join();
    EXPECT_EQ(song.waits.load(), 1);
    EXPECT_EQ(song.longWaits.load(), 1);
}
