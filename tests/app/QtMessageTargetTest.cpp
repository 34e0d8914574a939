#include "app/QtMessageTarget.h"
#include <QCoreApplication>
#include <QObject>
#include <gtest/gtest.h>
#include <map>
#include <thread>

namespace {
// Counts what arrives: batches of played tracks and ordinary window messages.
class Receiver : public QObject {
public:
    QtMessageTarget* target = nullptr;
    int batches = 0;
    std::map<intptr_t, int> played;
    std::vector<uint32_t> messages;
    bool event(QEvent* e) override
    {
        if (e->type() == PlayedBatchEvent::EventType()) {
            ++batches;
            static_cast<PlayedBatchEvent*>(e)->target.TakePlayed([this](intptr_t t) { ++played[t]; });
            return true;
        }
        if (e->type() == WindowMessageEvent::EventType()) {
            messages.push_back(static_cast<WindowMessageEvent*>(e)->message);
            return true;
        }
        return QObject::event(e);
    }
};
} // namespace

TEST(QtMessageTarget, PlayedReportsAreGatheredIntoOneEventPerDelivery)
{
    Receiver receiver;
    QtMessageTarget target(&receiver);
    receiver.target = &target;
    // The timer thread reports every played event; the user interface hears once per track.
    std::thread engine([&] {
        for (int i = 0; i < 5000; ++i)
            target.Post(UM_PLAYED, static_cast<uintptr_t>(1 + i % 3), 0);
        target.Post(UM_PLAYED, static_cast<uintptr_t>(-1), 0);
        target.Post(UM_MIDI_INPUT, 0, 0x90);
    });
    engine.join();
    QCoreApplication::processEvents();
    EXPECT_EQ(receiver.batches, 1);
    EXPECT_EQ(receiver.played, (std::map<intptr_t, int> {{-1, 1}, {1, 1}, {2, 1}, {3, 1}}));
    EXPECT_EQ(receiver.messages, std::vector<uint32_t> {UM_MIDI_INPUT}) << "other messages are posted as they come";

    // After a delivery the next report posts a new batch.
    target.Post(UM_PLAYED, 5, 0);
    QCoreApplication::processEvents();
    EXPECT_EQ(receiver.batches, 2);
    EXPECT_EQ(receiver.played[5], 1);
}
