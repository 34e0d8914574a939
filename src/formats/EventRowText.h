#pragma once
#include <cstdint>
#include <string>

#include "base/MessageText.h"

class Event;
class ModuleInformation;
class TimeSignatureList;

// The drum set whose note names a rhythm track's notes show (bank LSB, bank
// MSB, program as the track header holds them; 255/255/255: the default set).
struct DrumSet {
    int lsb = 255;
    int msb = 255;
    int program = 255;
};

// The texts of one event row of the event list (position, step, event, gate,
// value) and its name colour. Texts are CP932 bytes like the song's texts.
struct EventRowText {
    std::string position; // "%4d:%04d"
    std::string step;     // "%4d", "----" from 10000 ticks on
    std::string name;
    // The name as a fixed text of the interface with its runtime parts
    // ("End of track", "PC:%1" with the program's name), for the view to show
    // translated (context "EventRowText"; the parts are CP932 bytes like name).
    // Empty when the name is data: a text event, a drum, controller or plug-in
    // name from its table, a note name.
    MessageText nameText;
    std::string gate;       // empty when the kind has no gate text
    std::string value;      // empty when the kind has no value text
    uint32_t colour = 0;    // 0x00BBGGRR
    bool rowColour = false; // the name takes the row's alternating colour

    // nextTime: the time of the next event, or the event's own time for the last.
    // drums: the drum set of a rhythm or SFX track (mode 1 or 2), null on other
    // tracks. module may be null (numbers only).
    static EventRowText Of(const Event& event, uint32_t nextTime, const ModuleInformation* module,
        const TimeSignatureList& conductor, const DrumSet* drums);
    // The measure separator row in front of measure m.
    static EventRowText Separator(int measure);
    // The row laid out in the view's character columns (for text output).
    std::string Line() const;
};

// "C", "C#"/"Db", ... for a note number; flats when the key has flats (bit 3 of the key code).
const char* NoteName(int number, bool flats);
