// The preview note: one at a time, velocity 110 on the track's port and
// channel, ended where it started, and nothing for tracks that send nothing.
#include <gtest/gtest.h>

#include "RecordingOut.h"
#include "midi/NotePreview.h"

namespace {
std::vector<std::vector<uint8_t>> Shorts(RecordingOut& out, std::vector<int>* ports = nullptr)
{
    std::vector<std::vector<uint8_t>> bytes;
    for (const RecordingOut::Message& m : out.All()) {
        bytes.push_back(m.bytes);
        if (ports)
            ports->push_back(m.port);
    }
    return bytes;
}
} // namespace

TEST(NotePreview, PlaysOneNoteAtATimeAndEndsItOnItsOwnPortAndChannel)
{
    RecordingOut out;
    NotePreview preview;
    preview.Play(out, 3, 1, 9, 60);
    preview.Play(out, 4, 2, 0, 72); // stops 60 on port B channel 10 first
    preview.Stop(out);
    preview.Stop(out); // nothing sounds: nothing sent
    std::vector<int> ports;
    EXPECT_EQ(Shorts(out, &ports),
        (std::vector<std::vector<uint8_t>> {{0x99, 60, 110}, {0x99, 60, 0}, {0x90, 72, 110}, {0x90, 72, 0}}));
    EXPECT_EQ(ports, (std::vector<int> {1, 1, 2, 2}));
    EXPECT_FALSE(preview.Sounding());
}

TEST(NotePreview, TracksThatSendNothingSoundNothing)
{
    struct Case {
        int port, channel;
    };
    for (const Case& c : {Case {0, 255}, Case {0, 16}, Case {255, 0}, Case {4, 0}, Case {-1, 0}}) {
        SCOPED_TRACE(testing::Message() << "port " << c.port << " channel " << c.channel);
        RecordingOut out;
        NotePreview preview;
        preview.Play(out, 1, c.port, c.channel, 60);
        preview.Stop(out);
        EXPECT_TRUE(out.All().empty());
    }
    // A sounding note is still stopped when the next one cannot sound.
    RecordingOut out;
    NotePreview preview;
    preview.Play(out, 1, 0, 0, 60);
    preview.Play(out, 1, 0, 255, 62);
    EXPECT_EQ(Shorts(out), (std::vector<std::vector<uint8_t>> {{0x90, 60, 110}, {0x90, 60, 0}}));
}
