/*
 * Runs EditEvent on a small song and checks which dialog opens, what it returns and what it leaves
 * in the event list. EditEvent blocks in a modal loop, so each test queues its clicks and keys
 * first and they run once the dialog is up. The context passed in carries the MIDI output and the
 * callbacks, through which the tests count changes, probe the song's lock and see when another
 * editor is asked. Every case starts from a newly built song, because accepted edits alter it.
 */
#include "dialogs/EditEvent.h"

#include <QApplication>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTimer>
#include <functional>
#include <thread>
#include <vector>

#include "../midi/RecordingOut.h"
#include "EventDialogDriving.h"
#include "base/TextCodec.h"
#include "dialogs/TCCDialog.h"
#include "dialogs/TNoteDialog.h"
#include "dialogs/TPCDialog.h"
#include "dialogs/TTextDialog.h"
#include "model/VDLFile.h"

namespace {
constexpr int Slot = 1;

// A song whose track 1 holds a note, a control change, a program change, a
// lyric, an exclusive message and a rest, in that order.
struct Song {
    Song()
    {
        song.NewSong();
        // Channel 3 and port 2 come back in the sounding test, as the low half of the status bytes
        // 0xC3, 0x93 and 0xB3 and as the port of each message.
        song.Track(Slot).channel = 3;
        song.Track(Slot).port = 2;
        EventList& list = song.Events(Slot);
        list.Clear();
        // The order of these calls fixes the indices the tests use: 0 note, 1 control, 2 program,
        // 3 lyric, 4 exclusive, 5 rest, 6 end. Inserting an event in between shifts them.
        list.Append(Event(61, 0, 480, 240, 100));
        list.Append(Event(EVENT_CC, 7, 960, 0, 90));
        list.Append(Event(EVENT_PC, 0, 960, 0xFFFF, 5));
        Event lyric(EVENT_LYRIC, 0, 1440, 0, 0);
        lyric.SetData(std::vector<uint8_t> {'l', 'a', 0});
        list.Append(lyric);
        Event sysex(EVENT_EXCLUSIVE, 0, 1920, 0, 0);
        sysex.SetData(std::vector<uint8_t> {0xF0, 0x7E, 0xF7});
        list.Append(sysex);
        list.Append(Event(EVENT_REST, 0, 2400, 0, 0));
        list.Append(Event(EVENT_END, 0, 3840, 0, 0));
        list.Normalize();
    }
    EventList& List() { return song.Events(Slot); }
    // Copies only the EventBase part of each event. The bytes set with SetData are not compared
    // this way, so the lyric and exclusive cases check Data() themselves.
    std::vector<EventBase> Bases()
    {
        std::vector<EventBase> bases;
        for (int32_t i = 0; i < List().Count(); ++i)
            bases.push_back(*List().Get(i));
        return bases;
    }
    VDLFile song;
};

// Drives the next modal dialog from inside its loop; one left open is rejected.
void DriveNextDialog(std::function<void(QDialog&)> drive)
{
    // Must be called right before the code that opens the dialog: the zero timer fires only when
    // an event loop runs, here the dialog's own. drive is captured by value because this function
    // has returned by then.
    QTimer::singleShot(0, [drive] {
        auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        drive(*dialog);
        if (dialog->isVisible())
            dialog->reject();
    });
}
} // namespace

