/*
 * Builds the state for a monitor test, steps it and sends mouse events to gadgets. The constructor
 * loads a module and points six tracks at it. A test then calls Attach to give the player the song
 * and Ticks to advance it, while Source exposes the same player, modules and settings. The mouse
 * helpers at the end all go through SendMouse.
 */
#pragma once
// The play monitor over a real engine on a small song, driven tick by tick:
// everything the engine sends is recorded, the module table is in memory.
#include <QMouseEvent>
#include <QApplication>
#include <memory>
#include <string>
#include <vector>

#include "../midi/PlayerWhiteBox.h"
#include "../midi/RecordingOut.h"
#include "base/TextCodec.h"
#include "config/Config.h"
#include "config/MemoryFileSource.h"
#include "config/ModuleManager.h"
#include "midi/Player.h"
#include "model/VDLFile.h"
#include "views/MonitorSource.h"
#include "views/TTrackParameter.h"

namespace MonitorTest {
// An instrument list line of a version-0 file: numbers in 4-column fields, the
// program counted from 1, the name from column 18.
inline std::string InstrumentLine(char kind, int lsb, int msb, int program1, const std::string& name)
{
    // Room for a name of up to 76 bytes: 18 columns come before it, the newline and terminator
    // after. A longer name would lose its newline and run into the next line.
    char line[96];
    std::snprintf(line, sizeof line, "%c %-4d%-4d%-4d%-4d%s\n", kind, lsb, msb, program1, 0, name.c_str());
    return line;
}

inline Event Program(uint32_t time, int program, int msb, int lsb)
{
    // Bank bytes share one value, MSB high: msb 8 and lsb 0 give 2048. The program goes in
    // unchanged, not counted from 1 as in InstrumentLine.
    return Event(EVENT_PC, 0, time, static_cast<uint16_t>(msb << 8 | lsb), static_cast<uint16_t>(program));
}
} // namespace MonitorTest

struct MonitorFixture {
    MemoryFileSource files;
    ModuleManager modules {&files};
    Config settings;
    VDLFile song;
    RecordingOut out;
    ManualTimeSource clock;
    MessageQueue window;
    // Declared last so that it is destroyed first, while the objects it was given pointers to
    // still exist.
    std::unique_ptr<PlayerWhiteBox> player;

    MonitorFixture()
    {
        using MonitorTest::InstrumentLine;
        files.Add("mod/test.mtb", "[35]\ndescription=test\ninstruments=inst.txt\nvcontrol=ctl.txt\n");
        files.Add("mod/inst.txt",
            std::string("; test instruments\n") + InstrumentLine('P', 0, 0, 1, "Capit")
                + InstrumentLine('P', 0, 8, 1, "Var08")
                + InstrumentLine('P', 0, 16, 1, TextCodec::Utf8ToCp932("標準マップ"))
                + InstrumentLine('M', 0, 16, 1, TextCodec::Utf8ToCp932("ﾋﾟｱﾉ Piano"))
                + InstrumentLine('M', 0, 0, 1, "Grand Piano") + InstrumentLine('M', 0, 8, 5, "Detuned EP 1")
                + InstrumentLine('M', 0, 0, 49, "Strings"));
        files.Add("mod/ctl.txt",
            "[0]\nname=Bank MSB\nvalue=0\n"
            "[7]\nname=Volume\nvalue=100\n"
            "[10]\nname=Panpot\nvalue=64\n"
            "[11]\nname=Expression\nvalue=127\n"
            "[91]\nname=Reverb\nvalue=40\nvalue_max=100\n"
            "[153]\nname=Pitch Bend\nvalue=0\nvalue_min=-8192\nvalue_max=8191\nvalue_offset=8192\n");
        // Needs the three files above to be in place already.
        modules.LoadModules("mod");
        song.NewSong();
        song.header.trackCount = 6;
        for (int i = 0; i < 6; ++i) {
            EngineTest::SetEvents(song, i, {}, 0);
            // Tracks 0 and 1 share channel 0; track 5 ends up on channel 4.
            song.tracks[static_cast<size_t>(i)].channel = static_cast<uint8_t>(i == 0 ? 0 : i - 1);
            song.tracks[static_cast<size_t>(i)].module = 35;
        }
        player = std::make_unique<PlayerWhiteBox>(PlayerApplication {&window, &modules, &settings}, &out, &clock);
    }

    MonitorSource Source()
    {
        // The player is looked up at each call, so a replaced one is followed. The fixture must
        // outlive the source.
        return MonitorSource {[this] { return player.get(); }, &modules, &settings};
    }
    void Attach()
    {
        player->SetSong(&song);
        // Cleared after SetSong, so a test sees only what is sent from here on.
        out.Clear();
    }
    // Publishes once per call, not per tick, and also when n is 0.
    void Ticks(int n)
    {
        for (int i = 0; i < n; ++i)
            player->ProcessTick();
        // As the timer call does after its ticks.
        player->Publish();
    }
};

// Mouse input as the platform delivers it, at the centre of a gadget.
inline void SendMouse(
    TMGadgetWindow& target, QEvent::Type type, Qt::MouseButton button, const MGadget& gadget, Qt::MouseButtons held)
{
    // Gadget rectangles are relative to the contents area, so a frame's offset is added.
    const QPointF at = QPointF(gadget.Rect().center()) + QPointF(target.contentsRect().topLeft());
    QMouseEvent event(type, at, target.mapToGlobal(at), button, held, Qt::NoModifier);
    QApplication::sendEvent(&target, &event);
}
inline void Press(TMGadgetWindow& target, const MGadget& gadget, Qt::MouseButton button = Qt::LeftButton,
    Qt::MouseButtons held = Qt::NoButton)
{
    // Qt counts the pressed button among those held during a press, but no longer on its release.
    SendMouse(target, QEvent::MouseButtonPress, button, gadget, held | button);
}
inline void Release(TMGadgetWindow& target, const MGadget& gadget, Qt::MouseButton button = Qt::LeftButton,
    Qt::MouseButtons held = Qt::NoButton)
{
    SendMouse(target, QEvent::MouseButtonRelease, button, gadget, held);
}
inline void Click(TMGadgetWindow& target, const MGadget& gadget, Qt::MouseButton button = Qt::LeftButton)
{
    Press(target, gadget, button);
    Release(target, gadget, button);
}
// The second press arrives as a double-click event, so the target gets one press and two releases.
inline void DoubleClick(TMGadgetWindow& target, const MGadget& gadget)
{
    Click(target, gadget);
    SendMouse(target, QEvent::MouseButtonDblClick, Qt::LeftButton, gadget, Qt::LeftButton);
    Release(target, gadget);
}
