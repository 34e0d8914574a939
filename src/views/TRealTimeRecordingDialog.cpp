/*
 * Runs realtime recording from a non-modal dialog: the controls hold the settings, a RecordingTake
 * does the recording, and the host supplies song, engine, input, history and routing. CurrentTake
 * builds the take on demand. Record passes it the settings; Stop, or the UM_PLAYED message
 * arriving through endTarget, leads to FinishTake, which merges what was recorded. Abandon is the
 * shared way out without a merge, used by Cancel, closing, Escape and the start of a new
 * recording. The track and song callbacks keep the lists and the take's track in step with the
 * song.
 */
#include "views/TRealTimeRecordingDialog.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QCoreApplication>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QTimer>
#include <QStyle>
#include <QVBoxLayout>
#include <algorithm>

#include "app/EventHandover.h"
#include "app/GuiGuard.h"
#include "app/QtMessageTarget.h"
#include "base/TextCodec.h"
#include "midi/InputRouting.h"
#include "midi/MidiIn2.h"
#include "midi/Player.h"
#include "midi/RecordingTake.h"
#include "model/TimeSignatureList.h"
#include "model/VDLFile.h"
#include "views/RecordingHost.h"

namespace {
// Object name under which findChild can look up a control by its id: 7 gives "id7".
QString IdName(int id) { return QStringLiteral("id%1").arg(id); }
} // namespace

TRealTimeRecordingDialog::TRealTimeRecordingDialog(RecordingHost& host, QWidget* parent)
    : QDialog(parent), host(host), song(host.Song()), endTarget(std::make_unique<SingleMessageTarget>(this))
{
    setWindowTitle(tr("Realtime Recording"));
    setModal(false);
    BuildControls();
    // Registered after BuildControls, because the callbacks for inserted and deleted tracks use
    // trackList.
    song.AddLayoutListener(this);
}

TRealTimeRecordingDialog::~TRealTimeRecordingDialog()
{
    // Not through the host: an owner's adapter may be gone by now.
    song.RemoveLayoutListener(this);
    // The engine must not post to a dialog that is gone.
    GuiGuard::Run([&] {
        if (take)
            take->Abandon();
    });
}

