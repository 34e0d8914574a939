/*
 * Holds the subcommand table of vardel-cli, the handlers for new, info, dump, convert and ports,
 * and the helpers for messages and parsing. A handler parses its arguments first and returns
 * through CliUsage if they do not fit; only then does it fetch the song or the settings and do its
 * work. Failures on a file go through CliFail, so the value a handler returns is the exit code.
 * Handlers find their own table entry by name in order to print its synopsis.
 */
#include "cli/CliCommand.h"
#include "cli/CliOutput.h"
#include "cli/CliSong.h"
#include "base/AutoLock.h"
#include "base/Paths.h"
#include "config/Config.h"
#include "config/ModuleManager.h"
#include "formats/EventRowText.h"
#include "formats/SongFileReader.h"
#include "formats/VDLFileIO.h"
#include "formats/WrdExport.h"
#include "midi/JackClient.h"
#include "midi/MidiDevices.h"
#include "model/VDLFile.h"
#include "qtsettings/InterfaceLanguage.h"
#include "qtsettings/QtSettingsStore.h"
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <memory>
#include <optional>
#include <sstream>

int CliPlay(const std::vector<std::string>& args);
int CliRender(const std::vector<std::string>& args);
int CliExportSMF(VDLFile& song, const std::string& path);

namespace {
// Positional arguments and --name[=value] / --name value options.
struct Arguments {
    std::vector<std::string> positional;
    std::vector<std::pair<std::string, std::string>> options;
    std::string error;

