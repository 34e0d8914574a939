// The built-in synthesizer rendering through FluidSynth's file audio driver.
#include "midi/BuiltinSynth.h"
#include "midi/MIDIOut.h"
#include <chrono>
#include <cstdio>
#include <fstream>
#include <gtest/gtest.h>
#include <thread>
#include <unistd.h>

namespace {

using Bytes = std::vector<uint8_t>;

// Gives each test its own temporary directory and remembers the output paths handed out, so that
// TearDown can delete them.
class BuiltinSynthTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // This must be a writable array, because mkdtemp replaces the X characters in place.
        char pattern[] = "/tmp/vardel-synth-XXXXXX";
        ASSERT_NE(::mkdtemp(pattern), nullptr);
        directory = pattern;
    }
    void TearDown() override
    {
        // The files go first, since rmdir removes only an empty directory. A name used twice is
        // listed twice, and its second removal simply fails.
        for (const auto& file : files)
            std::remove(file.c_str());
        ::rmdir(directory.c_str());
    }

    // The new path becomes files.back(), which RenderNote reads after playing.
    SynthOptions FileOutput(const std::string& name)
    {
        files.push_back(directory + "/" + name);
        SynthOptions options;
        options.audioDriver = "file";
        options.settings
            = {{"audio.file.name", files.back()}, {"audio.file.type", "wav"}, {"audio.file.format", "s16"}};
        return options;
    }

    // The largest absolute 16-bit sample of the data chunk of a WAV file (or
    // of a raw file when FluidSynth was built without WAV support).
    static int Peak(const std::string& path)
    {
        std::ifstream in(path, std::ios::binary);
        std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        size_t start = 0;
        size_t end = bytes.size();
        if (bytes.size() >= 12 && std::string(bytes.data(), 4) == "RIFF") {
            // Chunks begin after the 12-byte RIFF header. Each has a four-character name and a
            // four-byte size, low byte first.
            size_t at = 12;
            while (at + 8 <= bytes.size()) {
                // The casts to unsigned keep a byte of 0x80 or more from being sign-extended and
                // filling the higher bits.
                const uint32_t size = static_cast<uint8_t>(bytes[at + 4]) | static_cast<uint8_t>(bytes[at + 5]) << 8
                    | static_cast<uint8_t>(bytes[at + 6]) << 16
                    | static_cast<uint32_t>(static_cast<uint8_t>(bytes[at + 7])) << 24;
                if (std::string(bytes.data() + at, 4) == "data") {
                    start = at + 8;
                    // The size in the header may exceed what the file holds, so the end is limited
                    // to the bytes read.
                    end = std::min(bytes.size(), start + size);
                    break;
                }
                // Chunks are padded to an even length: a size of 5 advances 8 + 5 + 1 = 14 bytes.
                at += 8 + size + (size & 1);
            }
        }
        int peak = 0;
        for (size_t i = start; i + 1 < end; i += 2) {
            const int16_t sample = static_cast<int16_t>(static_cast<uint8_t>(bytes[i]) | bytes[i + 1] << 8);
            // Widening to int first lets -32768 become 32768, which a 16-bit sample cannot hold.
            peak = std::max(peak, std::abs(static_cast<int>(sample)));
        }
        return peak;
    }

    // Plays one note through port A of a MIDIOut on the mapper, after `setup`.
    int RenderNote(const std::string& name, const std::vector<Bytes>& setup)
    {
        MidiOutOptions options;
        options.ports = {{-1, ""}};
        options.synth = FileOutput(name);
        {
            MIDIOut out(options);
            EXPECT_FALSE(out.OpenFailed()) << (out.FailureDetails().empty() ? "" : out.FailureDetails().front());
            EXPECT_EQ(out.DeviceName(0), "Midi Mapper");
            for (const Bytes& message : setup)
                out.LongMsg(1, 0, message.data(), static_cast<int>(message.size()));
            out.ShortMsg(1, 0, 0xC0 | (0 << 8)); // piano
            // The status is in the lowest byte, then key 60 and velocity 110.
            out.ShortMsg(1, 0, 0x90 | (60 << 8) | (110 << 16));
            // Rendering goes on while this thread sleeps; without the pause the note would be
            // released almost at once.
            std::this_thread::sleep_for(std::chrono::milliseconds(400));
            out.ShortMsg(1, 0, 0x80 | (60 << 8) | (64 << 16));
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        // The MIDIOut is destroyed at the end of the block above, so the file is read only after
        // the output is gone.
        return Peak(files.back());
    }

    std::string directory;
    std::vector<std::string> files;
};