void TRealTimeRecordingDialog::BuildControls()
{
    auto named = [](QWidget* widget, int id) {
        widget->setObjectName(IdName(id));
        return widget;
    };
    auto* layout = new QVBoxLayout(this);

    auto* top = new QGridLayout;
    auto* trackLabel = new QLabel(tr("Record track"), this);
    named(trackLabel, TrackLabelId);
    trackList = new QComboBox(this);
    named(trackList, TrackListId);
    trackList->setMinimumWidth(220);
    auto* tempoCaption = new QLabel(tr("演奏テンポ"), this);
    // The widest caption would stand one layout spacing from its field, which
    // reads as touching a scroll bar's arrow: the captions keep a second spacing.
    const int spacing = style()->pixelMetric(QStyle::PM_LayoutHorizontalSpacing, nullptr, this);
    // The floor of 4 pixels also covers styles that answer -1 for this metric, which Qt allows
    // when the spacing depends on the controls.
    for (QLabel* caption : {trackLabel, tempoCaption})
        caption->setContentsMargins(0, 0, std::max(spacing, 4), 0);
    top->addWidget(trackLabel, 0, 0);
    top->addWidget(trackList, 0, 1, 1, 3);
    top->addWidget(tempoCaption, 1, 0);
    tempoBar = new QScrollBar(Qt::Horizontal, this);
    named(tempoBar, TempoBarId);
    tempoBar->setRange(static_cast<int>(RecordingTake::TempoScaleMin), static_cast<int>(RecordingTake::TempoScaleMax));
    tempoBar->setValue(static_cast<int>(RecordingTake::TempoScaleNormal));
    tempoBar->setPageStep(16);
    tempoBar->setMinimumWidth(160);
    top->addWidget(tempoBar, 1, 1);
    tempoLabel = new QLabel(tr("100%"), this);
    named(tempoLabel, TempoLabelId);
    tempoLabel->setMinimumWidth(40);
    top->addWidget(tempoLabel, 1, 2);
    normalTempoButton = new QPushButton(tr("等速"), this);
    named(normalTempoButton, NormalTempoId);
    top->addWidget(normalTempoButton, 1, 3);
    layout->addLayout(top);

    auto* middle = new QHBoxLayout;
    auto* range = new QGroupBox(tr("Range"), this);
    auto* rangeLayout = new QGridLayout(range);
    startCheck = new QCheckBox(tr("Start"), range);
    named(startCheck, StartCheckId);
    startList = new QComboBox(range);
    named(startList, StartListId);
    startList->setEditable(true);
    backButton = new QPushButton(tr("<"), range);
    named(backButton, BackId);
    forwardButton = new QPushButton(tr(">"), range);
    named(forwardButton, ForwardId);
    for (QPushButton* step : {backButton, forwardButton}) {
        step->setFixedWidth(28);
        step->setAutoDefault(false);
    }
    endCheck = new QCheckBox(tr("End"), range);
    named(endCheck, EndCheckId);
    endList = new QComboBox(range);
    named(endList, EndListId);
    endList->setEditable(true);
    for (QComboBox* list : {startList, endList}) {
        list->setMinimumWidth(150);
        // A typed position is read from the field; it does not become a line.
        list->setInsertPolicy(QComboBox::NoInsert);
    }
    rangeLayout->addWidget(startCheck, 0, 0);
    rangeLayout->addWidget(startList, 0, 1);
    rangeLayout->addWidget(backButton, 0, 2);
    rangeLayout->addWidget(forwardButton, 0, 3);
    rangeLayout->addWidget(endCheck, 1, 0);
    rangeLayout->addWidget(endList, 1, 1);
    middle->addWidget(range, 1);

    auto* edit = new QGroupBox(tr("Edit"), this);
    named(edit, EditGroupId);
    auto* editLayout = new QVBoxLayout(edit);
    replaceButton = new QRadioButton(tr("R&eplace"), edit);
    named(replaceButton, ReplaceId);
    overwriteButton = new QRadioButton(tr("&Overwrite"), edit);
    named(overwriteButton, OverwriteId);
    editLayout->addWidget(replaceButton);
    editLayout->addWidget(overwriteButton);
    middle->addWidget(edit);
    layout->addLayout(middle);

    metronomeCheck = new QCheckBox(tr("メトロノーム"), this);
    named(metronomeCheck, MetronomeId);
    layout->addWidget(metronomeCheck);

    auto* buttons = new QGridLayout;
    // The text goes through tr() here, so callers mark their literals with QT_TR_NOOP for
    // extraction. With autoDefault off, Enter typed in one of the position fields does not pick
    // one of these buttons as the dialog's default.
    auto button = [&](const char* text, int id, int row, int column) {
        auto* made = new QPushButton(tr(text), this);
        named(made, id);
        made->setAutoDefault(false);
        buttons->addWidget(made, row, column);
        return made;
    };
    recordButton = button(QT_TR_NOOP("&Record"), RecordId, 0, 0);
    stopButton = button(QT_TR_NOOP("&Stop"), StopId, 0, 1);
    pauseButton = button(QT_TR_NOOP("&Pause"), PauseId, 0, 2);
    playButton = button(QT_TR_NOOP("P&lay"), PlayId, 0, 3);
    undoButton = button(QT_TR_NOOP("&Undo"), UndoId, 1, 0);
    cancelButton = button(QT_TR_NOOP("&Cancel"), CancelId, 1, 2);
    closeButton = button(QT_TR_NOOP("Close"), CloseId, 1, 3);
    layout->addLayout(buttons);

    // Turns a member function into a slot that runs under GuiGuard. The action is captured by
    // value, as the returned lambda outlives this call inside the connection.
    auto guarded = [this](void (TRealTimeRecordingDialog::*action)()) {
        return [this, action] { GuiGuard::Run([&] { (this->*action)(); }); };
    };
    // activated is sent for a choice by the user, not for setCurrentIndex, so code that moves the
    // selection does not come back through ChooseTrack. The tempo bar's valueChanged differs: it
    // also fires on setValue.
    connect(trackList, &QComboBox::activated, this, [this](int index) { GuiGuard::Run([&] { ChooseTrack(index); }); });
    connect(
        tempoBar, &QScrollBar::valueChanged, this, [this](int value) { GuiGuard::Run([&] { TempoMoved(value); }); });
    connect(normalTempoButton, &QPushButton::clicked, this, [this] {
        // Moving the bar to where it already is still applies the scale.
        if (tempoBar->value() == static_cast<int>(RecordingTake::TempoScaleNormal))
            GuiGuard::Run([&] { TempoMoved(tempoBar->value()); });
        // setValue sends valueChanged only when the value differs, so together with the test above
        // TempoMoved runs exactly once per click.
        tempoBar->setValue(static_cast<int>(RecordingTake::TempoScaleNormal));
    });
    // Picking a line also switches that limit on. StepStart changes the field with setEditText,
    // which sends no activated, so the arrow buttons leave the check box as it is.
    connect(startList, &QComboBox::activated, this, [this] { startCheck->setChecked(true); });
    connect(endList, &QComboBox::activated, this, [this] { endCheck->setChecked(true); });
    connect(backButton, &QPushButton::clicked, this, [this] { GuiGuard::Run([&] { StepStart(-1); }); });
    connect(forwardButton, &QPushButton::clicked, this, [this] { GuiGuard::Run([&] { StepStart(1); }); });
    connect(recordButton, &QPushButton::clicked, this, guarded(&TRealTimeRecordingDialog::Record));
    connect(stopButton, &QPushButton::clicked, this, guarded(&TRealTimeRecordingDialog::Stop));
    connect(pauseButton, &QPushButton::clicked, this, guarded(&TRealTimeRecordingDialog::PauseOrContinue));
    connect(playButton, &QPushButton::clicked, this, guarded(&TRealTimeRecordingDialog::Play));
    connect(undoButton, &QPushButton::clicked, this, [this] { GuiGuard::Run([&] { this->host.Undo(); }); });
    connect(cancelButton, &QPushButton::clicked, this, guarded(&TRealTimeRecordingDialog::Abandon));
    connect(closeButton, &QPushButton::clicked, this, guarded(&TRealTimeRecordingDialog::CloseDialog));
}

