#pragma once
#include <cstdint>
#include <functional>

class Player;

// How play progress and song changes travel between the engine and the views.
// The application calls these from its user-interface thread: on UM_PLAYED
// from the engine, on each expiry of its 50 ms timer, when it becomes idle, and
// after every change notification. `broadcast` is the application-wide
// Broadcast (code, a, b).
namespace TransportProgress {
using Broadcast = std::function<void(int code, int a, int b)>;

constexpr int Played = 256;       // a track played (track, index of its last event played)
constexpr int PlayPosition = 512; // the play position (measure, tick)
constexpr int FollowPlay = 1280;  // the play position moved during playback (measure, tick)
constexpr int TrackHeader = 2;    // code of a track-properties change
constexpr uint32_t ProgressPeriodMs = 50;

// The index of the last event played on a track: next - 1, or 0 when next is 0.
int LastPlayedIndex(const Player& player, int track);

// UM_PLAYED (track, 0) addressed to the main window: 256 with (track, last
// event played); a negative track is broadcast as (-1, 0).
void OnPlayed(const Player& player, intptr_t track, const Broadcast& broadcast);
// The 50 ms timer: while playing, 512 with the play position.
void OnProgressTimer(const Player& player, const Broadcast& broadcast);
// The application's own reaction to 512: 1280 with the same position while the timer runs.
void OnPlayPosition(const Player& player, int measure, int tick, const Broadcast& broadcast);
// Idle while the timer is not running: 256 for every changed track (clearing
// its flag), then 512 with the position, so the last state after a stop
// reaches the views.
void OnIdle(Player& player, const Broadcast& broadcast);
// After a change notification: a code with a nonzero low byte changed song data
// and the engine re-locates at the same tick; a track-properties change (2)
// also stops playback and rewinds.
void OnSongChanged(Player& player, int code);

// The application's transport commands (5000 and 5003 toggle, 5007 rewind,
// 5010-5012 to the current / previous / next measure, 5020 from the top, 5021
// resume, 5022 pause). currentMeasure is the measure of the song cursor.
// Returns false for a command that is not one of them.
bool RunCommand(Player& player, int command, int currentMeasure);
// Shift+F11: rewind and reset everything to 0:0.
void RewindAndReset(Player& player);
// F12 down / up: four times fast forward while held.
void FastForward(Player& player, bool held);
} // namespace TransportProgress
