/*
 * Fills a scrolled grid of track rows with gadgets and keeps them in step with the playback
 * engine. BuildRows makes the gadgets for the rows in view and stores raw pointers to them in
 * `rows`; the refresh methods then read the engine, write into those gadgets and flash the ones
 * that changed. Notify turns notifications into refreshes, and GadgetAction turns mouse actions
 * into engine calls followed by a refresh of the row. A gadget's id packs its row and column, so a
 * click finds its track and control number without a search. Without an engine the gadgets keep
 * what they last showed.
 */
#include "views/TTrackParameter.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <algorithm>
#include <cstdio>

#include "config/Config.h"
#include "config/ModuleManager.h"
#include "midi/Player.h"
#include "model/EventBase.h"
#include "model/VDLFile.h"
#include "model/VDLTrack.h"
#include "views/MonitorLayout.h"

using namespace MonitorLayout;

namespace {
const QColor Red(255, 0, 0);
const QColor Green(0, 255, 0);
const QColor Yellow(255, 255, 0);
const QColor Blue(0, 0, 255);

QRect Upper(int x, int width, int rowTop) { return QRect(x, rowTop + UpperTop, width, FieldHeight); }
QRect Lower(int x, int width, int rowTop) { return QRect(x, rowTop + LowerTop, width, FieldHeight); }
} // namespace

TTrackParameter::TTrackParameter(MonitorSource source, QWidget* parent)
    : TMGadgetWindow(parent),
      source(std::move(source)),
      // In the monitor's ASCII font, four cells wide.
      playText(QCoreApplication::translate("TTrackParameter", "Play").toStdString()),
      muteText(QCoreApplication::translate("TTrackParameter", "Mute").toStdString())
{
    SetRowHeight(MonitorLayout::RowHeight);
    SetRowCount(Rows);
    Attach();
    // The "Play"/"Mute" texts follow mute and solo made anywhere, whenever the
    // event loop has nothing else to do.
    if (QAbstractEventDispatcher* dispatcher = QAbstractEventDispatcher::instance())
        idleConnection = QObject::connect(
            dispatcher, &QAbstractEventDispatcher::aboutToBlock, this, [this] { UpdatePlayTexts(); });
}

TTrackParameter::~TTrackParameter()
{
    // Qt would cut this connection by itself only in QObject's destructor, after `rows` and the
    // texts are gone, so it is cut here while they still exist.
    QObject::disconnect(idleConnection);
    Detach();
}

QSize TTrackParameter::sizeHint() const
{
    return QSize(MonitorLayout::ContentWidth + 24, MonitorLayout::RowHeight * 8 + 4);
}

// Eight fixed controllers and two gauges from the settings, in screen order. The offset is
// subtracted from the raw value and the limits apply to the result: control 10 with raw 0, 64 and
// 127 shows -64, 0 and 63.
std::array<TTrackParameter::ControlColumn, 10> TTrackParameter::Columns() const
{
    std::array<ControlColumn, 10> columns {{
        {7, 0, 0, 127, Red, 3},
        {10, 64, -64, 63, Green, 3},
        {11, 0, 0, 127, Red, 3},
        {CC_PITCH_BEND, 8192, -8192, 8191, Red, 5},
        {1, 0, 0, 127, Yellow, 3},
        {91, 0, 0, 127, Red, 3},
        {93, 0, 0, 127, Blue, 3},
        {94, 0, 0, 127, Yellow, 3},
        {0, 0, 0, 127, Green, 3},
        {0, 0, 0, 127, Red, 3},
    }};
    // Stands in when the source has no settings. It must live as long as `settings`, which may
    // refer to it.
    Config defaults;
    const Config& settings = source.settings ? *source.settings : defaults;
    // Overwrites the placeholders in columns 8 and 9; their colour and field width stay as in the
    // table. Clamping keeps a gauge's control number below 256, where the codes of the other
    // columns begin: 300 becomes 255.
    for (int g = 0; g < 2; ++g) {
        const Config::UserGauge& gauge = settings.UserGauges[static_cast<size_t>(g)];
        ControlColumn& column = columns[static_cast<size_t>(8 + g)];
        column.control = std::clamp(gauge.Control, 0, 255);
        column.offset = gauge.Offset;
        column.minimum = gauge.Min;
        column.maximum = gauge.Max;
    }
    return columns;
}

// Passing the present first row makes BuildRows skip its scrolling step, so the two methods cannot
// call each other endlessly.
void TTrackParameter::RowsChanged() { BuildRows(FirstRow()); }

