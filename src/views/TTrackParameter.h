#pragma once
#include <QMetaObject>
#include <array>
#include <string>
#include <vector>

#include "app/DataManDispatcher.h"
#include "midi/PlayerView.h"
#include "views/MonitorSource.h"
#include "views/TMGadgetWindow.h"

// The play monitor's track rows: one 28-pixel row per track slot (64, scrolled)
// with the port and channel, play or mute, bank and program with the
// instrument's name, the usual controllers as numbers and bars, the two user
// gauges, the sounding keys and their chords, all read from the engine's live
// track state. Clicks step the values and send them at once, and mute, solo or
// unmute the tracks.
class TTrackParameter : public TMGadgetWindow, public DataManDispatcher {
public:
    // Column codes (the low 16 bits of a gadgetId); codes below 256 are control numbers.
    static constexpr int ColumnTrack = 256;
    static constexpr int ColumnChannel = 512;
    static constexpr int ColumnProgram = 768;
    static constexpr int ColumnInstrument = 1024;
    static constexpr int ColumnActiveNotes = 1280;
    static constexpr int ColumnPlay = 2048;
    static constexpr int Rows = 64;

    explicit TTrackParameter(MonitorSource source, QWidget* parent = nullptr);
    ~TTrackParameter() override;

    static constexpr int32_t GadgetId(int row, int column) { return row << 16 | column; }

    // Makes the gadgets of the visible rows from `first` on and fills them quietly.
    void BuildRows(int first);
    // Recomputes the row's gadgets from the engine; the numbers and texts that
    // changed flash unless quiet. Rows not shown are skipped.
    void RefreshRow(int row, bool quiet);
    // The same from a picture already read, so that a full refresh reads the engine once.
    void RefreshRow(int row, bool quiet, Player& player, const PlayerView& view);
    void RefreshAll(bool quiet);
    // The "Play"/"Mute" texts of the shown rows.
    void UpdatePlayTexts();

    void Notify(int code, int a, int b) override;
    void GadgetAction(int action, int32_t gadgetId) override;
    void RowsChanged() override;
    QSize sizeHint() const override;

    // The gadgets of a shown row (null when the row is not shown), for the views and tests.
    struct RowGadgets {
        int row = -1;
        MGadgetText* number = nullptr;
        MGadgetString* channel = nullptr;
        MGadgetString* play = nullptr;
        MGadgetNumber* msb = nullptr;
        MGadgetNumber* lsb = nullptr;
        MGadgetNumber* program = nullptr;
        MGadgetInstrument* instrument = nullptr;
        std::array<MGadgetNumber*, 10> values {};
        std::array<MGadgetBar*, 10> bars {};
        std::array<int, 10> controls {};    // control number per column
        std::array<int32_t, 10> offsets {}; // subtracted before showing
        MGadgetKeyboard* keyboard = nullptr;
        MGadgetNumber* activeNotes = nullptr;
        MGadgetChord* chord = nullptr;
    };
    const RowGadgets* Row(int row) const;

private:
    struct ControlColumn {
        int control;
        int32_t offset;
        int32_t minimum, maximum;
        QColor colour;
        int fieldWidth;
    };
    std::array<ControlColumn, 10> Columns() const;

    MonitorSource source;
    // The texts of a track that plays and one that is muted, in the interface language.
    std::string playText;
    std::string muteText;
    std::vector<RowGadgets> rows;
    QMetaObject::Connection idleConnection;
};
