/*
 * Runs the vardel-cli program as a child process and checks its exit codes, its two output streams
 * and the files it writes. Each test goes through Cli(), which builds a shell command and gathers
 * the results in a CliRun; Temp() gives the files names that belong to one process. Songs come
 * from the program itself, from the sample in the source tree or from WriteSong(), which builds
 * one in memory and saves it with VDLFileIO. The exit codes expected are 0 for success, 2 for a
 * wrong command line and 1 for a file that cannot be read.
 */
#include "formats/VDLFileIO.h"
#include "model/VDLFile.h"
#include <array>
#include <cstdio>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>
#include <sys/wait.h>
#include <unistd.h>

namespace {
struct CliRun {
    // Exit status of the command, or -1 when the shell did not exit normally, which no test
    // expects.
    int code;
    std::string out;
    std::string err;
};

// Runs vardel-cli with a private settings folder, so the user's settings play no
// part, in the given locale (its messages are English unless it is Japanese).
CliRun Cli(const std::string& args, const std::string& locale = "C.UTF-8")
{
    // Built once, so all commands of one process share a settings folder; the process id keeps
    // test programs running side by side apart.
    static const std::string home = ::testing::TempDir() + "/cli-home-" + std::to_string(::getpid());
    std::string errFile = home + ".err";
    // args goes into the shell line unquoted, so spaces split it into arguments. LANGUAGE is
    // removed because it can outrank LC_ALL in choosing the language of messages. Only standard
    // output goes through the pipe; standard error is sent to errFile.
    std::string command = "env -u LANGUAGE -u LC_MESSAGES LC_ALL=" + locale + " LANG=" + locale + " XDG_CONFIG_HOME="
        + home + " VARDEL_MIDI_API=alsa " + VARDEL_BIN_DIR + "/vardel-cli " + args + " 2>" + errFile;
    CliRun run {};
    FILE* pipe = ::popen(command.c_str(), "r");
    std::array<char, 4096> buffer;
    size_t n;
    // The output is read to its end before pclose, so a command that prints more than one buffer
    // of 4096 bytes is not cut off by a closed pipe.
    while ((n = std::fread(buffer.data(), 1, buffer.size(), pipe)) > 0)
        run.out.append(buffer.data(), n);
    int status = ::pclose(pipe);
    run.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    // errFile is complete only once pclose has waited for the command, so it is read last. The
    // next call overwrites it.
    std::ifstream err(errFile);
    std::stringstream s;
    s << err.rdbuf();
    run.err = s.str();
    return run;
}

// Gives the same path for the same name within one process, so a test can name a file again, as
// the engine test does with entries.mid.
std::string Temp(const std::string& name)
{
    return ::testing::TempDir() + "/cli-" + std::to_string(::getpid()) + "-" + name;
}

const std::string Sample = std::string(VARDEL_SOURCE_DIR) + "/tests/rcpcv/samples/sample-v2.rcp";
} // namespace

TEST(VardelCli, UsageErrorsAndHelp)
{
    // 4294967297 is 2^32 + 1 and 4294967396 is 2^32 + 100, so cut to 32 bits they would look like
    // a valid 1 and 100. No test creates a.vdl; code 2 instead of 1 shows that the options are
    // checked before the file's absence counts.
    struct Case {
        std::string args;
        int code;
        std::string needle; // in standard output (code 0) or standard error
    } cases[] = {
        {"--help", 0, "commands:"},
        {"", 2, "usage:"},
        {"frobnicate", 2, "unknown command"},
        {"dump --help", 0, "--json"},
        {"info", 2, "usage: vardel-cli info FILE"},
        {"dump a.vdl --track 99", 2, "--track"},
        {"dump a.vdl --track 4294967297", 2, "--track"},
        {"dump a.vdl --colour", 2, "unknown option"},
        {"convert a.vdl b.xyz", 2, "output must end"},
        {"play a.vdl --tempo 5000", 2, "--tempo"},
        {"play a.vdl --tempo 4294967396", 2, "--tempo"},
    };
    // Numbers beyond an int are refused, not wrapped round (to track 1, to 100 %).
    for (const auto& c : cases) {
        CliRun r = Cli(c.args);
        EXPECT_EQ(r.code, c.code) << c.args;
        EXPECT_NE((c.code == 0 ? r.out : r.err).find(c.needle), std::string::npos) << c.args << "\n" << r.out << r.err;
    }
}

