/*
 * Turns engine state into numbered broadcasts, and commands and song changes into calls on the
 * player. During playback the timer sends the heard position as PlayPosition, which OnPlayPosition
 * answers with FollowPlay; once the timer has stopped, OnIdle sends the final state instead. Track
 * and position data come from a PlayerView snapshot filled by ReadView.
 */
#include "midi/TransportProgress.h"
#include "midi/Player.h"
#include <algorithm>

namespace TransportProgress {

int LastPlayedIndex(const Player& player, int track)
{
    if (track < 0 || track >= Player::TrackSlots)
        return 0;
    PlayerView view;
    player.ReadView(view);
    return view.tracks[static_cast<size_t>(track)].LastPlayed();
}

void OnPlayed(const Player& player, intptr_t track, const Broadcast& broadcast)
{
    if (track < 0) {
        broadcast(Played, -1, 0);
        return;
    }
    const int index = static_cast<int>(track);
    broadcast(Played, index, LastPlayedIndex(player, index));
}

void OnProgressTimer(const Player& player, const Broadcast& broadcast)
{
    if (!player.Playing())
        return;
    PlayerView view;
    player.ReadView(view);
    // The position heard, not the one the engine is about to send.
    broadcast(PlayPosition, view.heardPosition.measure, view.heardPosition.tick);
}

void OnPlayPosition(const Player& player, int measure, int tick, const Broadcast& broadcast)
{
    // OnIdle sends PlayPosition too, but with the timer stopped it must not become a follow
    // request.
    if (player.TimerRunning())
        broadcast(FollowPlay, measure, tick);
}

void OnIdle(Player& player, const Broadcast& broadcast)
{
    if (player.TimerRunning())
        return;
    PlayerView view;
    player.ReadView(view);
    for (int i = 0; i < Player::TrackSlots; ++i) {
        if (player.TakeChanged(i))
            broadcast(Played, i, view.tracks[static_cast<size_t>(i)].LastPlayed());
    }
    broadcast(PlayPosition, view.position.measure, view.position.tick);
}

void OnSongChanged(Player& player, int code)
{
    // The progress codes 256, 512 and 1280 all have a zero low byte, so they pass through here
    // without a refresh.
    if ((code & 0xFF) == 0)
        return;
    player.Refresh();
    // The whole code is compared: 0x102 would refresh the player but not stop it.
    if (code == TrackHeader) {
        player.Pause();
        player.Restart(true);
    }
}

bool RunCommand(Player& player, int command, int currentMeasure)
{
    switch (command) {
    case 5000:
    case 5003:
        if (player.TimerRunning())
            player.Pause();
        else
            player.Resume();
        return true;
    case 5007:
        player.PlayAtHS(0, 0);
        return true;
    case 5010:
        // PlayAtHS jumps at once during playback; when stopped it only stores the start for the
        // next Resume.
        player.PlayAtHS(currentMeasure, 0);
        return true;
    case 5011:
        player.PlayAtHS(std::max(currentMeasure - 1, 0), 0);
        return true;
    case 5012:
        player.PlayAtHS(currentMeasure + 1, 0);
        return true;
    case 5020:
        player.Pause();
        player.Restart(false);
        // Nothing played since the last reset, so Restart kept the engine as it
        // was; a start position clicked meanwhile must not move "from the top".
        if (player.hasPendingStart && player.prepared) {
            // Resume would otherwise locate to the clicked start instead of playing from the top.
            player.hasPendingStart = false;
            player.position = Position();
            player.PublishView();
        }
        player.Resume();
        return true;
    case 5021:
        player.Resume();
        return true;
    case 5022:
        player.Pause();
        return true;
    default:
        return false;
    }
}

void RewindAndReset(Player& player)
{
    player.PlayAtHS(0, 0);
    player.Restart(true);
}

void FastForward(Player& player, bool held) { player.SetSpeed(held ? 4u : 1u); }
} // namespace TransportProgress
