/*
 * Checks how PluginManager loads plug-ins from a folder and exchanges data with them, and how
 * PluginBlockView reads a plug-in's data block. The fixture gives each test its own folder; a test
 * first copies plug-ins into it and then builds the manager, whose constructor does the loading.
 * Groups of a loaded plug-in are run to fill an EventList, and hand-made blocks go through the
 * edit call, which finds the plug-in by the ids at the start of the block. The last test needs no
 * folder and reads blocks too short for their contents.
 */
#include "base/VardelError.h"
#include "config/PluginBlockView.h"
#include "config/PluginManager.h"
#include "model/EventList.h"
#include <filesystem>
#include <gtest/gtest.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {
// A private plug-in folder holding copies of the chosen test plug-ins.
class PluginFolder : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Process id and test name together keep test processes that run side by side out of each
        // other's folders.
        dir = fs::path(::testing::TempDir())
            / ("plugins-" + std::to_string(::getpid()) + "-"
                + ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir);
        fs::create_directories(dir);
        // The mode is set explicitly because the umask could leave the new folder writable for
        // others, and the manager loads nothing from such a folder.
        fs::permissions(dir,
            fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec | fs::perms::others_read
                | fs::perms::others_exec);
    }
    void TearDown() override { fs::remove_all(dir); }
    // An empty second name keeps the file's own name. copy_file throws if the target exists, so a
    // name can be installed once per test.
    void Install(const std::string& file, const std::string& as = "")
    {
        fs::copy_file(fs::path(VARDEL_TEST_PLUGIN_DIR) / file, dir / (as.empty() ? file : as));
    }
    // The reference points into the manager's own list, so the manager must outlive it.
    const Plugin& Only(const PluginManager& manager)
    {
        EXPECT_EQ(manager.Plugins().size(), 1u);
        return *manager.Plugins().front();
    }
    fs::path dir;
};

// Looks the id up by name because ids are not list positions: in plug-in A the group at index 2
// has id 3. The -1 returned after a recorded failure is an id that GeneratePluginEvents turns
// down.
int32_t GroupId(const Plugin& plugin, const std::string& name)
{
    for (const auto& g : plugin.Groups())
        if (g.name == name)
            return g.id;
    ADD_FAILURE() << "no group " << name;
    return -1;
}

Event PluginEvent(std::vector<uint8_t> block)
{
    Event event(EVENT_PLUGIN, 0, 0, 0, 0);
    event.SetData(block);
    return event;
}
} // namespace

TEST_F(PluginFolder, ListsNewestFirstAndReadsIdentity)
{
    Install("TestPluginA.VPG");
    Install("TestPluginB.VPG");
    Install("NotALibrary.txt");
    PluginManager manager(dir.string());
    // Three files were installed, but the text file is neither loaded nor an error, since its name
    // does not end in .VPG.
    ASSERT_EQ(manager.Plugins().size(), 2u);
    EXPECT_EQ(manager.Plugins()[0]->Name(), "Test plug-in B");
    EXPECT_EQ(manager.Plugins()[1]->Name(), "Test plug-in A");
    const Plugin& a = *manager.Plugins()[1];
    EXPECT_EQ(a.Id1(), 100);
    EXPECT_EQ(a.Id2(), 1);
    EXPECT_EQ(a.Copyright(), "") << "no vpGetCopyright: empty";
    ASSERT_EQ(a.Groups().size(), 5u);
    EXPECT_EQ(a.Groups()[2].name, "past the end");
    EXPECT_EQ(a.Groups()[2].id, 3);
    // Both ids have to match: B answers to 100 and 2, while 100 and 3 finds nothing although the
    // first id exists.
    EXPECT_EQ(manager.FindPlugin(100, 2), manager.Plugins()[0].get());
    EXPECT_EQ(manager.FindPlugin(100, 3), nullptr);
}

TEST_F(PluginFolder, RefusesWhatOthersCanWriteAndStopsOnABrokenLibrary)
{
    Install("TestPluginA.VPG");
    Install("TestPluginB.VPG");
    fs::permissions(dir / "TestPluginB.VPG", fs::perms::others_write, fs::perm_options::add);
    fs::create_symlink(dir / "TestPluginA.VPG", dir / "Link.VPG");
    PluginManager manager(dir.string());
    ASSERT_EQ(manager.Plugins().size(), 1u);
    EXPECT_EQ(manager.Plugins()[0]->Name(), "Test plug-in A");
    // The two refused entries are B, now writable for others, and the symbolic link, even though
    // its target A is itself accepted.
    EXPECT_EQ(manager.Refused().size(), 2u);

    fs::permissions(dir, fs::perms::others_write, fs::perm_options::add);
    PluginManager open(dir.string());
    EXPECT_TRUE(open.Plugins().empty()) << "a folder anyone can write to is not trusted";
    // With the folder still writable for others the next manager would load nothing, and
    // Broken.VPG could not cause the expected exception.
    fs::permissions(dir, fs::perms::others_write, fs::perm_options::remove);

    Install("NotALibrary.txt", "Broken.VPG");
    try {
        PluginManager broken(dir.string());
        FAIL() << "a *.VPG that is not a library must stop loading";
    } catch (const VardelError& e) {
        EXPECT_NE(std::string(e.what()).find("Broken.VPG"), std::string::npos) << e.what();
    }
}

