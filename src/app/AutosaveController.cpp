/*
 * Three change counts decide when the song is written. A tick compares the current count with the
 * saved one, notes it as being written and hands the song to the saver; the outcome returns as a
 * queued call, and success moves the noted count to the saved one. Saving the song or recovering
 * an autosave sets both to the current count, so ticks stay idle until something changes. Without
 * a folder that opens there is no saver, and nothing is written or offered.
 */
#include "app/AutosaveController.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QStatusBar>
#include <ctime>
#include <unistd.h>

#include "app/DataManDispatcher.h"
#include "app/TMainFrame.h"
#include "app/TVardelApplication.h"
#include "app/UserInterface.h"
#include "base/TextCodec.h"
#include "formats/Autosaver.h"
#include "formats/VDLFileIO.h"
#include "midi/Player.h"

const char* const AutosaveController::FailedText = QT_TRANSLATE_NOOP(
    "AutosaveController", "自動保存に失敗しました（ディスクの空きなど）。前回の自動保存は残っています。");
const char* const AutosaveController::RecoveryQuestion
    = QT_TRANSLATE_NOOP("AutosaveController", "前回終了時に保存されていない変更があります。復元しますか？");

namespace {
QString Translated(const char* text) { return QCoreApplication::translate("AutosaveController", text); }
} // namespace

AutosaveController::AutosaveController(TVardelApplication& app, std::string folderPath)
    : app(app), folder(std::move(folderPath))
{
    // Without a folder the program runs as before, only without autosaves.
    if (!folder.Path().empty() && folder.Open())
        saver = std::make_unique<Autosaver>(folder.OwnAutosavePath(), [this](const Autosaver::Outcome& outcome) {
            const bool written = outcome.kind == Autosaver::Outcome::Kind::Written;
            const bool ok = outcome.ok;
            // Queued, so that Finished runs from this object's event loop and not inside the
            // saver's callback. The two flags are copied because the outcome is only a reference.
            QMetaObject::invokeMethod(
                this, [this, written, ok] { Finished(written, ok); }, Qt::QueuedConnection);
        });
    timer.setTimerType(Qt::VeryCoarseTimer);
    connect(&timer, &QTimer::timeout, this, [this] { Tick(); });
}

AutosaveController::~AutosaveController()
{
    timer.stop();
    if (saver) {
        saver->Remove();
        saver.reset(); // runs the removal, then stops the worker
    }
    // Closed after the removal has run, so that the file goes while this program still holds the
    // folder.
    folder.Close();
}

const std::string& AutosaveController::File() const
{
    static const std::string none;
    return saver ? saver->File() : none;
}

void AutosaveController::SetMinutes(int value)
{
    minutes = value < 0 ? 0 : value;
    if (minutes == 0 || !saver) {
        timer.stop();
        return;
    }
    // The interval is in milliseconds: 5 minutes give 300000. Each call starts a full interval
    // afresh.
    timer.start(minutes * 60 * 1000);
}

void AutosaveController::SongSaved()
{
    // Setting writingChanges as well keeps a write outcome that is still queued from putting an
    // older count back into savedChanges.
    savedChanges = writingChanges = changes;
    if (saver)
        saver->Remove();
}

void AutosaveController::Tick()
{
    // With 7 changes counted and 7 saved nothing is written; an eighth makes the next tick write.
    if (!saver || !app.document.modified || changes == savedChanges)
        return;
    AutosaveInfo info;
    info.pid = ::getpid();
    info.savedAt = static_cast<int64_t>(std::time(nullptr));
    info.path = app.document.filePath;
    info.title = app.document.song.header.Title();
    info.untitled = app.document.untitled;
    // Counted as saved once the worker says the file is written.
    writingChanges = changes;
    // A save that is not taken on counts as a failed write, so the counts stay apart.
    if (!saver->Save(app.document.song, info))
        Finished(true, false);
}

void AutosaveController::Wait()
{
    if (!saver)
        return;
    saver->Wait();
    // Outcomes arrive as calls posted to this object; delivering them here makes Finished run
    // before Wait returns.
    QCoreApplication::sendPostedEvents(this);
}

void AutosaveController::Finished(bool written, bool ok)
{
    if (!written)
        return;
    if (ok) {
        savedChanges = writingChanges;
        failureShown = false;
        return;
    }
    // The changes stay unsaved, so the next tick tries again.
    if (failureShown)
        return;
    failureShown = true;
    if (TMainFrame* frame = app.MainWindow())
        frame->statusBar()->showMessage(Translated(FailedText));
}

bool AutosaveController::OfferRecovery()
{
    if (!saver)
        return false;
    std::vector<AutosaveOrphan> orphans = folder.ClaimOrphans();
    for (AutosaveOrphan& orphan : orphans) {
        const AutosaveInfo& info = orphan.Info();
        const QString title = QString::fromStdString(TextCodec::Cp932ToUtf8(info.title));
        const QString when
            = QDateTime::fromSecsSinceEpoch(info.savedAt).toString(QStringLiteral("yyyy/MM/dd HH:mm:ss"));
        const QString file = info.path.empty() ? Translated(QT_TRANSLATE_NOOP("AutosaveController", "（新規ファイル）"))
                                               : QString::fromStdString(info.path);
        // All three values go into one arg call, so a title that itself contains %2 is not filled
        // in again.
        const QString text = Translated(RecoveryQuestion) + QStringLiteral("\n\n")
            + Translated(QT_TRANSLATE_NOOP("AutosaveController", "曲名: %1\n時刻: %2\nファイル: %3"))
                  .arg(title, when, file);
        const MessageAnswer answer = app.Ui().Message(text.toStdString(), DefaultMessageCaption, MessageButtons::YesNo);
        if (answer == MessageAnswer::Yes) {
            if (Recover(orphan))
                return true;
            continue; // not loadable: kept for another start
        }
        orphan.Decline();
    }
    return false;
}

bool AutosaveController::Recover(AutosaveOrphan& orphan)
{
    Player* player = app.Engine();
    if (player)
        player->Pause();
    // The load checks the whole file first: on failure the song is untouched.
    if (orphan.LoadInto(app.document.song) != VDL_OK)
        return false;
    // The undo steps belong to the song just replaced and cannot be applied to the loaded one.
    app.document.undo.Clear();
    if (player)
        player->Restart(true);
    Broadcast(Notification::Song, 0, 0);
    const AutosaveInfo& info = orphan.Info();
    app.document.filePath = info.path;
    app.document.untitled = info.untitled;
    app.document.modified = true;
    app.UpdateTitle();
    // Any removal queued before must not meet the file that is now ours.
    saver->Wait();
    orphan.Adopt(folder.OwnAutosavePath());
    // Taken last, so that changes counted during the broadcast are covered too: the adopted file
    // already holds this song.
    savedChanges = writingChanges = changes;
    return true;
}
