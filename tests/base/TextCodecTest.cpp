/*
 * Checks the conversion between UTF-8 and CP932, the cutting of CP932 text to a field's size, and
 * the splitting of paths. Expected results are exact bytes or byte counts, because one CP932
 * character takes one or two bytes.
 */
#include "base/Paths.h"
#include "base/TextCodec.h"
#include <gtest/gtest.h>
#include <utility>

TEST(TextCodec, RoundTripsJapaneseAndAscii)
{
    const std::string utf8 = "読み込みエラー ABC ｱｲｳ";
    std::string sjis = TextCodec::Utf8ToCp932(utf8);
    // 読(2) み(2) 込(2) み(2) エ(2) ラ(2) ー(2) = 14, " ABC " = 5, half-width kana 3.
    EXPECT_EQ(sjis.size(), 22u);
    EXPECT_EQ(static_cast<unsigned char>(sjis[0]), 0x93); // 読 = 93 C7
    EXPECT_EQ(static_cast<unsigned char>(sjis[1]), 0xC7);
    EXPECT_EQ(TextCodec::Cp932ToUtf8(sjis), utf8);
}

TEST(TextCodec, InvalidBytesAreReplacedVisibly)
{
    // EF BF BD is U+FFFD, the replacement character, in UTF-8. The literals are split before B
    // because a hex escape would otherwise take the letter as another digit.
    struct Case {
        std::string bytes;
        std::string expected;
    } cases[] = {
        {"A\x81", "A\xEF\xBF\xBD"}, // lead byte cut off at the end
        {"\xFF"
         "B",
            "\xEF\xBF\xBD"
            "B"},                                     // never a valid byte
        {"\x82\xA0\x82", "\xE3\x81\x82\xEF\xBF\xBD"}, // "あ" then a lone lead byte
    };
    for (const auto& c : cases)
        EXPECT_EQ(TextCodec::Cp932ToUtf8(c.bytes), c.expected);
    EXPECT_EQ(TextCodec::Utf8ToCp932("a\xF0\x9F\x8E\xB5"
                                     "b"),
        "a?b"); // emoji has no CP932 form
}

TEST(TextCodec, CutToFieldNeverSplitsADoubleByteCharacter)
{
    const std::string sjis = TextCodec::Utf8ToCp932("Aあい"); // 41 82A0 82A2
    struct Case {
        size_t max;
        size_t expected;
    } cases[] = {{0, 0}, {1, 1}, {2, 1}, {3, 3}, {4, 3}, {5, 5}, {99, 5}};
    // A limit that falls inside a character drops the whole character: 2 gives 1 byte and 4 gives
    // 3, while 99 keeps all 5.
    for (const auto& c : cases)
        EXPECT_EQ(TextCodec::CutToField(sjis, c.max).size(), c.expected) << c.max;
}

TEST(Paths, ExtensionFolderAndExecutableDir)
{
    // Only a dot in the last path part counts; the one in the folder a.b gives no extension.
    EXPECT_EQ(Paths::UpperExtension("/a.b/song.mid"), "MID");
    EXPECT_EQ(Paths::UpperExtension("/a.b/song"), "");
    EXPECT_EQ(Paths::UpperExtension("x.Vdl"), "VDL");
    EXPECT_EQ(Paths::ExecutableDir(), VARDEL_BIN_DIR);
    const std::pair<const char*, const char*> folders[]
        = {{"/a/b/song.vdl", "/a/b"}, {"/song.vdl", "/"}, {"song.vdl", "."}, {"a/", "a"}, {"", "."}};
    for (const auto& [path, folder] : folders)
        EXPECT_EQ(Paths::FolderOf(path), folder) << path;
}