TEST_F(PluginFolder, GenerationCopiesOnlyCheckedRecords)
{
    Install("TestPluginA.VPG");
    PluginManager manager(dir.string());
    const Plugin& plugin = Only(manager);

    struct Case {
        const char* group;
        bool ok;
        // Expected sizes of the plug-in blocks, in list order.
        std::vector<size_t> lengths;
    } cases[] = {
        {"two blocks", true, {70, 40}},
        {"empty", true, {}},
        {"past the end", false, {30}}, // the good block made before the bad record stays
        {"unterminated", true, {20}},
    };
    for (const auto& c : cases) {
        EventList list;
        EXPECT_EQ(manager.GeneratePluginEvents(&plugin, GroupId(plugin, c.group), nullptr, list), c.ok) << c.group;
        std::vector<size_t> lengths;
        for (int32_t i = 0; i < list.Count(); ++i) {
            const Event* e = list.Get(i);
            // Events of other kinds in the list are passed over, so the case table describes
            // plug-in blocks alone.
            if (e->kind != EVENT_PLUGIN)
                continue;
            EXPECT_EQ(e->time, 0u);
            lengths.push_back(e->Data().size());
        }
        EXPECT_EQ(lengths, c.lengths) << c.group;
    }

    EventList untouched;
    untouched.Append(Event(EVENT_TEXT, 0, 5, 0, 0));
    EXPECT_FALSE(manager.GeneratePluginEvents(&plugin, GroupId(plugin, "fails"), nullptr, untouched));
    EXPECT_EQ(untouched.Get(0)->kind, EVENT_TEXT) << "a failed generator leaves the list untouched";
    EXPECT_FALSE(manager.GeneratePluginEvents(nullptr, 1, nullptr, untouched));
    EXPECT_FALSE(manager.GeneratePluginEvents(&plugin, -1, nullptr, untouched)) << "no group chosen";
}

TEST_F(PluginFolder, EditResultsOutsideTheBufferMeanNoChange)
{
    Install("TestPluginA.VPG");
    PluginManager manager(dir.string());
    // Bytes 0 to 3 hold the two ids, low byte first: 100, 0 gives 100 and 1, 0 gives 1, which is
    // plug-in A. Byte 8 tells the test plug-in which edit result to produce; the rest is filler.
    auto block = [](uint8_t marker, size_t size = 70) {
        std::vector<uint8_t> b(size, 'x');
        b[0] = 100;
        b[1] = 0;
        b[2] = 1;
        b[3] = 0;
        b[8] = marker;
        return b;
    };
    struct Case {
        uint8_t marker;
        size_t size;
        // 0 means the event was changed, 1 that it was left as it was; -1, checked further down,
        // means no plug-in was found for the block.
        int result;
        size_t lengthAfter;
    } cases[] = {
        {40, 70, 0, 40},                       // edited to 40 bytes: exactly those 40 are kept
        {0, 70, 1, 70},                        // the plug-in declined
        {30, 70, 1, 70},                       // 300 does not fit the 256-byte buffer
        {static_cast<uint8_t>(-5), 70, 1, 70}, // negative
        {40, 300, 1, 300},                     // a block larger than the edit buffer is refused, not cut
    };
    for (const auto& c : cases) {
        Event event = PluginEvent(block(c.marker, c.size));
        EXPECT_EQ(manager.EditPluginEvent(nullptr, event), c.result) << int(c.marker);
        EXPECT_EQ(event.Data().size(), c.lengthAfter) << int(c.marker);
    }
    Event edited = PluginEvent(block(40));
    manager.EditPluginEvent(nullptr, edited);
    // This byte was the filler 'x' before the call, so the new value shows that content is copied
    // back as well as the length.
    EXPECT_EQ(edited.Data()[9], 0xEE);

    auto foreign = block(40);
    foreign[2] = 9; // names a plug-in that is not installed
    Event orphan = PluginEvent(foreign);
    EXPECT_EQ(manager.EditPluginEvent(nullptr, orphan), -1);
    EXPECT_EQ(orphan.Data().size(), 70u);
    // Two bytes hold the first id but not the second, so no plug-in can be looked up.
    Event tiny = PluginEvent({100, 0});
    EXPECT_EQ(manager.EditPluginEvent(nullptr, tiny), -1);
}

TEST(PluginBlockView, ReadsStayInsideTheBlock)
{
    // From offset 16 a 20-byte block has four bytes left, so the name ends with the block. The
    // value text would start beyond the end and reads as empty.
    std::vector<uint8_t> block(20, 'n'); // name at 16 without a NUL
    EXPECT_EQ(PluginBlockView::Name(block), "nnnn");
    EXPECT_EQ(PluginBlockView::ValueText(block), "");
    EXPECT_EQ(PluginBlockView::Value(block), 0x6E6E6E6Eu);
    EXPECT_TRUE(PluginBlockView::Message(block).empty());
    std::vector<uint8_t> withMessage(70, 0);
    // The message ends with the block at byte 70, so the four bytes returned are 66 to 69,
    // whatever length is claimed.
    withMessage[64] = 200; // claims 200 bytes, holds 4
    EXPECT_EQ(PluginBlockView::Message(withMessage).size(), 4u);
    EXPECT_EQ(PluginBlockView::Id1(std::vector<uint8_t> {1}), 0);
}