// Looks up push buttons only; an id of another kind of control, such as TrackListId, gives
// nullptr.
QPushButton* TRealTimeRecordingDialog::Button(int id) const
{
    switch (id) {
    case RecordId:
        return recordButton;
    case StopId:
        return stopButton;
    case PauseId:
        return pauseButton;
    case PlayId:
        return playButton;
    case UndoId:
        return undoButton;
    case CancelId:
        return cancelButton;
    case CloseId:
        return closeButton;
    case BackId:
        return backButton;
    case ForwardId:
        return forwardButton;
    case NormalTempoId:
        return normalTempoButton;
    default:
        return nullptr;
    }
}

// Returns the take bound to the host's present engine and input, building it on first use, or null
// while either is missing, so callers must test the result. An idle take whose player or input
// pointer has changed is replaced. The take keeps the dialog's endTarget and a callback into the
// host, which forwards its changes.
RecordingTake* TRealTimeRecordingDialog::CurrentTake()
{
    Player* player = host.Engine();
    MidiIn2* input = host.Input();
    if (take && (player != takePlayer || input != takeInput))
        PortsClosing();
    if (!take && player && input) {
        take = std::make_unique<RecordingTake>(host.Song(), *player, *input, host.History(), host.Routing(),
            endTarget.get(), [this](int32_t code, int32_t a, int32_t b) { host.Changed(code, a, b); });
        takePlayer = player;
        takeInput = input;
    }
    return take.get();
}

void TRealTimeRecordingDialog::PortsClosing()
{
    if (take && take->Running())
        Abandon();
    // The pointers are cleared together with the take they describe, so the next CurrentTake
    // builds a new one from whatever ports the host then gives.
    take.reset();
    takePlayer = nullptr;
    takeInput = nullptr;
}

MessageTarget* TRealTimeRecordingDialog::EndNotifyTarget() const { return endTarget.get(); }

bool TRealTimeRecordingDialog::TakeRunning() const { return take && take->Running(); }

int32_t TRealTimeRecordingDialog::RecordTrack() const { return trackList->currentIndex(); }

// Visibility decides what happens. On a hidden dialog this is a fresh opening with reset controls,
// so it has to be called before show(). On a visible one it just changes the track, and while a
// take is running the request is ignored.
void TRealTimeRecordingDialog::SetRecordTrack(int32_t track)
{
    GuiGuard::Run([&] {
        if (!isVisible())
            Opening(track);
        else if (!TakeRunning())
            ChooseTrack(track);
    });
}

