#pragma once
#include <QPoint>
#include <cstdint>
#include <memory>

class QMenu;
class ViewDocument;

// The track menu (TRACK_MENU) of the track list's margin and of the track
// manager: open, delete, insert and the track properties. The windows pop up
// a copy, gray what does not apply where they were clicked and run the choice.
namespace TrackMenu {
// Which items are offered; the others are grayed.
struct Offer {
    bool open = true;
    bool remove = true;
    bool insert = true;
    bool properties = true;
};
// A menu with the items in their order (the command number in each action's data).
std::unique_ptr<QMenu> Build(const Offer& offer);
// The command number chosen from a menu that Build made, or 0 for none.
int32_t Choose(QMenu& menu, const QPoint& globalPosition);

// Insert an empty track at index (0 .. trackCount; trackCount appends) and
// renumber the undo records of the tracks that moved. False (and nothing
// changed) at 63 tracks or for an index outside that range. No undo record.
bool InsertTrack(ViewDocument& document, int32_t index);
// Delete the track at index and renumber the undo records (those of the
// deleted track are dropped). False when no such track. No undo record.
bool DeleteTrack(ViewDocument& document, int32_t index);
} // namespace TrackMenu
