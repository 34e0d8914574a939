/*
 * Carries messages from other threads to a QObject through Qt's event queue. An ordinary message
 * becomes one event, while played reports are gathered as bits that a single batch event
 * announces. The receiver then calls TakePlayed, which empties the bits and lets the next report
 * post again.
 */
#include "app/QtMessageTarget.h"
#include "app/EventHandover.h"

#include <QCoreApplication>

QEvent::Type WindowMessageEvent::EventType()
{
    static const QEvent::Type type = static_cast<QEvent::Type>(QEvent::registerEventType());
    return type;
}

QEvent::Type PlayedBatchEvent::EventType()
{
    static const QEvent::Type type = static_cast<QEvent::Type>(QEvent::registerEventType());
    return type;
}

namespace {
void PostWindowMessage(QObject* receiver, uint32_t message, uintptr_t wParam, intptr_t lParam)
{
    auto* event = new WindowMessageEvent(message, wParam, lParam);
    // Must precede postEvent, after which Qt owns the event and may already have deleted it.
    ReleaseToEventQueue(event);
    QCoreApplication::postEvent(receiver, event);
}
} // namespace

void SingleMessageTarget::Post(uint32_t message, uintptr_t wParam, intptr_t lParam)
{
    PostWindowMessage(receiver, message, wParam, lParam);
}

void QtMessageTarget::Post(uint32_t message, uintptr_t wParam, intptr_t lParam)
{
    const intptr_t track = static_cast<intptr_t>(wParam);
    // Track 5 sets bit 5, value 32, however often it reports. The range check keeps the shift
    // below 64; other values travel as ordinary messages.
    if (message == UM_PLAYED && lParam == 0 && track >= -1 && track < 64) {
        if (track < 0)
            playedNone.store(true, std::memory_order_release);
        else
            playedTracks.fetch_or(uint64_t {1} << track, std::memory_order_acq_rel);
        // Only the caller that turns the flag from false to true posts.
        if (!batchPosted.exchange(true, std::memory_order_acq_rel)) {
            auto* batch = new PlayedBatchEvent(*this);
            ReleaseToEventQueue(batch);
            QCoreApplication::postEvent(receiver, batch);
        }
        return;
    }
    PostWindowMessage(receiver, message, wParam, lParam);
}

void QtMessageTarget::TakePlayed(const std::function<void(intptr_t track)>& played)
{
    // Cleared before the bits are taken: a report that arrives while they are
    // handled posts a new batch instead of being lost.
    batchPosted.store(false, std::memory_order_release);
    const bool none = playedNone.exchange(false, std::memory_order_acq_rel);
    const uint64_t tracks = playedTracks.exchange(0, std::memory_order_acq_rel);
    if (none)
        played(-1);
    for (int t = 0; t < 64; ++t)
        if (tracks & (uint64_t {1} << t))
            played(t);
}