// Refills the lists after any change of tracks and carries the user's choices across. The track is
// restored by index, not by name, so TrackInserted and TrackDeleted correct the index themselves
// afterwards.
void TRealTimeRecordingDialog::FillLists()
{
    const VDLFile& song = host.Song();
    {
        const QSignalBlocker block(trackList);
        const int32_t chosen = trackList->currentIndex();
        trackList->clear();
        const int32_t count = std::min<int32_t>(song.TrackCount(), VDLFile::SlotCount);
        for (int32_t t = 0; t < count; ++t)
            trackList->addItem(QString::fromStdString(TextCodec::Cp932ToUtf8(std::string(song.Track(t).Name()))));
        // If the old index no longer exists, the selection stays on the first track, which the
        // combo box picks by itself while being filled.
        if (chosen >= 0 && chosen < count)
            trackList->setCurrentIndex(chosen);
    }
    const TimeSignatureList& conductor = song.conductor;
    for (QComboBox* list : {startList, endList}) {
        const QSignalBlocker block(list);
        // Read before clear(), which empties the edit field too. Without this, inserting a track
        // would wipe a typed start or end.
        const QString typed = list->currentText();
        list->clear();
        for (int32_t i = 0; i < conductor.Count(); ++i) {
            const TimeSignature& entry = conductor[i];
            // Measure 5 with the mark "Intro" becomes "5:0 (Intro)". A chosen line reaches
            // ParsePosition whole, mark included.
            list->addItem(QStringLiteral("%1:0 (%2)")
                              .arg(entry.measure)
                              .arg(QString::fromStdString(TextCodec::Cp932ToUtf8(std::string(entry.Mark())))));
        }
        // What was typed or chosen last stays in the field.
        list->setEditText(typed);
    }
}

// Prepares a hidden dialog for showing. The lists are filled first, because ChooseTrack checks the
// track against their length. Edit mode, tempo bar and metronome are reset; the start and end
// limits stay as they were last left.
void TRealTimeRecordingDialog::Opening(int32_t track)
{
    FillLists();
    ChooseTrack(track);
    overwriteButton->setChecked(true);
    if (Player* player = host.Engine())
        player->Pause();
    pauseButton->setEnabled(false);
    {
        // Shown at 100%; the engine keeps its scale until the bar is moved.
        const QSignalBlocker block(tempoBar);
        tempoBar->setValue(static_cast<int>(RecordingTake::TempoScaleNormal));
    }
    // Set by hand, since the blocked signal would otherwise have updated the label through
    // TempoMoved.
    tempoLabel->setText(tr("%1%").arg(tempoBar->value() * 100 / 256));
    metronomeCheck->setChecked(true);
}

// An index outside the list leaves the selection alone, and the selected track is then applied
// again. Without a take the routing is told directly, so the input is passed through to the chosen
// track even when recording is not possible. With an empty list the index passed on is -1.
void TRealTimeRecordingDialog::ChooseTrack(int32_t track)
{
    if (track >= 0 && track < trackList->count()) {
        const QSignalBlocker block(trackList);
        trackList->setCurrentIndex(track);
    }
    if (RecordingTake* current = CurrentTake())
        current->SetRecordTrack(trackList->currentIndex());
    else if (InputRouting* routing = host.Routing())
        routing->SetThruTrack(trackList->currentIndex());
}

// Covers what must not change during a recording. The tempo bar and its button are left out, so
// the tempo can still be altered while a take runs.
void TRealTimeRecordingDialog::SetSettingsEnabled(bool enabled)
{
    for (QWidget* control : std::initializer_list<QWidget*> {trackList, replaceButton, overwriteButton, startCheck,
             endCheck, startList, endList, backButton, forwardButton, metronomeCheck})
        control->setEnabled(enabled);
}

// The scale is in 256ths, and the percentage is rounded down: 256 shows 100%, 300 shows 117%.
// Without a take the engine is set directly.
void TRealTimeRecordingDialog::TempoMoved(int value)
{
    tempoLabel->setText(tr("%1%").arg(value * 100 / 256));
    if (RecordingTake* current = CurrentTake())
        current->SetTempoScale(static_cast<uint32_t>(value));
    else if (Player* player = host.Engine())
        player->SetTempoScale(static_cast<uint32_t>(value));
}