void TTrackParameter::BuildRows(int first)
{
    if (first != FirstRow()) {
        const int before = FirstRow();
        ScrollTo(first);
        // When ScrollTo leaves the first row where it was, nothing has been built yet and the work
        // goes on below.
        if (FirstRow() != before)
            return; // RowsChanged has built them
    }
    // The pointers in `rows` refer to the gadgets being cleared, so both are emptied together.
    ClearGadgets();
    rows.clear();
    const auto columns = Columns();
    const int shown = VisibleRows();
    for (int i = 0; i < shown; ++i) {
        const int r = FirstRow() + i;
        // Counted from the top of the view, not of the song: with first row 5, row 5 lies at y 0.
        const int y = i * MonitorLayout::RowHeight;
        RowGadgets g;
        g.row = r;
        char number[8];
        std::snprintf(number, sizeof number, "#%02d", r);
        g.number = Add<MGadgetText>(
            QRect(TrackX, y + (MonitorLayout::RowHeight - FieldHeight) / 2, FieldWidth(3), FieldHeight), number,
            GadgetId(r, ColumnTrack));
        g.channel = Add<MGadgetString>(Upper(ChannelX, FieldWidth(3), y), GadgetId(r, ColumnChannel));
        g.play = Add<MGadgetString>(Lower(ChannelX, FieldWidth(4), y), GadgetId(r, ColumnPlay));
        g.instrument
            = Add<MGadgetInstrument>(Upper(InstrumentX, FieldWidth(InstrumentCells), y), GadgetId(r, ColumnInstrument));
        // The ids 0 and 32 are the control numbers of the bank select pair, so clicks on these
        // fields take the ordinary control path in GadgetAction.
        g.msb = Add<MGadgetNumber>(Lower(MsbX, FieldWidth(3), y), GadgetId(r, 0), 3);
        g.lsb = Add<MGadgetNumber>(Lower(LsbX, FieldWidth(3), y), GadgetId(r, 32), 3);
        g.program = Add<MGadgetNumber>(Lower(ProgramX, FieldWidth(3), y), GadgetId(r, ColumnProgram), 3);
        for (int c = 0; c < ControlColumns; ++c) {
            const ControlColumn& column = columns[static_cast<size_t>(c)];
            const int x = ControlX(c);
            const int width = ControlFieldWidth(c);
            g.controls[static_cast<size_t>(c)] = column.control;
            g.offsets[static_cast<size_t>(c)] = column.offset;
            // The number and its bar below share one id, so a click on either steps the same
            // control.
            g.values[static_cast<size_t>(c)]
                = Add<MGadgetNumber>(Upper(x, width, y), GadgetId(r, column.control), column.fieldWidth);
            g.bars[static_cast<size_t>(c)] = Add<MGadgetBar>(
                Lower(x, width, y), GadgetId(r, column.control), column.minimum, column.maximum, column.colour);
        }
        g.keyboard = Add<MGadgetKeyboard>(QPoint(KeyboardX, y + 1));
        g.activeNotes
            = Add<MGadgetNumber>(QRect(KeyboardX, y + 19, FieldWidth(3), 9), GadgetId(r, ColumnActiveNotes), -3);
        g.activeNotes->frameStyle = MGadget::FrameNone;
        g.chord = Add<MGadgetChord>(QRect(ChordX, y + 19, MGadgetKeyboard::PictureWidth - 28, 9));
        rows.push_back(g);
    }
    // Quiet, because values that have just come into view are not changes.
    RefreshAll(true);
}

// Finds a row among the shown ones. The pointer is good only until the next BuildRows, which
// empties the vector.
const TTrackParameter::RowGadgets* TTrackParameter::Row(int row) const
{
    for (const RowGadgets& g : rows)
        if (g.row == row)
            return &g;
    return nullptr;
}

void TTrackParameter::RefreshRow(int row, bool quiet)
{
    Player* player = source.Engine();
    if (!player)
        return;
    PlayerView view;
    player->ReadView(view);
    RefreshRow(row, quiet, *player, view);
}