    // Parsing stops at the first unknown option or missing value and leaves the reason in `error`,
    // with the lists only partly filled. Callers therefore test `error` before they look at
    // anything else.
    Arguments(const std::vector<std::string>& args, const std::vector<std::string>& flags,
        const std::vector<std::string>& valued)
    {
        for (size_t i = 0; i < args.size(); ++i) {
            const std::string& a = args[i];
            // Only a leading "--" makes an option; a lone "--" or a word with a single dash, such
            // as "-1", is positional.
            if (a.rfind("--", 0) != 0 || a == "--") {
                positional.push_back(a);
                continue;
            }
            std::string name = a.substr(2), value;
            size_t eq = name.find('=');
            if (eq != std::string::npos) {
                value = name.substr(eq + 1);
                name = name.substr(0, eq);
            }
            bool isFlag = std::find(flags.begin(), flags.end(), name) != flags.end();
            bool isValued = std::find(valued.begin(), valued.end(), name) != valued.end();
            if (!isFlag && !isValued) {
                error = "unknown option --" + name;
                return;
            }
            // "--track=3" and "--track 3" both end up as the pair track and 3. In the second form
            // the next argument is taken whatever it looks like, even if it starts with "--".
            if (isValued && eq == std::string::npos) {
                if (i + 1 >= args.size()) {
                    error = "--" + name + " needs a value";
                    return;
                }
                value = args[++i];
            }
            options.emplace_back(name, value);
        }
    }
    bool Has(const std::string& name) const
    {
        for (const auto& o : options)
            if (o.first == name)
                return true;
        return false;
    }
    // If an option is repeated, the first one counts here; the later ones stay in `options`.
    std::optional<std::string> Value(const std::string& name) const
    {
        for (const auto& o : options)
            if (o.first == name)
                return o.second;
        return std::nullopt;
    }
};

// Ticks of the song as seconds through its tempo map (CC_TEMPO on track 0).
double SongSeconds(const VDLFile& song, uint32_t endTick)
{
    double seconds = 0;
    double bpm = 120;
    uint32_t last = 0;
    // A song without a resolution is timed as if it had 480 ticks per beat, which avoids a
    // division by zero.
    const double resolution = song.Resolution() ? song.Resolution() : 480;
    const EventList& conductor = song.Events(0);
    for (int32_t i = 0; i < conductor.Count(); ++i) {
        const Event* e = conductor.Get(i);
        // Tempo changes after endTick are left out, so `last` never passes it and the unsigned
        // subtraction at the end cannot wrap. The sum relies on the events being in time order.
        if (!e || e->kind != EVENT_CC || e->number != CC_TEMPO || e->time > endTick)
            continue;
        // Each stretch is timed at the tempo in force before the change. At resolution 480, a
        // change from 120 to 60 at tick 960 adds 960 * 60 / (120 * 480) = 1 second, and 480 more
        // ticks at 60 add another second.
        seconds += (e->time - last) * 60.0 / (bpm * resolution);
        last = e->time;
        // A tempo of zero or less is ignored and the earlier one stays, as bpm is a divisor.
        if (e->value > 0)
            bpm = e->value;
    }
    return seconds + (endTick - last) * 60.0 / (bpm * resolution);
}

int New(const std::vector<std::string>& raw)
{
    Arguments args(raw, {}, {});
    const CliCommand& self = CliCommandNamed("new");
    if (!args.error.empty())
        return CliUsage(self, args.error);
    if (args.positional.size() != 1)
        return CliUsage(self, "expects one output file");
    VDLFile& song = CliSong();
    song.NewSong(static_cast<uint8_t>(CliDefaultModule()));
    int code = VDLFileIO::Save(args.positional[0], song);
    if (code != VDL_OK)
        return CliFail(args.positional[0], SongFileMessages::WriteError, "code " + std::to_string(code));
    return 0;
}

int Info(const std::vector<std::string>& raw)
{
    Arguments args(raw, {}, {});
    const CliCommand& self = CliCommandNamed("info");
    if (!args.error.empty())
        return CliUsage(self, args.error);
    if (args.positional.size() != 1)
        return CliUsage(self, "expects one song file");
    VDLFile& song = CliSong();
    if (!CliOpenSong(args.positional[0], song))
        return 1;
    AutoLock lock(song);
    // The report is built in memory and printed in one go at the end, while the song is still
    // locked.
    std::ostringstream out;
    out << "title:      " << CliOutput::Utf8(song.header.Title()) << "\n"
        << "copyright:  " << CliOutput::Utf8(song.header.Copyright()) << "\n"
        << "resolution: " << song.Resolution() << "\n"
        << "tracks:     " << song.TrackCount() << "\n"
        << "WRD track:  " << song.header.wrdTrack << "\n";
    uint32_t songEnd = 0;
    static const char* const modes[] = {"Melody", "Rhythm", "SFX"};
    out << "\n  # name                             mode    port/ch  events measures\n";
    for (int t = 0; t < song.TrackCount(); ++t) {
        const VDLTrack& track = song.Track(t);
        const EventList& events = track.events;
        // The last event in the list gives the track's end, so this too needs time order. Its
        // start time is used and its gate is not added; an empty track counts as 0.
        uint32_t end = events.Count() ? events.Get(events.Count() - 1)->time : 0;
        songEnd = std::max(songEnd, end);
        int measures = events.Count() ? events.Get(events.Count() - 1)->measure : 0;
        char portChannel[16];
        // Port 1 with channel 9 prints as "B10"; a channel of 16 or more has no port and channel
        // to show and prints as "-".
        if (track.channel < 16)
            std::snprintf(portChannel, sizeof portChannel, "%c%02d", 'A' + track.port, track.channel + 1);
        else
            std::snprintf(portChannel, sizeof portChannel, "-");
        char line[160];
        // A mode beyond the table prints as "?" instead of reading past the three names, and
        // snprintf cuts a line that would not fit the buffer.
        std::snprintf(line, sizeof line, "%3d %-32s %-7s %-8s %6d %8d\n", t, CliOutput::Utf8(track.Name()).c_str(),
            track.mode < 3 ? modes[track.mode] : "?", portChannel, events.Count(), measures);
        out << line;
    }
    out << "\nconductor:\n";
    for (const TimeSignature& entry : song.conductor.Entries()) {
        char line[200];
        std::snprintf(line, sizeof line, "  %5d  %d/%d  %-8s %s\n", entry.measure, entry.numerator, entry.denominator,
            CliOutput::Utf8(KeyName(entry.key)).c_str(), CliOutput::Utf8(entry.Mark()).c_str());
        out << line;
    }
    double seconds = SongSeconds(song, songEnd);
    char length[64];
    // 125.5 seconds prints as "2:05.500": two whole minutes, then the rest padded to two digits
    // before the point.
    std::snprintf(length, sizeof length, "%d:%06.3f", static_cast<int>(seconds / 60),
        seconds - 60 * static_cast<int>(seconds / 60));
    out << "\nlength:     " << length << " (" << songEnd << " ticks)\n";
    std::cout << out.str();
    return 0;
}

// Writes the JSON by hand, with `first` placing the commas between items. A negative onlyTrack
// writes every track; otherwise just that one appears, still under its own index, while trackCount
// keeps the song's full count. The int casts are there because a stream prints byte-sized integers
// as characters, not as numbers.
void DumpJson(const VDLFile& song, int onlyTrack, std::ostream& out)
{
    out << "{\"resolution\":" << song.Resolution() << ",\"trackCount\":" << song.TrackCount()
        << ",\"wrdTrack\":" << song.header.wrdTrack << ",\"title\":" << CliOutput::JsonString(song.header.Title())
        << ",\"copyright\":" << CliOutput::JsonString(song.header.Copyright()) << ",\"conductor\":[";
    bool first = true;
    for (const TimeSignature& entry : song.conductor.Entries()) {
        out << (first ? "" : ",") << "{\"measure\":" << entry.measure << ",\"numerator\":" << int(entry.numerator)
            << ",\"denominator\":" << int(entry.denominator) << ",\"key\":" << int(entry.key)
            << ",\"mark\":" << CliOutput::JsonString(entry.Mark()) << "}";
        first = false;
    }
    out << "],\"tracks\":[";
    first = true;
    for (int t = 0; t < song.TrackCount(); ++t) {
        if (onlyTrack >= 0 && t != onlyTrack)
            continue;
        const VDLTrack& track = song.Track(t);
        out << (first ? "" : ",") << "{\"index\":" << t << ",\"name\":" << CliOutput::JsonString(track.Name())
            << ",\"mode\":" << int(track.mode) << ",\"port\":" << int(track.port)
            << ",\"channel\":" << int(track.channel) << ",\"keyShift\":" << int(track.keyShift)
            << ",\"stepShift\":" << int(track.stepShift) << ",\"velocityShift\":" << int(track.velocityShift)
            << ",\"module\":" << int(track.module) << ",\"drumBankMsb\":" << int(track.drumBankMsb)
            << ",\"drumBankLsb\":" << int(track.drumBankLsb) << ",\"drumProgram\":" << int(track.drumProgram)
            << ",\"events\":[";
        first = false;
        const EventList& events = track.events;
        for (int32_t i = 0; i < events.Count(); ++i) {
            const Event* e = events.Get(i);
            out << (i ? "," : "") << "{\"kind\":" << int(e->kind) << ",\"number\":" << int(e->number)
                << ",\"time\":" << e->time << ",\"gate\":" << e->gate << ",\"value\":" << e->value
                << ",\"measure\":" << e->measure << ",\"tick\":" << e->tick;
            // The "data" key appears only for kinds with a data block that is not empty, so a
            // reader of the JSON has to cope without it.
            if (HasDataBlock(e->kind) && e->dataLength > 0)
                out << ",\"data\":\"" << CliOutput::Hex(e->data.get(), static_cast<size_t>(e->dataLength)) << "\"";
            out << "}";
        }
        out << "]}";
    }
    out << "]}\n";
}

// Prints each track as a heading and one row per event, with the row text built by EventRowText
// and decoded to UTF-8 here. onlyTrack works as in DumpJson.
void DumpText(const VDLFile& song, int onlyTrack, std::ostream& out)
{
    // Kept until the end of the function, because the module pointers used for the rows come from
    // it.
    auto modules = CliLoadModules();
    for (int t = 0; t < song.TrackCount(); ++t) {
        if (onlyTrack >= 0 && t != onlyTrack)
            continue;
        const VDLTrack& track = song.Track(t);
        out << "# track " << t << " " << CliOutput::Utf8(track.Name()) << "\n";
        out << " Meas Tick Step Event          Gate  Vel/Value\n";
        const ModuleInformation* module = modules->TryFindModule(track.module, true);
        const DrumSet drumSet {track.drumBankLsb, track.drumBankMsb, track.drumProgram};
        // Only rhythm and SFX tracks pass a drum set; for the others the null pointer tells
        // EventRowText that there is none.
        const DrumSet* drums = track.mode == TRACK_RHYTHM || track.mode == TRACK_SFX ? &drumSet : nullptr;
        const EventList& events = track.events;
        int previousMeasure = 0;
        for (int32_t i = 0; i < events.Count(); ++i) {
            const Event* e = events.Get(i);
            // A separator goes before the first event of each new measure. Measures without events
            // get none, and starting from 0 gives the first event its separator when its measure
            // is not 0.
            if (e->measure != previousMeasure) {
                out << CliOutput::Utf8(EventRowText::Separator(e->measure).Line()) << "\n";
                previousMeasure = e->measure;
            }
            // The row needs the next event's time for its step; the last event has no successor
            // and gets its own time, a distance of 0.
            uint32_t next = i + 1 < events.Count() ? events.Get(i + 1)->time : e->time;
            out << CliOutput::Utf8(EventRowText::Of(*e, next, module, song.conductor, drums).Line()) << "\n";
        }
    }
}

int Dump(const std::vector<std::string>& raw)
{
    Arguments args(raw, {"json"}, {"track"});
    const CliCommand& self = CliCommandNamed("dump");
    if (!args.error.empty())
        return CliUsage(self, args.error);
    if (args.positional.size() != 1)
        return CliUsage(self, "expects one song file");
    // -1 stands for no --track and makes the dump functions write every track.
    int onlyTrack = -1;
    if (auto t = args.Value("track")) {
        if (!CliParseInt(*t, onlyTrack) || onlyTrack < 0 || onlyTrack > 63)
            return CliUsage(self, "--track takes 0-63");
    }
    VDLFile& song = CliSong();
    if (!CliOpenSong(args.positional[0], song))
        return 1;
    // This can only be checked once the song is open. A number outside 0-63 is a usage error (2),
    // while a track this song lacks is a failure on the file (1).
    if (onlyTrack >= song.TrackCount())
        return CliFail(args.positional[0], "no track " + std::to_string(onlyTrack),
            "the song has " + std::to_string(song.TrackCount()) + " tracks");
    AutoLock lock(song);
    std::ostringstream out;
    if (args.Has("json"))
        DumpJson(song, onlyTrack, out);
    else
        DumpText(song, onlyTrack, out);
    std::cout << out.str();
    return 0;
}

int Convert(const std::vector<std::string>& raw)
{
    Arguments args(raw, {"progress"}, {});
    const CliCommand& self = CliCommandNamed("convert");
    if (!args.error.empty())
        return CliUsage(self, args.error);
    if (args.positional.size() != 2)
        return CliUsage(self, "expects an input and an output file");
    const std::string& in = args.positional[0];
    const std::string& out = args.positional[1];
    // The output's extension is checked before the input is opened, so a wrong one costs no
    // loading. It is in upper case here, so "song.Mid" is accepted as well.
    std::string ext = Paths::UpperExtension(out);
    if (ext != "VDL" && ext != "MID" && ext != "SMF" && ext != "RMI" && ext != "MFF" && ext != "ESR")
        return CliUsage(self, "the output must end in .vdl, .mid, .smf, .rmi, .mff or .esr");
    VDLFile& song = CliSong();
    if (!CliOpenSong(in, song, args.Has("progress")))
        return 1;
    if (ext == "VDL") {
        int code = VDLFileIO::Save(out, song);
        if (code != VDL_OK)
            return CliFail(out, SongFileMessages::WriteError, "code " + std::to_string(code));
        return 0;
    }
    if (ext == "ESR") {
        if (!WrdExport::Export(out, song))
            return CliFail(out, SongFileMessages::Failed, "cannot write the WRD script");
        return 0;
    }
    // What is left are the four MIDI extensions MID, SMF, RMI and MFF; a new extension in the
    // check above needs its own branch before this line.
    return CliExportSMF(song, out);
}

int Ports(const std::vector<std::string>& raw)
{
    Arguments args(raw, {}, {});
    const CliCommand& self = CliCommandNamed("ports");
    if (!args.error.empty())
        return CliUsage(self, args.error);
    if (!args.positional.empty())
        return CliUsage(self, "takes no arguments");
    QtSettingsStore store;
    Config config;
    config.LoadSettings(store, Config::DefaultIniPath());
    // The configured MIDI system decides which devices are listed, so the numbers below are
    // positions in that system's lists.
    RtMidi::Api api = MidiDevices::ChooseApi(config.MidiApi);
    std::cout << "MIDI system: " << MidiDevices::ApiName(api) << "\n\noutput devices:\n";
    std::cout << "  " << MidiDevices::NoDeviceId << "  (none)\n";
    std::cout << "  " << MidiDevices::MidiMapperId << "  " << MidiDevices::MidiMapperName
              << " (built-in synthesizer)\n";
    auto outputs = MidiDevices::OutputNames(api);
    for (size_t i = 0; i < outputs.size(); ++i)
        std::cout << "  " << i << "  " << outputs[i] << "\n";
    std::cout << "\ninput devices:\n  -1  (none)\n";
    auto inputs = MidiDevices::InputNames(api);
    for (size_t i = 0; i < inputs.size(); ++i)
        std::cout << "  " << i << "  " << inputs[i] << "\n";
    if (api == RtMidi::UNIX_JACK) {
        // What a message's due time is delayed by before it is heard through JACK.
        JackClient::Timing timing;
        // The latency line is left out when the timing query fails; the rest of the listing does
        // not depend on it. It is printed with printf, which keeps its place among the std::cout
        // text as long as the two streams are synchronized, the standard default.
        if (JackClient::ServerTiming("vardel-cli ports", timing))
            std::printf("\noutput latency through JACK: %.2f ms (timer period %.0f ms + JACK period %u frames at "
                        "%u Hz + margin %.1f ms)\n",
                double(timing.latencyUs) / 1000.0, double(JackClient::TimerPeriodUs) / 1000.0, timing.periodFrames,
                timing.sampleRate, double(JackClient::MarginUs) / 1000.0);
    }
    std::cout << std::flush << "\nports of the settings:\n";
    for (int p = 0; p < 4; ++p)
        std::cout << "  " << char('A' + p) << " = " << config.PortDevice(p)
                  << (config.PortName(p).empty() ? "" : " (" + config.PortName(p) + ")") << "\n";
    return 0;
}
} // namespace