void TRealTimeRecordingDialog::StepStart(int measures)
{
    Position start = StartPosition();
    // Clamped as a 32-bit value before narrowing: a step back from measure 0 stays at 0 instead of
    // wrapping to 65535. The tick is kept, so measure 5 tick 10 stepped forward gives measure 6
    // tick 10.
    start.measure = static_cast<uint16_t>(std::clamp<int32_t>(start.measure + measures, 0, 0xFFFF));
    startList->setEditText(QString::fromStdString(TimeSignatureList::FormatPosition(start)));
}

Position TRealTimeRecordingDialog::StartPosition() const
{
    return TimeSignatureList::ParsePosition(startList->currentText().toStdString());
}

Position TRealTimeRecordingDialog::EndPosition() const
{
    return TimeSignatureList::ParsePosition(endList->currentText().toStdString());
}

// Drops the take without merging it and puts the controls back to idle. With no take it still
// resets the controls, so it can be called at any time, also when nothing is being recorded.
void TRealTimeRecordingDialog::Abandon()
{
    if (RecordingTake* current = CurrentTake()) {
        current->Abandon();
        // Opening moves the bar without telling the engine, so this is where the scale shown is
        // applied even if the user never touched the bar. Record passes through here as well.
        current->SetTempoScale(static_cast<uint32_t>(tempoBar->value()));
    }
    SetSettingsEnabled(true);
    pauseButton->setEnabled(false);
}

void TRealTimeRecordingDialog::Record()
{
    RecordingTake* current = CurrentTake();
    if (!current) {
        host.ReportError(tr("MIDI入力または演奏の準備ができていないため、録音できません。"));
        return;
    }
    RecordingTake::Settings settings;
    settings.track = trackList->currentIndex();
    // No track is selected, which happens when the list is empty.
    if (settings.track < 0)
        return;
    settings.replace = replaceButton->isChecked();
    settings.metronome = metronomeCheck->isChecked();
    settings.hasStart = startCheck->isChecked();
    // Both positions are read whether or not their boxes are ticked; hasStart and hasEnd tell the
    // take which limits were asked for.
    settings.start = StartPosition();
    settings.hasEnd = endCheck->isChecked();
    settings.end = EndPosition();
    current->SetRecordTrack(settings.track);
    // Ends a take that may still be running. It must come before the two lines below, because it
    // enables the settings and disables Pause, the opposite of what a recording needs.
    Abandon();
    SetSettingsEnabled(false);
    pauseButton->setEnabled(true);
    current->Begin(settings);
}

// Halts the engine before the take is merged. During plain playback no take is running, so
// FinishTake returns at once and Stop is simply a pause.
void TRealTimeRecordingDialog::Stop()
{
    if (Player* player = host.Engine())
        player->Pause();
    FinishTake();
}

// Reached both from Stop and from the end of playing. The Running test makes it harmless after
// plain playback or when the take has already ended.
void TRealTimeRecordingDialog::FinishTake()
{
    RecordingTake* current = CurrentTake();
    if (!current || !current->Running())
        return;
    // The controls come back first: a failing merge must not leave them off.
    SetSettingsEnabled(true);
    pauseButton->setEnabled(false);
    current->Finish();
}

void TRealTimeRecordingDialog::PauseOrContinue()
{
    Player* player = host.Engine();
    if (!player)
        return;
    if (player->TimerRunning()) {
        player->Pause();
        return;
    }
    // Resume carries no end position, so with an end set the engine is started again with PlayTo.
    // The field is read anew: after Play, when the settings stay enabled, an end edited during the
    // pause counts from here.
    if (endCheck->isChecked()) {
        const Position end = EndPosition();
        player->PlayTo(end.measure, end.tick);
    } else {
        player->Resume();
    }
}

// Plays the chosen range without recording, so the settings stay enabled and just Pause is
// switched on. The replace and metronome members of range are left at their defaults. Unlike
// Record, it returns without a message when there is no take.
void TRealTimeRecordingDialog::Play()
{
    RecordingTake* current = CurrentTake();
    if (!current)
        return;
    RecordingTake::Settings range;
    range.hasStart = startCheck->isChecked();
    range.start = StartPosition();
    range.hasEnd = endCheck->isChecked();
    range.end = EndPosition();
    range.track = trackList->currentIndex();
    SetSettingsEnabled(true);
    current->Play(range);
    pauseButton->setEnabled(true);
}

