// Writes seed corpora for the fuzz targets: small inputs made by our own
// writers and by hand for each known fault class (cut headers, lying lengths,
// counts and offsets, include loops, keywords cut by the end of the text).
//   fuzz_make_seeds OUTDIR     writes OUTDIR/<target>/<name>
#include "formats/SMFExport.h"
#include "formats/TImportSMF.h"
#include "formats/VDLFileIO.h"
#include "model/Event.h"
#include "model/EventBase.h"
#include "model/VDLFile.h"
#include "RcpFixture.h"
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using Bytes = std::vector<uint8_t>;

namespace {
// Root folder of the corpora. main sets it before the first seed function runs, because Write
// joins each target folder to it.
fs::path outDir;
int written = 0;

void Write(const std::string& target, const std::string& name, const Bytes& bytes)
{
    // Does nothing when the target's folder already exists, so each seed can ask for it and no
    // setup step is needed. A seed of the same name from an earlier run is truncated and replaced.
    fs::create_directories(outDir / target);
    std::ofstream out(outDir / target / name, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    ++written;
}

void WriteText(const std::string& target, const std::string& name, const std::string& text)
{
    // Copies by the string's length and not up to a NUL, so seeds with zero bytes inside keep them
    // all.
    Write(target, name, Bytes(text.begin(), text.end()));
}

// Lets seeds be written as chains of chunks. The left side is taken by value and serves as the
// buffer that grows, so named parts such as note or record stay unchanged and can be used again.
Bytes operator+(Bytes a, const Bytes& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// Appends the high byte first, as SMF wants: 480 becomes 00 00 01 E0. Song files use the opposite
// order, see Patch32.
void Be32(Bytes& b, uint32_t v)
{
    for (int s = 24; s >= 0; s -= 8)
        b.push_back(static_cast<uint8_t>(v >> s));
}

void Be16(Bytes& b, uint16_t v)
{
    b.push_back(static_cast<uint8_t>(v >> 8));
    b.push_back(static_cast<uint8_t>(v));
}

// The length is written as given while six bytes of fields always follow, so any value but 6 makes
// a header that lies about its size.
Bytes MThd(uint32_t length, uint16_t format, uint16_t tracks, uint16_t division)
{
    Bytes b {'M', 'T', 'h', 'd'};
    Be32(b, length);
    Be16(b, format);
    Be16(b, tracks);
    Be16(b, division);
    return b;
}

// A track chunk; length -1 = the true length.
Bytes MTrk(const Bytes& body, int64_t length = -1)
{
    Bytes b {'M', 'T', 'r', 'k'};
    // The parameter is 64 bits wide so that a negative value can mean "use the true size" while
    // the full range of 32-bit lengths stays available for lies.
    Be32(b, length < 0 ? static_cast<uint32_t>(body.size()) : static_cast<uint32_t>(length));
    return b + body;
}

// Delta time 0 followed by the end-of-track meta. MTrk does not add it, so a caller that leaves it
// out gets a track without an end.
const Bytes EndOfTrack {0x00, 0xFF, 0x2F, 0x00};

// One format 1 track with true lengths and a proper end, so the only fault in such a seed is the
// one in its body or division.
Bytes Smf1(const Bytes& body, uint16_t division = 480) { return MThd(6, 1, 1, division) + MTrk(body + EndOfTrack); }

void SmfSeeds()
{
    const std::string t = "smf_import";
    // Key 3C on at tick 0 and off 0x60 = 96 ticks later, on channel 0. Added to seeds whose fault
    // lies elsewhere, so that there is something to import after it.
    const Bytes note {0x00, 0x90, 0x3C, 0x40, 0x60, 0x80, 0x3C, 0x00};
    Write(t, "s00_note", Smf1(note));
    Write(t, "s01_one_byte", Bytes {0x4D});
    Write(t, "s01_magic_only", Bytes {'M', 'T', 'h', 'd'});
    {
        // 250 zeros and six bytes of header make 256 bytes: the magic is there, but the data ends
        // inside the length field.
        Bytes b(250, 0x00);
        b = b + Bytes {'M', 'T', 'h', 'd', 0, 0};
        Write(t, "s01_magic_at_250", b);
    }
    Write(t, "s02_header_length_max", MThd(0xFFFFFFFF, 1, 1, 480) + MTrk(note + EndOfTrack));
    Write(t, "s03_header_length_0", MThd(0, 1, 1, 480) + MTrk(note + EndOfTrack));
    Write(t, "s03_header_length_5", MThd(5, 1, 1, 480) + MTrk(note + EndOfTrack));
    // Claims 2147483647 bytes where four follow.
    Write(t, "s04_track_length_past_end", MThd(6, 1, 1, 480) + MTrk(EndOfTrack, 0x7FFFFFFF));
    Write(t, "s05_ntrks_ffff", MThd(6, 1, 0xFFFF, 480) + MTrk(note + EndOfTrack));
    Write(t, "s05_ntrks_0", MThd(6, 1, 0, 480) + MTrk(note + EndOfTrack));
    // The delta time has five bytes with the continuation bit before its last one; SMF allows four
    // bytes in total.
    Write(t, "s06_vlq_6_bytes", Smf1(Bytes {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x7F, 0x90, 0x3C, 0x40}));
    {
        Bytes body;
        // Each delta is the largest SMF allows, 0x0FFFFFFF = 268435455 ticks. The running time
        // passes the signed 32-bit limit at the 9th event and the unsigned one at the 17th.
        for (int i = 0; i < 200; ++i)
            body = body + Bytes {0xFF, 0xFF, 0xFF, 0x7F, 0x90, 0x3C, 0x40};
        Write(t, "s07_tick_overflow", Smf1(body, 1));
    }
    Write(t, "s08_huge_sysex", Smf1(Bytes {0x00, 0xF0, 0xFF, 0xFF, 0xFF, 0x7F, 0x41, 0x10}));
    Write(t, "s08_sysex_and_escape",
        Smf1(Bytes {0x00, 0xF0, 0x05, 0x7E, 0x7F, 0x09, 0x01, 0xF7, 0x00, 0xF7, 0x02, 0xF0, 0xF7}));
    // The length 81 80 00 decodes to 1 x 16384, but one text byte and the end mark are all that
    // follow.
    Write(t, "s09_meta_longer_than_data", Smf1(Bytes {0x00, 0xFF, 0x01, 0x81, 0x80, 0x00, 0x41}));
    // Tempo with one data byte where three belong, time signature with one of four, key signature
    // with none of two.
    Write(t, "s10_short_metas",
        Smf1(Bytes {0x00, 0xFF, 0x51, 0x01, 0x07, 0x00, 0xFF, 0x58, 0x01, 0x04, 0x00, 0xFF, 0x59, 0x00}));
    Write(t, "s11_zero_tempo", Smf1(Bytes {0x00, 0xFF, 0x51, 0x03, 0x00, 0x00, 0x00} + note));
    // The second byte is a power of two: 0D gives a denominator of 8192, and 20 in the next seed
    // gives 2 to the 32nd, which no 32-bit integer holds.
    Write(t, "s12_time_signature_2_13", Smf1(Bytes {0x00, 0xFF, 0x58, 0x04, 0x04, 0x0D, 0x18, 0x08} + note));
    Write(t, "s12_time_signature_2_32", Smf1(Bytes {0x00, 0xFF, 0x58, 0x04, 0x04, 0x20, 0x18, 0x08} + note));
    Write(t, "s13_division_0", Smf1(note, 0));
    // The high bit selects SMPTE time: E7 is -25, for 25 frames a second, and 28 is 40 ticks per
    // frame.
    Write(t, "s13_division_smpte", Smf1(note, 0xE728));
    // The sharps count is a signed byte from -7 to 7; these are 127 and -128.
    Write(t, "s14_key_out_of_range",
        Smf1(Bytes {0x00, 0xFF, 0x59, 0x02, 0x7F, 0x00, 0x00, 0xFF, 0x59, 0x02, 0x80, 0x01}));
    Write(t, "s15_port_prefix", Smf1(Bytes {0x00, 0xFF, 0x21, 0x01, 0xFF, 0x00, 0xFF, 0x21, 0x00} + note));
    Write(t, "s16_data_without_status", Smf1(Bytes {0x00, 0x3C, 0x40}));
    // The last event has only data bytes, so it depends on the 90 from before the text meta.
    Write(t, "s17_running_status_across_meta",
        Smf1(Bytes {0x00, 0x90, 0x3C, 0x40, 0x00, 0xFF, 0x01, 0x01, 0x41, 0x10, 0x3C, 0x00}));
    Write(t, "s18_undefined_status", Smf1(Bytes {0x00, 0xF1, 0x01, 0x00, 0xF4, 0x00, 0xF9, 0x00, 0xFE}));
    // The first track ends before the velocity byte. A reader that goes on past the chunk takes
    // the next chunk's "M" for it; the second track is whole.
    Write(t, "s19_cut_by_chunk_end", MThd(6, 1, 2, 480) + MTrk(Bytes {0x00, 0x90, 0x3C}) + MTrk(note + EndOfTrack));
    Write(t, "s20_no_end_of_track", MThd(6, 1, 1, 480) + MTrk(note));
    Write(t, "s21_alien_chunk",
        MThd(6, 1, 1, 480) + Bytes {'X', 'Y', 'Z', '!', 0, 0, 0, 4, 0, 0, 0, 0} + MTrk(note + EndOfTrack));
    {
        Bytes body;
        // Keys 0 to 127, then 0 to 71 a second time, so 200 notes are open at once with some keys
        // doubled. After 2097151 more ticks a single note-off arrives, for key 0.
        for (int k = 0; k < 200; ++k)
            body = body + Bytes {0x00, 0x90, static_cast<uint8_t>(k & 0x7F), 0x40};
        body = body + Bytes {0xFF, 0xFF, 0x7F, 0x80, 0x00, 0x00};
        Write(t, "s22_note_table_overflow", Smf1(body));
    }
    {
        Bytes riff {'R', 'I', 'F', 'F', 0xFF, 0xFF, 0xFF, 0xFF, 'R', 'M', 'I', 'D', 'd', 'a', 't', 'a', 0x20, 0, 0, 0};
        Write(t, "s23_riff_lies", riff + MThd(6, 1, 1, 480));
        Write(t, "s23_riff_ok", riff + Smf1(note));
    }
    Write(t, "s24_format_2", MThd(6, 2, 1, 480) + MTrk(note + EndOfTrack));
    Write(t, "s24_format_ffff", MThd(6, 0xFFFF, 1, 480) + MTrk(note + EndOfTrack));
    {
        // The length 81 48 is 128 + 72 = 200 bytes, which the loop fills with 100 two-byte
        // characters. Change both together.
        Bytes title {0x00, 0xFF, 0x03, 0x81, 0x48};
        for (int i = 0; i < 100; ++i)
            title = title + Bytes {0x82, 0xA0};
        Write(t, "s25_cp932_title", Smf1(title));
    }
    {
        Bytes body;
        // The channels play one after the other, 0x10 + 0x30 = 64 ticks each, with controller,
        // program and pitch bend sent while the note sounds.
        for (int ch = 0; ch < 16; ++ch)
            body = body
                + Bytes {0x00, static_cast<uint8_t>(0x90 | ch), 0x40, 0x50, 0x10, static_cast<uint8_t>(0xB0 | ch), 0x07,
                    0x64, 0x00, static_cast<uint8_t>(0xC0 | ch), 0x05, 0x00, static_cast<uint8_t>(0xE0 | ch), 0x00,
                    0x40, 0x30, static_cast<uint8_t>(0x80 | ch), 0x40, 0x00};
        Write(t, "s26_format0_all_channels", MThd(6, 0, 1, 96) + MTrk(body + EndOfTrack));
    }
    // A song of several tracks with every meta the import knows.
    {
        // The last delta, 83 60, is 3 x 128 + 96 = 480 ticks, one quarter note. The change to 6/8
        // therefore falls inside the first 3/4 measure and not on a bar line.
        Bytes conductor {0x00, 0xFF, 0x03, 0x05, 'T', 'i', 't', 'l', 'e', 0x00, 0xFF, 0x02, 0x02, '(', 'c', 0x00, 0xFF,
            0x51, 0x03, 0x07, 0xA1, 0x20, 0x00, 0xFF, 0x58, 0x04, 0x03, 0x02, 0x18, 0x08, 0x00, 0xFF, 0x59, 0x02, 0xFE,
            0x01, 0x00, 0xFF, 0x06, 0x01, 'A', 0x83, 0x60, 0xFF, 0x58, 0x04, 0x06, 0x03, 0x18, 0x08};
        Bytes track2 {0x00, 0xFF, 0x21, 0x01, 0x01, 0x00, 0xC1, 0x10, 0x00, 0x91, 0x40, 0x60, 0x83, 0x00, 0x81, 0x40,
            0x00, 0x00, 0xA1, 0x40, 0x10, 0x00, 0xD1, 0x20};
        Write(t, "s27_full_song",
            MThd(6, 1, 3, 480) + MTrk(conductor + EndOfTrack) + MTrk(note + EndOfTrack) + MTrk(track2 + EndOfTrack));
    }
}

// Builds the song anew in one static object and returns a reference to it. A later call resets
// what an earlier reference shows, so callers turn the song into bytes at once.
VDLFile& RichSong()
{
    static VDLFile song;
    song.NewSong();
    const Bytes smf = MThd(6, 1, 2, 480)
        + MTrk(Bytes {0x00, 0xFF, 0x51, 0x03, 0x07, 0xA1, 0x20, 0x00, 0xFF, 0x58, 0x04, 0x03, 0x02, 0x18, 0x08}
            + EndOfTrack)
        + MTrk(Bytes {0x00, 0x90, 0x3C, 0x40, 0x60, 0x80, 0x3C, 0x00, 0x00, 0xB0, 0x07, 0x64} + EndOfTrack);
    TImportSMF(song).ImportBuffer(smf);
    // A track of its own, events in time order before its end mark.
    EventList& list = song.Events(5);
    // The last event is taken out so that the new ones can be appended in time order, and goes
    // back in behind them. Its old time is the base they count from.
    std::unique_ptr<Event> end = list.Take(list.Count() - 1);
    const uint32_t base = end->time;
    auto ex = std::make_unique<Event>(EVENT_EXCLUSIVE, 0, base + 10, 0, 0);
    const uint8_t gsReset[] = {0xF0, 0x41, 0x10, 0x42, 0x12, 0xB1, 0x40, 0x00, 0x7F, 0x00, 0xB2, 0xF7};
    ex->SetData(gsReset);
    list.Append(std::move(ex));
    auto plugin = std::make_unique<Event>(EVENT_PLUGIN, 0, base + 20, 0, 0);
    // Text at 16 and 48, the message length at 64 and the message itself from 66. Four message
    // bytes end at 70, so ten zero bytes are left over at the end of this block.
    Bytes block(80, 0);
    std::memcpy(block.data() + 16, "name", 4);
    std::memcpy(block.data() + 48, "value", 5);
    block[64] = 4;
    block[66] = 0x90;
    block[67] = 0x3C;
    block[68] = 0xD1;
    block[69] = 0xD2;
    plugin->SetData(block);
    list.Append(std::move(plugin));
    list.Append(std::make_unique<Event>(EVENT_CC, 140, base + 30, 5, 70));
    list.Append(std::make_unique<Event>(0x40, 0, base + 40, 0xFFFF, 100));
    // Must come before the move below, which empties the pointer. 100 lies past the last added
    // event at base + 40, so the end mark stays last.
    end->time = base + 100;
    list.Append(std::move(end));
    list.Normalize();
    return song;
}

// Stores the low byte first: 0x10 becomes 10 00 00 00. A place that does not fit in the buffer
// leaves it unchanged, which matters where the place was itself read from the file.
void Patch32(Bytes& b, size_t at, uint32_t v)
{
    if (at + 4 > b.size())
        return;
    for (int i = 0; i < 4; ++i)
        b[at + i] = static_cast<uint8_t>(v >> (8 * i));
}

// Needs four bytes from `at` on; unlike Patch32 it does not check. The top byte is cast before the
// shift because a promoted int would overflow from 0x80 up.
uint32_t Read32(const Bytes& b, size_t at)
{
    return b[at] | (b[at + 1] << 8) | (b[at + 2] << 16) | (static_cast<uint32_t>(b[at + 3]) << 24);
}

void VdlSeeds()
{
    const std::string t = "vdl_load";
    VDLFile fresh;
    fresh.NewSong();
    const Bytes empty = VDLFileIO::ToBytes(fresh);
    Write(t, "v00_new_song", empty);
    const Bytes rich = VDLFileIO::ToBytes(RichSong());
    Write(t, "v00_rich_song", rich);
    // Ends before the offset table at 768, so none of its entries are present.
    Write(t, "v01_cut_in_header", Bytes(rich.begin(), rich.begin() + 700));
    Write(t, "v01_cut_in_records", Bytes(rich.begin(), rich.begin() + static_cast<long>(rich.size() * 2 / 3)));
    const size_t table = 768;
    // Each variant starts from its own copy of the rich song, so one seed's damage never carries
    // over into the next.
    auto variant = [&](const char* name, auto change) {
        Bytes b = rich;
        change(b);
        Write(t, name, b);
    };
    variant("v02_offset_past_end", [&](Bytes& b) { Patch32(b, table + 4, 0xFFFFFFF0); });
    variant("v02_offset_in_header", [&](Bytes& b) { Patch32(b, table + 4, 100); });
    variant("v02_same_offset_twice", [&](Bytes& b) { Patch32(b, table + 4, Read32(b, table)); });
    variant("v03_record_size_small", [&](Bytes& b) {
        // Follows the third table entry to the record it points at and changes the size there; the
        // entry itself stays valid.
        const uint32_t at = Read32(b, table + 8);
        Patch32(b, at, 0x10);
    });
    variant("v05_conductor_count", [&](Bytes& b) {
        const uint32_t at = Read32(b, 512);
        // An offset of 0 would send the patch to the first bytes of the file and spoil the header
        // instead.
        if (at)
            Patch32(b, at, 0xFFFFFFF0);
    });
    variant("v06_conductor_negative", [&](Bytes& b) { Patch32(b, 512, 0xFFFFFFFF); });
    variant("v07_resolution_0", [&](Bytes& b) { b[8] = b[9] = 0; });
    variant("v09_title_without_nul", [&](Bytes& b) {
        // Fills the field up to its last byte, so a reader looking for a terminator runs on into
        // the conductor offset at 512.
        for (size_t i = 256; i < 512; ++i)
            b[i] = 0x41;
    });
    variant("v13_track_count_63", [&](Bytes& b) { b[10] = 63; });
}

void TemplateSeeds()
{
    const std::string t = "template";
    // Puts six bytes before the text: 01 for a text template (t09 below has 00 for byte code), the
    // capacity, then four fixed bytes. The list form keeps the zero bytes, which a plain literal
    // would end at.
    auto seed = [&](const char* name, const std::string& text, uint8_t capacity = 200) {
        WriteText(t, name, std::string {'\x01', static_cast<char>(capacity), '\x40', '\x00', '\x10', '\x00'} + text);
    };
    seed("t00_gs_reset", "0xF0 0x41 0x10 0x42 0x12 [ 0x40 0x00 0x7F 0x00 ] 0xF7");
    seed("t00_control", "_NRPNA(0x01, 0x08) _RPND(_P1) _P2 _P1H _P2H _CH _PCH");
    seed("t00_parts", "_1RCH _2RCH _4RCH _RCH _TEMPO 0xB0 0x07 _P1");
    seed("t00_quote", "\"GS\" 0x41 \"x\"");
    // One letter short of _1RCH, with the text ending right there.
    seed("t01_keyword_cut", "0xF0 _1RC");
    seed("t02_function_cut", "_NRPNA(");
    seed("t02_function_cut2", "_RPND(0x10");
    seed("t02_function_cut3", "_NRPNA(1,");
    seed("t03_unterminated_quote", "\"abc");
    seed("t04_long_numbers", "0x123456789ABCDEF0123 99999999999999999999999 0F0h");
    {
        std::string many;
        // 300 values against the default capacity of 200.
        for (int i = 0; i < 300; ++i)
            many += "0x41 ";
        seed("t05_overflow", many);
    }
    {
        std::string at;
        // The 100 values inside the brackets use up the capacity of 100 passed below, so the
        // closing bracket comes when nothing is left.
        for (int i = 0; i < 100; ++i)
            at += "0x41 ";
        seed("t06_checksum_at_capacity", "[ " + at + "]", 100);
    }
    seed("t07_bad_token", "0xF0 zz 0xF7");
    seed("t08_nibbles", "_P1M4 _P1L4 0x90 0x3C 0x7F");
    // Raw byte code as found in a song file.
    WriteText(t, "t09_raw_code",
        std::string {'\x00', '\x10', '\x7F', '\x00', '\x7F', '\x00'}
            + std::string("\xB1\xC1\xD1\xD2\xB2\xB3\xD5\xD6\xA1\xF7", 10));
}

void IniSeeds()
{
    const std::string t = "ini_parse";
    // Must match the separator in ini_parse.cpp. Parts are assigned by position (a.mtb, b.mtb,
    // ctl.txt, inst.txt, inc.ini, sub/deep.txt), so two separators in a row leave a file empty and
    // move on to the next.
    const std::string sep = "\n%%\n";
    const std::string mtb
        = "; module table\n[0]\ndescription=General\ngrade=0\ninstruments=inst.txt\nvcontrol=ctl.txt\n"
          "[35]\ndescription=GS\nmapislsb=1\ninstruments=inst.txt\nvcontrol=ctl.txt sub/deep.txt\n";
    const std::string ctl = "[7]\nname=Volume\ndispname=Vol\nvalue=100\ndata=0xB0 0x07 _P1\n"
                            "[140]\nname=Vib\nvalue_min=-64\nvalue_max=63\nvalue_offset=64\ncolor=0xC0A000\n"
                            "data=_NRPNA(0x01, 0x08) _RPND(_P1)\nvalue_table=onoff\n[onoff]\n0=Off\n127=On\n";
    const std::string inst = "V 1\nO 1\nP 0   0   1   0   0   Map\nM 0   0   0   0   0   Piano\n"
                             "D 0   127 0   0   0   Standard\nN 0   127 0   36  0   Kick\n";
    WriteText(t, "i00_module_set",
        mtb + sep + "[48]\ndescription=XG\n" + sep + ctl + sep + inst + sep + "[a]\nk=v\n#include sub/deep.txt\n" + sep
            + "[141]\nname=Deep\ndata=0xF0 0xF7\n");
    WriteText(t, "i01_include_self", "#include a.mtb\n[1]\n");
    WriteText(t, "i01_include_pair", "#include b.mtb\n[1]\n" + sep + "#include a.mtb\n[2]\n");
    // One include of something that is not a regular file, one that reaches a.mtb itself by
    // another spelling, and one that is missing.
    WriteText(t, "i02_include_special", "#include dev\n#include ../m/./a.mtb\n#include /nonexistent\n[3]\n");
    WriteText(t, "i03_bracket_last", "[a]");
    WriteText(t, "i04_cut_items", "[abc" + sep + "[s]\nkey" + sep + "[s]\nkey=" + sep + "[s]\n#include");
    // Four files, each cut at another point: in a section name, after a key, after the equals sign
    // and after the include keyword.
    WriteText(t, "i05_nul_inside", std::string("[s]\nk=v\0k2=v2\n", 14));
    // The explicit length 14 keeps what follows the NUL; without it the string would end after
    // "k=v".
    WriteText(t, "i06_long_value", "[s]\nk=" + std::string(3000, 'x') + "\n");
    WriteText(t, "i07_numbers",
        "[1]\ngrade=99999999999999999999\nvalue=-2147483649\n" + sep + sep
            + "[7]\nvalue=2147483648\nvalue_min=-99999999999\ncolor=0xFFFFFFFFFF\n");
    // 95 5C is one CP932 character whose second byte equals an ASCII backslash. In the instruments
    // path a real backslash follows it, so only the second 5C separates folders.
    WriteText(t, "i08_cp932_path", "#include \x95\x5C.mtb\ninstruments=\x95\x5C\\inst.txt\n[5]\n");
    {
        std::string keys = "[s]\n";
        for (int i = 0; i < 300; ++i)
            keys += "k" + std::to_string(10000000 + i) + "=1\n";
        WriteText(t, "i09_many_keys", keys);
    }
    {
        std::string data = "[9]\ninstruments=inst.txt\nvcontrol=ctl.txt\n" + sep + sep + "[20]\ndata=";
        // 300 values exceed the 290 bytes the fuzz target accepts for a control. A function cut by
        // the line end follows, then one cut by the end of the text.
        for (int i = 0; i < 300; ++i)
            data += "0x41 ";
        data += "_NRPNA(\n[21]\ndata=_NRPNA(";
        WriteText(t, "i10_control_data_overflow", data);
    }
    WriteText(t, "i11_crlf_comments", "; c\r\n[0]\r\ndescription = spaced \r\n  [ 1 ]\r\nx\r\n=y\r\n");
}

void RcpSeeds()
{
    using namespace rcpcv_test;
    const std::string t = "rcpcv_convert";
    auto song = [&](const char* name, const std::vector<std::string>& tracks, bool g36 = false) {
        SongDef s;
        s.g36 = g36;
        for (const std::string& records : tracks) {
            TrackDef d;
            // Taken before the push, so tracks get channels 0, 1 and so on in order.
            d.channel = static_cast<uint8_t>(s.tracks.size());
            d.records = records;
            s.tracks.push_back(d);
        }
        Write(t, name, Song(s));
    };
    song("r00_note", {"3C 30 28 64, FD, FE"});
    // The same note in the other layout: 64 moves to second place, and 30 and 28 widen to two
    // bytes each, low byte first.
    song("r00_note_g36", {"3C 64 30 00 28 00, FD, FE"}, true);
    song("r00_loops_and_measures",
        {"3C 30 28 64, FD, F9 00 00 00, 3E 30 28 64, F8 03 00 00, FC 00 2C 00, FE",
            "E7 00 41 40, 40 18 18 50, FD, FE"});
    {
        SongDef s;
        Bytes b = Song(s);
        b.resize(100);
        Write(t, "r01_short_file", b);
    }
    {
        SongDef s;
        // The header promises 255 tracks while two are written.
        s.trackCount = 0xFF;
        s.tracksWritten = 2;
        Write(t, "r02_track_count_ff", Song(s));
    }
    {
        SongDef s;
        TrackDef d;
        d.records = "3C 30 28 64, FE";
        Bytes b = Header(s) + Track(d, false, 0x7FFFFFFF);
        Write(t, "r02_track_length_past_end", b);
    }
    std::string nest, close;
    // Opens and closes are collected separately, so the 40 loops nest around the one note instead
    // of following each other.
    for (int i = 0; i < 40; ++i) {
        nest += "F9 00 00 00, ";
        close += "F8 FE 00 00, ";
    }
    song("r03_loop_nesting", {nest + "3C 01 01 64, " + close + "FE"});
    song("r04_back_reference_self", {"3C 30 28 64, FD, FC 01 34 00, FE"});
    song("r04_forward_reference", {"FC 05 00 00, 3C 30 28 64, FD, FE"});
    song("r05_user_exclusive_slot_9", {"98 00 00 00, 99 00 00 00, 90 00 01 02, FE"});
    song("r06_step_sum", {"3C FF FF 64, 3C FF FF 64, F9 00 00 00, 3C FF FF 64, F8 FF 00 00, FE"});
    song("r07_exclusive_and_text", {"98 00 00 00, F7 00 41 42, F7 00 43 F7, E6 00 01 02, FD, FE"});
}

void PluginSeeds()
{
    const std::string t = "plugin_records";
    // Puts the edit result before the buffer as four bytes, low byte first: 300 becomes 2C 01 00
    // 00 and -5 becomes FB FF FF FF.
    auto seed = [&](const char* name, int32_t editResult, const Bytes& buffer) {
        Bytes b {static_cast<uint8_t>(editResult), static_cast<uint8_t>(editResult >> 8),
            static_cast<uint8_t>(editResult >> 16), static_cast<uint8_t>(editResult >> 24)};
        Write(t, name, b + buffer);
    };
    // Exactly 66 + 4 bytes, so the message ends with the block. Parentheses give 70 zeros; the
    // braces of record below give the two bytes 70 and 0.
    Bytes block(70, 0);
    std::memcpy(block.data() + 16, "name", 4);
    block[64] = 4;
    block[66] = 0x90;
    block[67] = 0x3C;
    block[68] = 0xD1;
    block[69] = 0xD2;
    // A two-byte length, low byte first, that does not count itself: 70 stands for 72 bytes in the
    // buffer. The zero length after the two records in p00 closes the list.
    Bytes record {70, 0};
    record = record + block;
    seed("p00_two_records", 70, record + record + Bytes {0, 0});
    {
        Bytes b = record;
        // After the first whole record comes a length of 0xFFF0 = 65520 with no data behind it.
        b = b + Bytes {0xF0, 0xFF};
        seed("p04_record_past_end", 70, b);
    }
    {
        Bytes b(0x20, 0);
        // 0x1E is 30, and with its two length bytes the record fills the 0x20 zeros exactly, so
        // the next length is read at 0x20.
        b[0] = 0x1E;
        b = b + Bytes {0xF0, 0xFF};
        seed("p04_length_fff0_at_20", 10, b);
    }
    seed("p05_edit_300", 300, record);
    seed("p05_edit_negative", -5, record);
    seed("p05_edit_256", 256, record);
    {
        // No byte of the text fields is zero, and the length at 64 says 65535 where four message
        // bytes remain. The short block after it ends at 20, well before that length field.
        Bytes b(70, 0x41);
        b[64] = 0xFF;
        b[65] = 0xFF;
        seed("p06_no_nul_long_message", 1, Bytes {70, 0} + b);
        seed("p06_short_block", 1, Bytes {20, 0} + Bytes(20, 0x42));
    }
}
} // namespace

int main(int argc, char** argv)
{
    // Checked before anything is written, so a call without a folder leaves no files behind.
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s OUTDIR\n", argv[0]);
        return 2;
    }
    outDir = argv[1];
    SmfSeeds();
    VdlSeeds();
    TemplateSeeds();
    IniSeeds();
    RcpSeeds();
    PluginSeeds();
    // Our SMF writer's output of the rich song, as an import seed too.
    Write("smf_import", "s28_exported_song", ExportSMF(RichSong()));
    std::printf("%d seeds written to %s\n", written, outDir.c_str());
    return 0;
}
