#pragma once
#include "midi/Player.h"

// The engine with its working fields opened up, for the engine's own tests:
// they set up states (a tempo, a position, a track's next event) and check
// fields no public call reports. Everything else sees them only through
// Player::ReadView and the engine's calls.
class PlayerWhiteBox : public Player {
public:
    using Player::key, Player::keyCount, Player::lastWallTime, Player::tickTime, Player::wallTime;
    using Player::metronome, Player::prepared, Player::recording, Player::recordTrack, Player::endNotify;
    using Player::output, Player::app, Player::trackStates, Player::tempo, Player::position, Player::now;
    using Player::Player;
    using Player::playing, Player::tempoScale, Player::speed, Player::looping, Player::loopStart, Player::loopEnd;
    using Player::playToActive, Player::playToEnd, Player::pendingStart, Player::hasPendingStart, Player::inCallback;
    using Player::timerRunning, Player::timerId, Player::currentEntry, Player::warmup, Player::quiet;
    using Player::timingLock, Player::passLock, Player::tracks, Player::header, Player::song, Player::trackCount;
    using Player::usPerTick, Player::timerPeriod, Player::ticksPerMeasure, Player::ticksPerBeat;

    // The same for an engine someone else made (the application's).
    static std::array<TrackState, TrackSlots>& TrackStates(Player& player) { return player.trackStates; }
    static int32_t& Tempo(Player& player) { return player.tempo; }
    // Publish what the test set up, as the engine does after each timer call.
    static void Publish(Player& player) { player.PublishView(); }
    void Publish() { PublishView(); }
};

// The engine's newest published picture, by value.
inline PlayerView ViewOf(const Player& player)
{
    PlayerView view;
    player.ReadView(view);
    return view;
}