TEST(EditEvent, OpensTheDialogOfTheKindAndAppliesItsResult)
{
    struct Case {
        const char* what;
        int32_t index;
        std::function<void(QDialog&)> drive;
        int result;
        std::function<void(std::vector<EventBase>&, EventList&)> expect; // edits the "before" bases
        int changes;                                                     // beforeChange calls
    };
    const std::vector<Case> cases = {
        {"note: octave 5, velocity 30", 0,
            [](QDialog& d) {
                auto& note = dynamic_cast<TNoteDialog&>(d);
                // Row 6 stands for octave 5, as the rows begin one octave below 0. Note 61 is 5 *
                // 12 + 1; the click keeps the 1 and gives 6 * 12 + 1 = 73, the kind expected
                // below.
                ClickRow(note.OctaveList(), 6);
                Retype(note.VelocityEdit(), "30");
                Click(ButtonNamed(d, "OK"));
            },
            QDialog::Accepted, [](std::vector<EventBase>& b, EventList&) { b[0].kind = 73, b[0].value = 30; }, 1},
        {"note deleted", 0, [](QDialog& d) { Click(dynamic_cast<TNoteDialog&>(d).DeleteButton()); },
            TNoteDialog::DeleteResult, [](std::vector<EventBase>& b, EventList&) { b.erase(b.begin()); }, 1},
        {"note cancelled", 0,
            [](QDialog& d) {
                // Picks another note before cancelling, so the unchanged bases show that a choice
                // in the dialog reaches the event only when it is accepted.
                ClickRow(dynamic_cast<TNoteDialog&>(d).NoteList(), 0);
                Click(ButtonNamed(d, "キャンセル"));
            },
            QDialog::Rejected, [](std::vector<EventBase>&, EventList&) {}, 0},
        {"control 10 with value 64", 1,
            [](QDialog& d) {
                auto& cc = dynamic_cast<TCCDialog&>(d);
                ClickRow(cc.ControlList(), 10);
                Retype(cc.ValueEdit(), "64");
                Click(ButtonNamed(d, "OK"));
            },
            QDialog::Accepted, [](std::vector<EventBase>& b, EventList&) { b[1].number = 10, b[1].value = 64; }, 1},
        {"program 9", 2,
            [](QDialog& d) {
                // Programs are shown from 1 but stored from 0, so typing 9 stores 8.
                Retype(dynamic_cast<TPCDialog&>(d).ProgramEdit(), "9");
                Click(ButtonNamed(d, "OK"));
            },
            QDialog::Accepted, [](std::vector<EventBase>& b, EventList&) { b[2].value = 8; }, 1},
        {"lyric retyped", 3,
            [](QDialog& d) {
                Retype(dynamic_cast<TTextDialog&>(d).TextEdit(), "はな");
                Click(ButtonNamed(d, "OK"));
            },
            QDialog::Accepted,
            [](std::vector<EventBase>&, EventList& list) {
                // The dialog works in Unicode, but the event keeps the text as CP932 bytes
                // followed by a zero byte.
                const std::string bytes = TextCodec::Utf8ToCp932("はな");
                std::vector<uint8_t> expected(bytes.begin(), bytes.end());
                expected.push_back(0);
                const std::span<const uint8_t> got = list.Get(3)->Data();
                EXPECT_EQ(std::vector<uint8_t>(got.begin(), got.end()), expected);
            },
            1},
        {"exclusive recompiled", 4,
            [](QDialog& d) {
                // The typed text mixes hexadecimal and decimal numbers, and each becomes one byte
                // of the message.
                Retype(dynamic_cast<TTextDialog&>(d).TextEdit(), "0xF0 1 2 3 0xF7");
                Click(ButtonNamed(d, "OK"));
            },
            QDialog::Accepted,
            [](std::vector<EventBase>&, EventList& list) {
                const std::span<const uint8_t> got = list.Get(4)->Data();
                EXPECT_EQ(std::vector<uint8_t>(got.begin(), got.end()), (std::vector<uint8_t> {0xF0, 1, 2, 3, 0xF7}));
            },
            1},
    };
    for (const Case& c : cases) {
        Song song;
        RecordingOut out;
        int changes = 0;
        EditEventContext context;
        context.out = &out;
        context.beforeChange = [&] {
            bool free = false;
            // The lock is tried from a second thread because a try on the thread that holds it
            // would not give a dependable answer. The join comes before free is read, and a lock
            // that was taken is given back so the edit can go on.
            std::thread other([&] {
                free = song.song.TryLock();
                if (free)
                    song.song.Unlock();
            });
            other.join();
            EXPECT_FALSE(free) << "the song's lock is held while the event changes";
            ++changes;
        };
        // Must be copied before the edit. Afterwards c.expect applies the expected change to this
        // copy, which is then compared with the real list.
        std::vector<EventBase> expected = song.Bases();
        DriveNextDialog(c.drive);
        EXPECT_EQ(EditEvent(song.List(), c.index, nullptr, context), c.result) << c.what;
        c.expect(expected, song.List());
        EXPECT_EQ(song.Bases(), expected) << c.what;
        EXPECT_EQ(changes, c.changes) << c.what;
        EXPECT_EQ(QApplication::activeModalWidget(), nullptr) << c.what;
    }
}

TEST(EditEvent, KindsWithoutADialogGoToTheOtherEditorOrNowhere)
{
    Song song;
    const std::vector<EventBase> before = song.Bases();
    EditEventContext context;
    // -1 is no valid index, so it still being there shows that the other editor was never called.
    int32_t asked = -1;
    context.otherEditor = [&](QWidget*, EventList&, int32_t index) {
        asked = index;
        return 1;
    };
    // The rest, the end and no event at all: no dialog opens, nothing is asked.
    for (int32_t index : {5, 6, 99})
        EXPECT_EQ(EditEvent(song.List(), index, nullptr, context), 0) << index;
    EXPECT_EQ(asked, -1);
    EXPECT_EQ(song.Bases(), before);
    // A lyric page has its own editor.
    song.List().Get(5)->kind = EVENT_WRD_PAGE;
    // Index 5 gave 0 while it was a rest. With its kind changed it goes to otherEditor, whose 1 is
    // passed back as the result.
    EXPECT_EQ(EditEvent(song.List(), 5, nullptr, context), 1);
    EXPECT_EQ(asked, 5);
}

TEST(EditEvent, ProgramChangeSoundsOnTheTracksPortAndChannel)
{
    Song song;
    RecordingOut out;
    EditEventContext context;
    context.out = &out;
    DriveNextDialog([](QDialog& d) {
        ClickRow(dynamic_cast<TPCDialog&>(d).ProgramList(), 0);
        Click(ButtonNamed(d, "OK"));
    });
    EXPECT_EQ(EditEvent(song.List(), 2, nullptr, context), QDialog::Accepted);
    std::vector<std::vector<uint8_t>> sent;
    for (const RecordingOut::Message& m : out.All()) {
        EXPECT_EQ(m.port, 2);
        sent.push_back(m.bytes);
    }
    // In MIDI terms: program change to 0, note on for key 69 at velocity 112, then controller 123,
    // all notes off, each on channel 3. The program has to go out before the note for the note to
    // sound with it. The exact match also rules out further messages, such as a second program
    // change on OK.
    EXPECT_EQ(sent, (std::vector<std::vector<uint8_t>> {{0xC3, 0}, {0x93, 69, 112}, {0xB3, 123, 0}}));
    EXPECT_EQ(song.List().Get(2)->value, 0);
}