// The two bytes before 0xF7 are the volume, low seven bits first.
const Bytes MasterVolumeZero = {0xF0, 0x7F, 0x7F, 0x04, 0x01, 0x00, 0x00, 0xF7};
const Bytes GmSystemOn = {0xF0, 0x7E, 0x7F, 0x09, 0x01, 0xF7};
// The byte before 0xF7 is a checksum over address and data: 0x40 + 0x00 + 0x7F + 0x00 leaves 0x3F
// in seven bits, and 0x80 - 0x3F = 0x41.
const Bytes GsReset = {0xF0, 0x41, 0x10, 0x42, 0x12, 0x40, 0x00, 0x7F, 0x00, 0x41, 0xF7};
const Bytes XgSystemOn = {0xF0, 0x43, 0x10, 0x4C, 0x00, 0x00, 0x7E, 0x00, 0xF7};

TEST_F(BuiltinSynthTest, MidiMapperPortPlaysANoteIntoTheAudioFile)
{
    EXPECT_GT(RenderNote("note.wav", {GmSystemOn}), 1000);
}

TEST_F(BuiltinSynthTest, MasterVolumeExclusiveSilencesItAndResetsRestoreIt)
{
    // Only the dither of the 16-bit conversion is left.
    EXPECT_LT(RenderNote("silent.wav", {MasterVolumeZero}), 16);
    // The volume is set to zero before each reset, so a loud note shows that the reset itself
    // restored it.
    for (const Bytes& reset : {GmSystemOn, GsReset, XgSystemOn})
        EXPECT_GT(RenderNote("restored.wav", {MasterVolumeZero, reset}), 1000);
}

TEST_F(BuiltinSynthTest, MasterVolumeScalesTheGain)
{
    auto synth = BuiltinSynth::Open(FileOutput("gain.wav"));
    ASSERT_TRUE(synth);
    const double full = synth->Gain();
    // 0x7F + 0x3F * 128 = 8191. The test allows a difference of one percent of the full gain.
    const Bytes half = {0xF0, 0x7F, 0x7F, 0x04, 0x01, 0x7F, 0x3F, 0xF7}; // 8191 of 16383
    synth->SendMessage(half.data(), half.size());
    EXPECT_NEAR(synth->Gain(), full / 2, full / 100);
    // This sets the volume back through the GS address, with 0x7F as the full value of a single
    // byte.
    const Bytes gsFull = {0xF0, 0x41, 0x10, 0x42, 0x12, 0x40, 0x00, 0x04, 0x7F, 0x3D, 0xF7};
    synth->SendMessage(gsFull.data(), gsFull.size());
    EXPECT_NEAR(synth->Gain(), full, full / 100);
}

TEST_F(BuiltinSynthTest, SoundFontComesFromTheSettingElseTheSystemDefault)
{
    EXPECT_EQ(BuiltinSynth::SoundFontPath(SynthOptions {"/x/y.sf2", "", {}}), "/x/y.sf2");
    const std::string fallback = BuiltinSynth::SoundFontPath({});
    // Which of the two is chosen depends on the machine, so either passes as long as the file is
    // readable.
    EXPECT_TRUE(fallback == BuiltinSynth::DefaultSoundFont || fallback == BuiltinSynth::FallbackSoundFont);
    EXPECT_EQ(::access(fallback.c_str(), R_OK), 0);
}

TEST_F(BuiltinSynthTest, MissingSoundFontOrAudioDriverIsAnOpenFailure)
{
    SynthOptions badFont = FileOutput("bad.wav");
    badFont.soundFont = directory + "/missing.sf2";
    std::string why;
    EXPECT_FALSE(BuiltinSynth::Open(badFont, &why));
    EXPECT_NE(why.find("missing.sf2"), std::string::npos);

    SynthOptions badDriver;
    badDriver.audioDriver = "no-such-driver";
    MidiOutOptions options;
    // Both ports use the same synthesizer options, so the bad driver must leave both of them
    // closed.
    options.ports = {{-1, ""}, {-1, ""}};
    options.synth = badDriver;
    MIDIOut out(options);
    EXPECT_TRUE(out.OpenFailed());
    EXPECT_FALSE(out.IsOpen(0));
    EXPECT_FALSE(out.IsOpen(1));
    out.ShortMsg(1, 0, 0x90 | (60 << 8) | (100 << 16)); // silently dropped
}

} // namespace