TEST(VardelCli, NewSongInfoAndJsonDump)
{
    std::string song = Temp("new.vdl");
    // ASSERT, since everything below reads this file.
    ASSERT_EQ(Cli("new " + song).code, 0);
    VDLFile loaded;
    ASSERT_EQ(VDLFileIO::Load(song, loaded), VDL_OK);
    EXPECT_EQ(loaded.TrackCount(), 18);

    CliRun info = Cli("info " + song);
    ASSERT_EQ(info.code, 0) << info.err;
    EXPECT_NE(info.out.find("resolution: 480"), std::string::npos);
    EXPECT_NE(info.out.find("System Setup"), std::string::npos);

    CliRun json = Cli("dump " + song + " --json --track 1");
    ASSERT_EQ(json.code, 0) << json.err;
    const std::string& j = json.out;
    // rfind with position 0 matches only at the very beginning, so this fixes the order of the
    // first JSON fields as well as their values.
    EXPECT_EQ(j.rfind("{\"resolution\":480,\"trackCount\":18,\"wrdTrack\":0,\"title\":\"Untitled\",", 0), 0u) << j;
    EXPECT_NE(j.find("\"conductor\":[{\"measure\":0,\"numerator\":4,\"denominator\":4,\"key\":0,\"mark\":"),
        std::string::npos);
    EXPECT_NE(j.find("\"tracks\":[{\"index\":1,\"name\":\"System Setup\",\"mode\":0,\"port\":0,\"channel\":0,"
                     "\"keyShift\":0,\"stepShift\":0,\"velocityShift\":0,\"module\":35,"),
        std::string::npos)
        << j;
    EXPECT_NE(j.find("{\"kind\":130,\"number\":160,\"time\":0,\"gate\":0,\"value\":0,\"measure\":0,\"tick\":0}"),
        std::string::npos);
    // The song has 18 tracks and --track uses the same number as index, so the next index must be
    // absent.
    EXPECT_EQ(j.find("\"index\":2"), std::string::npos) << "--track keeps one track";

    CliRun text = Cli("dump " + song + " --track 1");
    EXPECT_NE(text.out.find("End of track"), std::string::npos);
}

TEST(VardelCli, DamagedFilesFailWithTheReadErrorLineInTheLocalesLanguage)
{
    std::string bad = Temp("bad.vdl");
    // The unnamed stream is destroyed at the end of the statement, which flushes and closes the
    // file before the command opens it.
    std::ofstream(bad) << "VRDL0101 but nothing else of a song";
    struct Case {
        const char* locale;
        const char* readError;
        const char* noConverter;
    };
    const Case cases[] = {
        {"C.UTF-8", "The file cannot be read, or its format is wrong",
            "Reading RCP/G36 files needs the converter library (librcpcv.so)"},
        {"en_GB.UTF-8", "The file cannot be read, or its format is wrong",
            "Reading RCP/G36 files needs the converter library (librcpcv.so)"},
        {"ja_JP.UTF-8", "読み込みエラーもしくはフォーマット不正", "RCP/G36ファイルの読み込みにはRCPCV.DLLが必要です"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.locale);
        CliRun r = Cli("info " + bad, c.locale);
        EXPECT_EQ(r.code, 1);
        EXPECT_NE(r.err.find(bad + ": " + c.readError), std::string::npos) << r.err;
        EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << "one line: " << r.err;

        CliRun missing = Cli("dump " + Temp("missing.mid"), c.locale);
        EXPECT_EQ(missing.code, 1);
        // A missing .rcp gets the converter message instead of the read error, so the text
        // expected here differs from that of the damaged .vdl.
        CliRun noRcp = Cli("info " + Temp("missing.rcp"), c.locale);
        EXPECT_EQ(noRcp.code, 1);
        EXPECT_NE(noRcp.err.find(c.noConverter), std::string::npos) << noRcp.err;
    }
}