const std::vector<CliCommand>& CliCommands()
{
    // Built on the first call and kept until the program ends, so references to its entries stay
    // valid. A name here must match the one its handler passes to CliCommandNamed.
    static const std::vector<CliCommand> commands = {
        {"new", "new OUT.vdl", "Writes a new song with the default tracks.", New},
        {"info", "info FILE", "Shows the song's header, tracks, conductor and length.", Info},
        {"dump", "dump FILE [--track N] [--json]",
            "Lists every event: one line per event in the event list's columns, or JSON with --json.", Dump},
        {"convert", "convert IN OUT [--progress]",
            "Converts a song. IN: .vdl, a Recomposer file (.rcp .r36 .g18 .g36) or a Standard MIDI File.\n"
            "OUT by its extension: .vdl, .mid/.smf/.rmi/.mff (Standard MIDI File) or .esr (WRD script).",
            Convert},
        {"ports", "ports", "Lists the MIDI output and input devices with their numbers.", Ports},
        {"play",
            "play FILE [--port A=DEVICE]... [--from M:T] [--to M:T] [--loop M:T-M:T] [--tempo PERCENT] [--mute N,...] "
            "[--solo N] [--verbose]",
            "Plays the song in real time on the settings' ports (or those given, by number or name). Ctrl+C stops.\n"
            "--verbose: the ports, and through JACK the latency and the xruns of the run.",
            CliPlay},
        {"render", "render FILE OUT.wav [--soundfont SF2]",
            "Renders the song through the built-in synthesizer into a WAV file, faster than real time.", CliRender},
    };
    return commands;
}

