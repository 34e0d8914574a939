/*
 * Generates events from the System Exclusive library plug-in and checks the bytes they would send,
 * along with the name, value and value text stored in their blocks. One PluginManager is shared by
 * the whole suite. Generate runs a group by its name and returns the event, Sent expands that
 * event's message template into final bytes, and StepValue and SetString then change the event in
 * place, so a later Sent shows the effect of the edit.
 */
#include "config/DataTemplate.h"
#include "config/PluginBlockView.h"
#include "config/PluginManager.h"
#include "model/EventList.h"
#include <filesystem>
#include <gtest/gtest.h>

namespace {
// The shipped library plug-in, loaded from where the build installs it.
class SysExLibrary : public ::testing::Test {
protected:
    // Loading happens once for the suite. Library() returns a reference into this manager, so it
    // must stay in place until the last test has finished.
    static void SetUpTestSuite() { manager = std::make_unique<PluginManager>(VARDEL_BIN_DIR); }
    static void TearDownTestSuite() { manager.reset(); }
    const Plugin& Library()
    {
        for (const auto& p : manager->Plugins())
            if (p->Name() == "System Exclusive Library")
                return *p;
        // Throwing avoids returning a reference to nothing; googletest reports the exception as a
        // failure of the running test.
        throw std::runtime_error("SysExLibrary.VPG is not installed next to the executables");
    }
    Event Generate(const std::string& group)
    {
        const Plugin& plugin = Library();
        for (const auto& g : plugin.Groups())
            if (g.name == group) {
                EventList list;
                EXPECT_TRUE(manager->GeneratePluginEvents(&plugin, g.id, nullptr, list));
                EXPECT_EQ(list.Get(0)->kind, EVENT_PLUGIN);
                // Returned by value, because the list that holds the event is destroyed here.
                return *list.Get(0);
            }
        ADD_FAILURE() << group;
        return Event();
    }
    // The event's gate and value are passed into the expansion, so the result reflects the event's
    // present state and not just the stored template.
    static std::vector<uint8_t> Sent(const Event& event)
    {
        auto message = PluginBlockView::Message(event.Data());
        uint8_t out[200];
        size_t n = ExpandTemplate(message.data(), message.size(), out, sizeof out, 0, event.gate, event.value);
        return std::vector<uint8_t>(out, out + n);
    }
    static std::unique_ptr<PluginManager> manager;
};
std::unique_ptr<PluginManager> SysExLibrary::manager;
} // namespace

TEST_F(SysExLibrary, GeneratesTheStandardMessages)
{
    using Bytes = std::vector<uint8_t>;
    struct Case {
        const char* group;
        // In the two GS groups with a type, and in GS Reset, the byte before F7 is a checksum. For
        // GS Reset 40 + 00 + 7F + 00 is BF hex, 191; 191 mod 128 is 63, and 128 - 63 gives 65, or
        // 41 hex.
        Bytes sent;
        const char* valueText;
    } cases[] = {
        {"GM System On", {0xF0, 0x7E, 0x7F, 0x09, 0x01, 0xF7}, ""},
        {"GS Reset", {0xF0, 0x41, 0x10, 0x42, 0x12, 0x40, 0x00, 0x7F, 0x00, 0x41, 0xF7}, ""},
        {"XG System On", {0xF0, 0x43, 0x10, 0x4C, 0x00, 0x00, 0x7E, 0x00, 0xF7}, ""},
        {"Master Volume", {0xF0, 0x7F, 0x7F, 0x04, 0x01, 0x00, 0x7F, 0xF7}, "127"},
        {"GS Reverb Type", {0xF0, 0x41, 0x10, 0x42, 0x12, 0x40, 0x01, 0x30, 0x04, 0x0B, 0xF7}, "Hall 2"},
        {"GS Chorus Type", {0xF0, 0x41, 0x10, 0x42, 0x12, 0x40, 0x01, 0x38, 0x02, 0x05, 0xF7}, "Chorus 3"},
    };
    for (const auto& c : cases) {
        Event event = Generate(c.group);
        EXPECT_EQ(Sent(event), c.sent) << c.group;
        EXPECT_EQ(PluginBlockView::Name(event.Data()), c.group);
        EXPECT_EQ(PluginBlockView::ValueText(event.Data()), c.valueText);
        // Comparing addresses shows that the ids written into the block lead back to the very
        // plug-in that made it.
        EXPECT_EQ(
            manager->FindPlugin(PluginBlockView::Id1(event.Data()), PluginBlockView::Id2(event.Data())), &Library());
    }
}

TEST_F(SysExLibrary, ValueStepsAndTypedTextRewriteTheMessage)
{
    Event volume = Generate("Master Volume");
    // The step is relative: the generated volume is 127, and 127 - 27 gives 100.
    EXPECT_TRUE(manager->StepValue(volume, -27));
    EXPECT_EQ(PluginBlockView::Value(volume.Data()), 100u);
    EXPECT_EQ(PluginBlockView::ValueText(volume.Data()), "100");
    EXPECT_EQ(Sent(volume)[6], 100);
    EXPECT_TRUE(manager->StepValue(volume, 500));
    EXPECT_EQ(PluginBlockView::Value(volume.Data()), 127u) << "clamped to the message's range";
    EXPECT_TRUE(manager->StepValue(volume, -1000));
    EXPECT_EQ(PluginBlockView::Value(volume.Data()), 0u);

    Event reverb = Generate("GS Reverb Type");
    // Typed in lower case yet stored as "Plate", so matching ignores case and the text shown is
    // the plug-in's own spelling.
    EXPECT_TRUE(manager->SetString(reverb, "plate"));
    EXPECT_EQ(PluginBlockView::ValueText(reverb.Data()), "Plate");
    auto sent = Sent(reverb);
    EXPECT_EQ(sent[8], 5);
    // Plate is value 5: 40 + 01 + 30 + 05 hex is 118, the checksum becomes 10, and the sum of 128
    // leaves no remainder.
    EXPECT_EQ((sent[5] + sent[6] + sent[7] + sent[8] + sent[9]) % 128, 0) << "checksum follows the value";
    // A copy is needed because SetString works on the event itself; an unknown text must leave
    // every byte as it was.
    auto before = std::vector<uint8_t>(reverb.Data().begin(), reverb.Data().end());
    manager->SetString(reverb, "no such type");
    EXPECT_EQ(std::vector<uint8_t>(reverb.Data().begin(), reverb.Data().end()), before);
}