TEST(VardelCli, ConversionsRoundTrip)
{
    std::string mid = Temp("sample.mid");
    std::string vdl = Temp("sample.vdl");
    std::string mid2 = Temp("again.mid");
    std::string esr = Temp("sample.esr");
    // Each step reads what an earlier one wrote: rcp to mid, mid to vdl, then vdl to a second mid
    // and to an esr. ASSERT stops at the first failure, as later steps would have no input. The
    // esr is judged by its exit code only.
    ASSERT_EQ(Cli("convert " + Sample + " " + mid).code, 0);
    ASSERT_EQ(Cli("convert " + mid + " " + vdl).code, 0);
    ASSERT_EQ(Cli("convert " + vdl + " " + mid2).code, 0);
    ASSERT_EQ(Cli("convert " + vdl + " " + esr).code, 0);
    CliRun a = Cli("dump " + mid + " --json");
    CliRun b = Cli("dump " + vdl + " --json");
    CliRun c = Cli("dump " + mid2 + " --json");
    ASSERT_EQ(a.code, 0);
    EXPECT_EQ(a.out, b.out) << "SMF -> VDL keeps every event";
    ASSERT_EQ(c.code, 0);
    // The second mid is not compared whole; one note of kind 60 at time 0, with gate 40 and value
    // 100, has to come through.
    EXPECT_NE(c.out.find("\"kind\":60,\"number\":0,\"time\":0,\"gate\":40,\"value\":100"), std::string::npos)
        << "the exported file imports again with the sample's notes";
    EXPECT_NE(a.out.find("\"kind\":60"), std::string::npos) << "the sample's notes are there";
}

namespace {
// A song written with the native writer: the conductor entries and the events
// of track 0 and track 1 replaced.
std::string WriteSong(const std::string& name, const std::vector<uint16_t>& entries,
    const std::vector<Event>& conductor, const std::vector<Event>& track1)
{
    VDLFile song;
    song.NewSong();
    song.conductor.Clear();
    for (uint16_t measure : entries) {
        // Only the measure is set; the other fields keep their defaults, which info later prints
        // as 4/4.
        TimeSignature entry;
        entry.measure = measure;
        song.conductor.Set(entry);
    }
    for (const auto& [track, events] : {std::pair {0, &conductor}, std::pair {1, &track1}}) {
        EventList& list = song.Events(track);
        list.Clear();
        // Place of the end event, one tick past the latest start of an event. Events at 0 and
        // 19200 give 19201; an empty list leaves it at 0.
        uint32_t end = 0;
        for (const Event& e : *events) {
            list.Append(e);
            end = std::max(end, e.time + 1);
        }
        list.Append(Event(EVENT_END, 0, end, 0, 0));
        list.Normalize();
    }
    const std::string path = Temp(name);
    // EXPECT and not ASSERT, because ASSERT can only be used in a function that returns void.
    EXPECT_EQ(VDLFileIO::Save(path, song), VDL_OK);
    return path;
}
} // namespace

// Songs the engine once failed on: each command ends normally (exit code 0 or
// one error line and 1), never by a signal.
TEST(VardelCli, EngineCommandsOnSongsThatOnceFailed)
{
    // Ticks in a 4/4 measure at 480 per quarter note.
    constexpr uint32_t Measure = 1920;
    // Time signatures at measures 0, 5 and 8 between tempo events at 0 and 10.
    const std::string conductor = WriteSong("entries.vdl", {0, 5, 8},
        {Event(EVENT_CC, CC_TEMPO, 0, 0, 100), Event(EVENT_CC, CC_TEMPO, 10 * Measure, 0, 90)},
        {Event(60, 0, 0, 100, 100)});
    CliRun run = Cli("convert " + conductor + " " + Temp("entries.mid"));
    EXPECT_EQ(run.code, 0) << run.err;
    // Reading the exported file back shows that the entries at 5 and 8 survive although no
    // conductor event falls on those measures.
    CliRun info = Cli("info " + Temp("entries.mid"));
    EXPECT_EQ(info.code, 0);
    for (const char* measure : {"      0  4/4", "      5  4/4", "      8  4/4"})
        EXPECT_NE(info.out.find(measure), std::string::npos) << measure << "\n" << info.out;

    // More notes at once than playback holds, played from measure 1 without
    // --to: they are played (and the ones beyond the limit reported).
    std::vector<Event> chord;
    // The 1100 notes all start at tick 1920 and last one tick, while their kind runs through 0 to
    // 127 again and again. With 76 reported as not played, 1024 are held at once.
    for (int i = 0; i < 1100; ++i)
        chord.push_back(Event(uint8_t(i % 128), 0, Measure, 1, 100));
    const std::string dense = WriteSong("dense.vdl", {0}, {}, chord);
    run = Cli("play " + dense + " --from 1:0 --port A=-2 --port B=-2 --port C=-2 --port D=-2");
    EXPECT_EQ(run.code, 0) << run.err;
    EXPECT_NE(run.err.find("76 notes not played"), std::string::npos) << run.err;
}