void TTrackParameter::RefreshRow(int row, bool quiet, Player& engine, const PlayerView& view)
{
    const RowGadgets* found = Row(row);
    // The row indexes view.tracks below, so it is held to the engine's slot count as well as to
    // the shown rows.
    if (!found || row < 0 || row >= Player::TrackSlots)
        return;
    Player* player = &engine;
    const RowGadgets& g = *found;
    const PlayerView::Track& state = view.tracks[static_cast<size_t>(row)];
    // The setters report whether the shown content changed, and that result decides about the
    // flash.
    const auto flashIf = [quiet](MGadget* gadget, bool changed) {
        if (changed && !quiet)
            gadget->Flash();
    };
    const auto control = [player, row](int number) { return player->Control(row, number); };

    char text[16];
    // Channels count from 0 and are shown from 1, with the port as a letter: port 1, channel 9
    // gives "B10". A channel above 15 gives dashes.
    if (state.channel > 15)
        std::snprintf(text, sizeof text, "---");
    else
        std::snprintf(text, sizeof text, "%c%02d", 'A' + state.port, state.channel + 1);
    flashIf(g.channel, g.channel->SetText(text));
    g.play->SetText(player->Muted(row) ? muteText : playText);

    const int32_t msb = control(0);
    const int32_t lsb = control(32);
    const int32_t program = player->Program(row);
    flashIf(g.msb, g.msb->SetValue(msb));
    flashIf(g.lsb, g.lsb->SetValue(lsb));
    // Shown from 1, while the instrument lookup below takes the number counted from 0.
    flashIf(g.program, g.program->SetValue(program + 1));
    // Stays null without a module list or a song, and is passed on like that.
    const ModuleInformation* module = nullptr;
    if (source.modules && player->Song())
        module = source.modules->TryFindModule(player->Song()->tracks[static_cast<size_t>(row)].module, true);
    flashIf(g.instrument, g.instrument->SetInstrument(module, msb, lsb, program));

    for (size_t c = 0; c < g.values.size(); ++c) {
        // Number and bar take the same shifted value, since the bar's limits are in shown units:
        // pan 100 becomes 36 on a bar from -64 to 63.
        const int32_t value = control(g.controls[c]) - g.offsets[c];
        flashIf(g.values[c], g.values[c]->SetValue(value));
        g.bars[c]->SetValue(value);
    }
    g.keyboard->SetValues(state.noteFlags);
    g.activeNotes->SetValue(state.activeNotes);
    g.chord->SetValues(state.noteFlags, view.key);
}

void TTrackParameter::RefreshAll(bool quiet)
{
    Player* player = source.Engine();
    if (!player)
        return;
    PlayerView view;
    player->ReadView(view);
    for (const RowGadgets& g : rows)
        RefreshRow(g.row, quiet, *player, view);
}

// Runs whenever the event loop is about to wait, so it asks for the mute states alone and does not
// read the whole engine view.
void TTrackParameter::UpdatePlayTexts()
{
    Player* player = source.Engine();
    if (!player)
        return;
    for (const RowGadgets& g : rows)
        g.play->SetText(player->Muted(g.row) ? muteText : playText);
}

void TTrackParameter::Notify(int code, int a, int)
{
    switch (code) {
    case Notification::Song:
    case Notification::TrackHeader:
        RefreshAll(true);
        update();
        break;
    case Notification::ModulesReloaded:
        // The instrument gadgets hold pointers into the old tables.
        for (const RowGadgets& g : rows)
            g.instrument->ResetCache();
        // Must follow the reset above, so that the new lookups are not compared with old pointers.
        RefreshAll(true);
        update();
        break;
    case Notification::Played:
        // `a` is the track that played, and its changes flash. A negative `a` stands for no single
        // track and refreshes the shown rows quietly.
        if (a >= 0) {
            RefreshRow(a, false);
        } else {
            RefreshAll(true);
            update();
        }
        break;
    default:
        break;
    }
}

void TTrackParameter::GadgetAction(int action, int32_t gadgetId)
{
    if (gadgetId < 0)
        return;
    // Undoes GadgetId: 327687 is row 5, column 7.
    const int row = gadgetId >> 16;
    const int column = gadgetId & 0xFFFF;
    Player* player = source.Engine();
    if (!player || row < 0 || row >= Player::TrackSlots)
        return;
    bool muteChanged = false;
    // Left click toggles the mute, double click solos the track, and right click calls Solo(-1),
    // which ends the solo.
    if (column == ColumnPlay) {
        if (action == LeftButtonUp) {
            player->SetMute(row, !player->Muted(row));
            muteChanged = true;
        } else if (action == LeftDoubleClick) {
            player->Solo(row);
            muteChanged = true;
        } else if (action == RightButtonUp) {
            player->Solo(-1);
            muteChanged = true;
        }
    } else if (column == ColumnProgram) {
        if (action == LeftButtonDown)
            player->IncProgram(row);
        else if (action == RightButtonDown)
            player->DecProgram(row);
    } else if (column < 256) {
        // The track number, channel and instrument columns have codes from 256 up and match no
        // branch, so clicks there change nothing.
        if (action == LeftButtonDown)
            player->IncControl(row, column);
        else if (action == RightButtonDown)
            player->DecControl(row, column);
    }
    // Not quiet, so the stepped value flashes. A solo also changes other tracks, hence the play
    // texts of the shown rows afterwards.
    RefreshRow(row, false);
    if (muteChanged)
        UpdatePlayTexts();
}
