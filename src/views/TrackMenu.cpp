/*
 * Builds the track menu from a fixed table, pops it up, and inserts or deletes tracks in the
 * document. Build stores each item's command number in its action and Choose reads it back;
 * running the choice is left to the caller. InsertTrack and DeleteTrack check the index, then
 * change the song and its undo history under one lock.
 */
#include "views/TrackMenu.h"

#include <QCoreApplication>
#include <QMenu>

#include "base/AutoLock.h"
#include "model/UndoHistory.h"
#include "model/VDLFile.h"
#include "resources/CommandIds.h"
#include "views/ViewDocument.h"

namespace {
struct Item {
    int32_t command; // 0: separator
    const char* text;
};
const Item Items[] = {
    {Cmd::TrackOpen, QT_TRANSLATE_NOOP("TrackMenu", "開く(&O)")},
    {0, nullptr},
    {Cmd::Delete, QT_TRANSLATE_NOOP("TrackMenu", "削除(&D)")},
    {Cmd::TrackInsert, QT_TRANSLATE_NOOP("TrackMenu", "新しいトラックを挿入(&I)")},
    {0, nullptr},
    {Cmd::Properties, QT_TRANSLATE_NOOP("TrackMenu", "プロパティ(&R)")},
};

bool Offered(const TrackMenu::Offer& offer, int32_t command)
{
    switch (command) {
    case Cmd::TrackOpen:
        return offer.open;
    case Cmd::Delete:
        return offer.remove;
    case Cmd::TrackInsert:
        return offer.insert;
    // Properties ends up here, as would a table item added without a case of its own.
    default:
        return offer.properties;
    }
}
} // namespace

namespace TrackMenu {

std::unique_ptr<QMenu> Build(const Offer& offer)
{
    auto menu = std::make_unique<QMenu>();
    for (const Item& item : Items) {
        if (item.command == 0) {
            menu->addSeparator();
            continue;
        }
        QAction* action = menu->addAction(QCoreApplication::translate("TrackMenu", item.text));
        action->setData(item.command);
        action->setEnabled(Offered(offer, item.command));
    }
    return menu;
}

int32_t Choose(QMenu& menu, const QPoint& globalPosition)
{
    QAction* chosen = menu.exec(globalPosition);
    return chosen ? chosen->data().toInt() : 0;
}

bool InsertTrack(ViewDocument& document, int32_t index)
{
    VDLFile& song = document.Song();
    AutoLock lock(song);
    const int32_t count = song.TrackCount();
    // With index equal to count the new track is appended: for 3 tracks, 0 to 3 pass and 4 is
    // refused.
    if (count > VDLFile::MaxTrackCount - 1 || index < 0 || index > count)
        return false;
    song.InsertTrack(index);
    document.History().TrackInserted(index);
    return true;
}

bool DeleteTrack(ViewDocument& document, int32_t index)
{
    VDLFile& song = document.Song();
    AutoLock lock(song);
    if (index < 0 || index >= std::min<int32_t>(song.TrackCount(), VDLFile::SlotCount))
        return false;
    song.DeleteTrack(index);
    // Still under the lock and after the deletion, so the undo records are renumbered together
    // with the tracks.
    document.History().TrackDeleted(index);
    return true;
}

} // namespace TrackMenu
