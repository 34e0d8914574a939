/*
 * Checks the main window's caption against a table of document states.
 */
#include <gtest/gtest.h>

#include "app/WindowTitle.h"

TEST(WindowTitle, FollowsTheFlagsAndTheFileName)
{
    struct Case {
        bool untitled;
        const char* path;
        const char* title;
        bool modified;
        const char* caption;
    };
    // An untitled document shows the new-file text even when it has a path, as with /tmp/song.mid.
    // Otherwise the part after the last slash or backslash is shown, and an empty title leaves
    // empty brackets.
    const Case cases[] = {
        {false, "/home/user/songs/a.VDL", "Song", true, "a.VDL [Song] - Vardel <変更> "},
        {false, "/home/user/songs/a.VDL", "Song", false, "a.VDL [Song] - Vardel "},
        {true, "", "Untitled", false, "新規ファイル [Untitled] - Vardel <新規> "},
        {true, "/tmp/song.mid", "曲", true, "新規ファイル [曲] - Vardel <新規> <変更> "},
        {false, "a.VDL", "", false, "a.VDL [] - Vardel "},
        {false, "C:\\music\\b.VDL", "x", false, "b.VDL [x] - Vardel "},
    };
    for (const Case& c : cases)
        EXPECT_EQ(BuildWindowTitle(c.untitled, c.path, c.title, c.modified), c.caption) << c.path;
}
