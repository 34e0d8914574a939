/*
 * Checks in which order a broadcast reaches its listeners, and that the order holds while they
 * detach or broadcast again from inside Notify. The application handler and each listener append a
 * line to one shared journal, so a whole walk can be compared as a list of strings. The registry
 * is a single object shared by the tests, so the fixture installs the handler before each test and
 * removes it afterwards.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "app/DataManDispatcher.h"

namespace {
std::vector<std::string> journal;

struct Listener : DataManDispatcher {
    explicit Listener(std::string name) : name(std::move(name)) {}
    // Writes its line before calling the hook, so whatever the hook broadcasts appears after it in
    // the journal.
    void Notify(int code, int a, int b) override
    {
        journal.push_back(name + ":" + std::to_string(code) + "," + std::to_string(a) + "," + std::to_string(b));
        if (onNotify)
            onNotify(code);
    }
    std::string name;
    std::function<void(int)> onNotify;
};

class NotificationTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        journal.clear();
        DispatcherRegistry::Instance().SetApplicationHandler([](int code, int a, int b) {
            journal.push_back("app:" + std::to_string(code) + "," + std::to_string(a) + "," + std::to_string(b));
        });
    }
    void TearDown() override { DispatcherRegistry::Instance().SetApplicationHandler(nullptr); }
};
} // namespace

TEST_F(NotificationTest, ApplicationFirstThenListenersInRegistrationOrder)
{
    Listener first("first"), second("second"), third("third");
    second.Attach();
    first.Attach();
    third.Attach();
    first.Attach(); // already attached: stays where it is
    Broadcast(4, 7, -1);
    EXPECT_EQ(journal, (std::vector<std::string> {"app:4,7,-1", "second:4,7,-1", "first:4,7,-1", "third:4,7,-1"}));
}

TEST_F(NotificationTest, DetachedAndDestroyedListenersHearNothing)
{
    Listener kept("kept");
    kept.Attach();
    {
        Listener gone("gone");
        gone.Attach();
        Listener left("left");
        left.Attach();
        left.Detach();
        EXPECT_FALSE(left.IsAttached());
    }
    Broadcast(1, 0, 0);
    EXPECT_EQ(journal, (std::vector<std::string> {"app:1,0,0", "kept:1,0,0"}));
    // One entry is left: the detached listener and the destroyed one have both gone from the
    // registry.
    EXPECT_EQ(DispatcherRegistry::Instance().Count(), 1);
}

TEST_F(NotificationTest, WalkSurvivesDetachDuringNotify)
{
    struct Case {
        const char* name;
        int detachWho; // which listener B detaches: 1 = itself, 2 = its successor C, 0 = its predecessor A
        std::vector<std::string> heard;
    };
    const Case cases[] = {
        {"self", 1, {"app:2,0,0", "A:2,0,0", "B:2,0,0", "C:2,0,0", "D:2,0,0"}},
        {"successor", 2, {"app:2,0,0", "A:2,0,0", "B:2,0,0", "D:2,0,0"}},
        {"predecessor", 0, {"app:2,0,0", "A:2,0,0", "B:2,0,0", "C:2,0,0", "D:2,0,0"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        journal.clear();
        Listener a("A"), b("B"), cc("C"), d("D");
        // Indexed by detachWho. D is never detached and shows that the walk runs to its end.
        Listener* all[] = {&a, &b, &cc};
        for (Listener* l : {&a, &b, &cc, &d})
            l->Attach();
        // In the "predecessor" case A has already been told, so its line stays, and removing it
        // must not make the walk skip C.
        b.onNotify = [&](int) { all[c.detachWho]->Detach(); };
        Broadcast(2, 0, 0);
        EXPECT_EQ(journal, c.heard);
        // The remaining listeners keep their order on the next broadcast.
        journal.clear();
        b.onNotify = nullptr;
        Broadcast(3, 0, 0);
        std::vector<std::string> expected {"app:3,0,0"};
        // Built from who is still attached: after the "self" case that is A, C and D.
        for (Listener* l : {&a, &b, &cc, &d}) {
            if (l->IsAttached())
                expected.push_back(l->name + ":3,0,0");
        }
        EXPECT_EQ(journal, expected);
    }
}

TEST_F(NotificationTest, NestedBroadcastReachesEveryoneBeforeTheOuterOneContinues)
{
    Listener a("A"), b("B");
    a.Attach();
    b.Attach();
    a.onNotify = [](int code) {
        // The nested broadcast comes back to A as well; without this test it would broadcast again
        // without end.
        if (code == 1)
            Broadcast(768, -1, 0);
    };
    Broadcast(1, 0, 0);
    EXPECT_EQ(journal,
        (std::vector<std::string> {"app:1,0,0", "A:1,0,0", "app:768,-1,0", "A:768,-1,0", "B:768,-1,0", "B:1,0,0"}));
}

TEST(NotificationCodes, LowByteMarksContentChanges)
{
    // 255 is 0xFF and fills the low byte, while 256 is 0x100 and leaves it zero, so the two lists
    // meet exactly at that border.
    for (int code : {1, 2, 3, 4, 255})
        EXPECT_TRUE(Notification::IsContentChange(code)) << code;
    for (int code : {256, 512, 768, 1024, 1280, 1536})
        EXPECT_FALSE(Notification::IsContentChange(code)) << code;
}
