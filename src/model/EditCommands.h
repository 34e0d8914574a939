#pragma once
#include <cstdint>

class EditState;
class UndoHistory;
class EventList;
struct EditDisplayFilter;
struct LumpChangeControlTable;
struct LumpChangeRequest;

// Command numbers of the edit commands.
namespace EditCommandId {
inline constexpr int32_t Undo = 24321;       // "元に戻す(&U)"
inline constexpr int32_t Cut = 24322;        // "切り取り(&T)"
inline constexpr int32_t Copy = 24323;       // "コピー(&C)"
inline constexpr int32_t Paste = 24324;      // "貼り付け(&P)"
inline constexpr int32_t Delete = 24325;     // "削除(Delete)(&D)"
inline constexpr int32_t DeleteShift = 4001; // "削除(Erase)(&E)"
inline constexpr int32_t InsertPaste = 4003; // "挿入貼り付け(&I)"
inline constexpr int32_t Quantize = 4005;    // "クォンタイズ(&Q)"
inline constexpr int32_t InsertBlank = 4008; // "空白挿入(&I)"
inline constexpr int32_t LumpChange = 4100;  // "一括変更(&L)"
inline constexpr int32_t Transpose = 4106;   // "トランスポーズ(&R)"
inline constexpr int32_t OctaveUp = 4107;    // "1 Octove増"
inline constexpr int32_t OctaveDown = 4108;  // "1 Octove減"
inline constexpr int32_t SelectAll = 4200;   // "すべて選択(&A)"
} // namespace EditCommandId

// The view a command comes from: its track, and whether it is the all-track
// list (whose edits are recorded as whole-song snapshots).
struct EditTarget {
    int32_t track = -1;
    bool listMode = false;
};

// The edit commands of menus, tool buttons and context menus as functions of
// the application's edit state and undo history. Each "do it" checks its
// enabling rule first and returns whether it ran; every command that changes
// the song makes exactly one undo record and tells the views what changed.
class EditCommands {
public:
    EditCommands(EditState& state, UndoHistory& history);

    bool IsEnabled(int32_t command, const EditTarget& target) const;

    bool Copy(const EditTarget& target);
    bool Cut(const EditTarget& target);
    bool Paste(const EditTarget& target);
    bool InsertPaste(const EditTarget& target);
    // With no selection for this track, the event at cursorEventIndex (the
    // event list's cursor row; -1 for none or a separator row) is deleted.
    bool Delete(const EditTarget& target, int32_t cursorEventIndex = -1);
    bool DeleteWithShift(const EditTarget& target);
    bool InsertBlank(const EditTarget& target);
    bool Transpose(const EditTarget& target, int32_t semitones);
    bool OctaveUp(const EditTarget& target);
    bool OctaveDown(const EditTarget& target);
    bool Quantize(const EditTarget& target, int32_t grid, int32_t strength, bool adjustGate);
    bool LumpChange(const EditTarget& target, const LumpChangeRequest& request, const LumpChangeControlTable* controls);
    // Select every event of the track but the EVENT_END, less those the filter hides; broadcasts 768.
    bool SelectAll(const EditTarget& target, const EditDisplayFilter* filter);
    bool Undo();
    // The commands that need no dialog, by number (cursorEventIndex as for
    // Delete). Returns false for a disabled command or one that needs parameters.
    bool Run(int32_t command, const EditTarget& target, int32_t cursorEventIndex = -1);

private:
    // What one undo record covers.
    enum class Scope { Track, Song };
    Scope ScopeOf(const EditTarget& target, bool allTracks) const;
    void Prepare(Scope scope, int32_t track);
    void Commit(Scope scope, int32_t track);
    void CopySelection();
    void DeleteSelection();
    bool OctaveShift(const EditTarget& target, int32_t lowest, int32_t highest, int32_t shift);
    bool ValidTrack(int32_t track) const;

    EditState& state;
    UndoHistory& history;
};