void TRealTimeRecordingDialog::CloseDialog()
{
    // The dialog is hidden, not destroyed, so its fields survive. Being invisible, it goes through
    // Opening at the next SetRecordTrack.
    hide();
    Abandon();
}

// The engine has played to its end, so there is nothing left to pause. A running take is merged
// just as with Stop; after plain playback only the button changes.
void TRealTimeRecordingDialog::OnPlayed()
{
    pauseButton->setEnabled(false);
    FinishTake();
}

// Receives what the engine posts through endTarget. Qt delivers it in the dialog's own thread, so
// OnPlayed may touch the widgets. Window messages other than UM_PLAYED are consumed here too and
// do not reach QDialog.
bool TRealTimeRecordingDialog::event(QEvent* event)
{
    if (event->type() == WindowMessageEvent::EventType()) {
        AcquireFromEventQueue(event);
        if (static_cast<WindowMessageEvent*>(event)->message == UM_PLAYED)
            GuiGuard::Run([&] { OnPlayed(); });
        return true;
    }
    return QDialog::event(event);
}

void TRealTimeRecordingDialog::closeEvent(QCloseEvent* event)
{
    // The title bar's close button is "Close".
    event->accept();
    // QDialog::closeEvent is not called: it relies on reject() to hide the window, and reject()
    // here leaves it open, so the base class would refuse the close.
    GuiGuard::Run([&] { Abandon(); });
}

// Escape arrives here. The base version, which would hide the dialog, is not called: the take is
// dropped and the window stays open, as with the Cancel button.
void TRealTimeRecordingDialog::reject()
{
    GuiGuard::Run([&] { Abandon(); });
}

void TRealTimeRecordingDialog::AbandonLater(const QString& text)
{
    // A zero timer fires once control is back in the event loop, after the song's callback has
    // returned. With this as its context it is cancelled if the dialog is destroyed first. The
    // text is captured by value because the caller's string is gone by then.
    QTimer::singleShot(0, this, [this, text] {
        GuiGuard::Run([&] {
            Abandon();
            host.ReportError(text);
        });
    });
}

void TRealTimeRecordingDialog::TrackInserted(int32_t index)
{
    GuiGuard::Run([&] {
        // Read before FillLists, which puts back the old index. A track inserted at or before the
        // chosen one pushes it down: with 3 chosen, inserting at 3 gives 4, inserting at 4 leaves
        // 3.
        int32_t chosen = trackList->currentIndex();
        if (chosen >= 0 && index <= chosen)
            ++chosen;
        // Uses take itself, not CurrentTake, so that no take is built or replaced in the middle of
        // a change to the song.
        if (take)
            take->TrackInserted(index);
        FillLists();
        const QSignalBlocker block(trackList);
        // A running take knows its own track after the shift, and the list follows it.
        trackList->setCurrentIndex(TakeRunning() ? take->Track() : chosen);
    });
}

void TRealTimeRecordingDialog::TrackDeleted(int32_t index)
{
    GuiGuard::Run([&] {
        int32_t chosen = trackList->currentIndex();
        if (chosen > index)
            --chosen;
        const bool abandoned = take && take->TrackDeleted(index);
        FillLists();
        {
            const QSignalBlocker block(trackList);
            // If the chosen track itself was deleted, the index stays and now names the track
            // after it. At the end of the list it steps back: with 4 chosen out of five tracks,
            // deleting 4 leaves four, and min(4, 3) selects 3. With no tracks left it becomes -1,
            // no selection.
            trackList->setCurrentIndex(std::min(chosen, trackList->count() - 1));
        }
        if (abandoned) {
            // The take had nowhere to go: dropped at once; the engine is
            // stopped once the deletion (which may hold the song lock) is over.
            SetSettingsEnabled(true);
            pauseButton->setEnabled(false);
            AbandonLater(tr("録音中のトラックが削除されたため、録音を中止しました。"));
        }
    });
}

void TRealTimeRecordingDialog::SongReset()
{
    GuiGuard::Run([&] {
        // When Drop reports that a take was lost, the controls are restored at once, while Abandon
        // and the message wait for the event loop, as in TrackDeleted.
        if (take && take->Drop()) {
            SetSettingsEnabled(true);
            pauseButton->setEnabled(false);
            AbandonLater(tr("曲が新しくなったため、録音を中止しました。"));
        }
        // Runs whether or not a take was dropped, as the track names and the measures offered for
        // start and end belong to the song.
        FillLists();
    });
}