const CliCommand& CliCommandNamed(const char* name)
{
    for (const auto& c : CliCommands())
        if (std::strcmp(c.name, name) == 0)
            return c;
    // An unknown name gives the first entry, "new", so a misspelt name in a handler would show the
    // wrong synopsis rather than crash.
    return CliCommands().front();
}

const InterfaceTranslation& CliTranslation()
{
    // English unless the user's locale is Japanese, the language of the texts themselves.
    static const InterfaceTranslation translation = [] {
        InterfaceTranslation loaded;
        loaded.Load(InterfaceLanguage::Choose("system", InterfaceLanguage::SystemLanguage()));
        return loaded;
    }();
    return translation;
}

int CliFail(const std::string& file, const std::string& text, const std::string& detail)
{
    const InterfaceTranslation& language = CliTranslation();
    // An empty detail skips the translation and also drops the second colon from the message.
    const std::string shownDetail = detail.empty() ? detail : language.Translate("Messages", detail);
    std::cerr << "vardel-cli: " << file << ": " << language.Translate("Messages", text)
              << (shownDetail.empty() ? "" : ": " + shownDetail) << std::endl;
    return 1;
}

std::unique_ptr<ModuleManager> CliLoadModules()
{
    auto modules = std::make_unique<ModuleManager>();
    // Each call loads the tables afresh into a manager that the caller owns.
    modules->LoadModules(Paths::ExecutableDir());
    return modules;
}

bool CliParseInt(const std::string& text, int& value)
{
    char* end = nullptr;
    // strtol sets errno only on failure, so an old value has to be cleared first.
    errno = 0;
    const long v = std::strtol(text.c_str(), &end, 10);
    // In order: no digits at all, trailing characters such as "12x", too large for a long, and too
    // large for an int. The last test matters where long has 64 bits: 3000000000 fits it but not
    // an int.
    if (end == text.c_str() || *end || errno == ERANGE || v < INT_MIN || v > INT_MAX)
        return false;
    value = static_cast<int>(v);
    return true;
}

// Returning the exit code lets a handler print the message and leave in one statement.
int CliUsage(const CliCommand& command, const std::string& problem)
{
    std::cerr << "vardel-cli " << command.name << ": " << problem << "\nusage: vardel-cli " << command.synopsis
              << std::endl;
    return 2;
}
