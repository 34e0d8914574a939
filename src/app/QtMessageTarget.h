#pragma once
#include <QEvent>
#include <QObject>
#include <atomic>
#include <cstdint>
#include <functional>

#include "base/MessageTarget.h"

// A window message posted from the timer or input thread, delivered on the
// user interface thread as a Qt event.
class WindowMessageEvent : public QEvent {
public:
    static QEvent::Type EventType();
    WindowMessageEvent(uint32_t message, uintptr_t wParam, intptr_t lParam)
        : QEvent(EventType()), message(message), wParam(wParam), lParam(lParam)
    {}
    const uint32_t message;
    const uintptr_t wParam;
    const intptr_t lParam;
};

// Posts every message as its own WindowMessageEvent to a QObject of the user
// interface thread, nothing gathered: for receivers that must see each message
// apart (the end of a take, the notes of step input). Post never blocks and is
// safe from any thread; the receiver must outlive every thread that may post.
class SingleMessageTarget : public MessageTarget {
public:
    explicit SingleMessageTarget(QObject* receiver) : receiver(receiver) {}
    void Post(uint32_t message, uintptr_t wParam, intptr_t lParam) override;

private:
    QObject* receiver;
};

class QtMessageTarget;

// "Tracks have played": the engine's UM_PLAYED messages gathered since the last
// delivery; the receiver asks the target which tracks they were.
class PlayedBatchEvent : public QEvent {
public:
    static QEvent::Type EventType();
    explicit PlayedBatchEvent(QtMessageTarget& target) : QEvent(EventType()), target(target) {}
    QtMessageTarget& target;
};

// Posts window messages to a QObject of the user interface thread. Post never
// blocks and is safe from any thread (QCoreApplication::postEvent); the receiver
// must outlive every thread that may still post.
//
// The engine reports every played event as UM_PLAYED (track, 0), thousands a
// second. Those only say "this track has news", so they are gathered into a bit
// set and one PlayedBatchEvent stands for all of them until it is delivered:
// the timer thread posts (and allocates) at most once per delivery instead of
// once per event, and the event queue cannot flood.
class QtMessageTarget : public MessageTarget {
public:
    explicit QtMessageTarget(QObject* receiver) : receiver(receiver) {}
    void Post(uint32_t message, uintptr_t wParam, intptr_t lParam) override;

    // On the user interface thread: calls played(track) once for each track
    // (-1 first, then 0-63) that reported since the last call.
    void TakePlayed(const std::function<void(intptr_t track)>& played);

private:
    QObject* receiver;
    std::atomic<uint64_t> playedTracks {0}; // bit t: track t played
    std::atomic<bool> playedNone {false};   // UM_PLAYED (-1): a reset without a track
    std::atomic<bool> batchPosted {false};
};
