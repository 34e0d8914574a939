// vardel-cli against a private JACK server: what it tells about the ports.
#include "JackFrameReceiver.h"
#include "JackServerFixture.h"
#include "formats/VDLFileIO.h"
#include "model/VDLFile.h"
#include <array>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <sys/wait.h>

namespace {

struct CliRun {
    int code;
    std::string out;
    std::string err;
};

// vardel-cli on JACK with a private settings folder; the server is the one of
// this process (JACK_DEFAULT_SERVER is inherited).
CliRun Cli(const std::string& args)
{
    const std::string home = ::testing::TempDir() + "/cli-jack-home-" + std::to_string(::getpid());
    const std::string errFile = home + ".err";
    const std::string command = "env XDG_CONFIG_HOME=" + home + " VARDEL_MIDI_API=jack " + VARDEL_BIN_DIR
        + "/vardel-cli " + args + " 2>" + errFile;
    CliRun run {};
    FILE* pipe = ::popen(command.c_str(), "r");
    std::array<char, 4096> buffer;
    size_t n;
    while ((n = std::fread(buffer.data(), 1, buffer.size(), pipe)) > 0)
        run.out.append(buffer.data(), n);
    const int status = ::pclose(pipe);
    run.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    std::ifstream err(errFile);
    std::stringstream text;
    text << err.rdbuf();
    run.err = text.str();
    return run;
}

using CliJackTest = JackTest;

// An exclusive longer than a JACK port carries is dropped while the rest
// plays; `play` names the port and the size afterwards, and with --verbose
// the latency and the xruns; `ports` shows the latency of the server.
TEST_F(CliJackTest, PlayReportsWhatAPortDroppedAndTheLatency)
{
    JackFrameReceiver receiver;
    const int index = receiver.DeviceIndex();
    ASSERT_GE(index, 0);

    VDLFile song;
    song.NewSong();
    std::vector<uint8_t> longest(32767, 0x11);
    longest.front() = 0xF0;
    longest.back() = 0xF7;
    Event exclusive(EVENT_EXCLUSIVE, 0, 0, 0, 0);
    exclusive.SetData(longest);
    EventList& list = song.Events(2);
    list.Clear();
    list.Append(exclusive);
    list.Append(Event(60, 0, 10, 20, 100));
    list.Append(Event(EVENT_END, 0, 40, 0, 0));
    list.Normalize();
    song.tracks[2].port = 0;
    song.tracks[2].channel = 0;
    const std::string path = ::testing::TempDir() + "/cli-jack-" + std::to_string(::getpid()) + ".vdl";
    ASSERT_EQ(VDLFileIO::Save(path, song), VDL_OK);

    const CliRun play
        = Cli("play " + path + " --verbose --port A=" + std::to_string(index) + " --port B=-2 --port C=-2 --port D=-2");
    EXPECT_EQ(play.code, 0) << play.err;
    EXPECT_NE(play.err.find("warning: Port A"), std::string::npos) << play.err;
    EXPECT_NE(play.err.find("32767 bytes was dropped"), std::string::npos) << play.err;
    EXPECT_NE(play.err.find("latency"), std::string::npos) << play.err;
    EXPECT_NE(play.err.find("xruns"), std::string::npos) << play.err;

    const CliRun ports = Cli("ports");
    EXPECT_EQ(ports.code, 0) << ports.err;
    EXPECT_NE(ports.out.find("output latency through JACK"), std::string::npos) << ports.out;
    std::remove(path.c_str());
}

} // namespace
