// The subcommands that drive the engine: SMF export, real-time play and
// rendering through the built-in synthesizer.
#include "cli/CliCommand.h"
#include "qtsettings/InterfaceLanguage.h"
#include "cli/CliSong.h"
#include "base/MessageQueue.h"
#include "config/Config.h"
#include "config/ModuleManager.h"
#include "formats/SMFExport.h"
#include "formats/SongFileReader.h"
#include "midi/FluidSynthLibrary.h"
#include "midi/MIDIOut.h"
#include "midi/MidiDevices.h"
#include "midi/Player.h"
#include "model/TimeSignatureList.h"
#include "model/VDLFile.h"
#include "qtsettings/QtSettingsStore.h"
#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <exception>
#include <iostream>
#include <thread>
#include <unistd.h>

namespace {
// Raised by the SIGINT and SIGTERM handler and polled by the loop in CliPlay. The handler only
// stores the flag, because little else is allowed inside a signal handler; silencing the notes is
// left to the normal code after the loop.
std::atomic<bool> interrupted {false};
extern "C" void OnInterrupt(int) { interrupted.store(true); }

Config LoadConfig()
{
    QtSettingsStore store;
    Config config;
    config.LoadSettings(store, Config::DefaultIniPath());
    return config;
}

// "M:T" (tick optional) as the conductor reads positions.
bool ParsePositionArg(const std::string& text, Position& position)
{
    // Only the first character is tested, so an empty text or "-3" is refused here and whatever
    // follows a leading digit is left to ParsePosition.
    if (text.empty() || !std::isdigit(static_cast<unsigned char>(text[0])))
        return false;
    position = TimeSignatureList::ParsePosition(text);
    return true;
}

// The positions mean something only when the matching has flag is set, and solo stays -1 when no
// track was chosen.
struct PlayOptions {
    std::vector<std::pair<int, std::string>> ports; // port index, device number or name
    bool hasFrom = false, hasTo = false, hasLoop = false;
    Position from, to, loopStart, loopEnd;
    int tempoPercent = 100;
    std::vector<int> mute;
    int solo = -1;
    bool verbose = false;
};

// Returns an empty string on success, otherwise the text for the usage error. The file argument
// must come in empty, since a non-empty one is how a second song name is detected.
std::string ParsePlayOptions(const std::vector<std::string>& args, std::string& file, PlayOptions& o)
{
    for (size_t i = 0; i < args.size(); ++i) {
        std::string a = args[i];
        if (a.rfind("--", 0) != 0) {
            if (!file.empty())
                return "expects one song file";
            file = a;
            continue;
        }
        if (a == "--verbose") {
            o.verbose = true;
            continue;
        }
        // "--tempo=150" and "--tempo 150" both end up as name "tempo" and value "150". In the
        // second form the next argument is consumed whatever it looks like, even if it starts with
        // "--".
        std::string name = a.substr(2), value;
        size_t eq = name.find('=');
        if (eq != std::string::npos && name.substr(0, eq) != "port") {
            value = name.substr(eq + 1);
            name = name.substr(0, eq);
        } else {
            if (i + 1 >= args.size())
                return a + " needs a value";
            value = args[++i];
        }
        if (name == "port") {
            size_t sep = value.find('=');
            // Requiring the '=' at index 1 also proves that value[0] exists before it is read.
            // "b=3" gives port index 1 and device "3".
            if (sep != 1 || std::toupper(value[0]) < 'A' || std::toupper(value[0]) > 'D')
                return "--port takes A=DEVICE (ports A-D)";
            o.ports.emplace_back(std::toupper(value[0]) - 'A', value.substr(2));
        } else if (name == "from") {
            if (!ParsePositionArg(value, o.from))
                return "--from takes M:T";
            o.hasFrom = true;
        } else if (name == "to") {
            if (!ParsePositionArg(value, o.to))
                return "--to takes M:T";
            o.hasTo = true;
        } else if (name == "loop") {
            size_t dash = value.find('-');
            // The text is split at the first dash, so "5:0-9:0" gives 5:0 and 9:0. A loop of zero
            // length is refused along with a reversed one.
            if (dash == std::string::npos || !ParsePositionArg(value.substr(0, dash), o.loopStart)
                || !ParsePositionArg(value.substr(dash + 1), o.loopEnd) || !(o.loopStart < o.loopEnd))
                return "--loop takes M:T-M:T with the start before the end";
            o.hasLoop = true;
        } else if (name == "tempo") {
            if (!CliParseInt(value, o.tempoPercent) || o.tempoPercent < 10 || o.tempoPercent > 300)
                return "--tempo takes a percentage from 10 to 300";
        } else if (name == "mute") {
            size_t start = 0;
            // For "3,12" the first pass takes "3" and moves start to 2. The second finds no comma,
            // so the length handed to substr is huge and is cut at the end of the text, giving
            // "12".
            while (start <= value.size()) {
                size_t comma = value.find(',', start);
                int track = 0;
                if (!CliParseInt(value.substr(start, comma - start), track) || track < 1 || track > 63)
                    return "--mute takes track numbers 1-63";
                o.mute.push_back(track);
                if (comma == std::string::npos)
                    break;
                start = comma + 1;
            }
        } else if (name == "solo") {
            if (!CliParseInt(value, o.solo) || o.solo < 1 || o.solo > 63)
                return "--solo takes a track number 1-63";
        } else {
            return "unknown option " + a;
        }
    }
    if (file.empty())
        return "expects one song file";
    return "";
}

// Redraws one line in place: the leading carriage return goes back to its start, and no newline is
// written, so the caller must end the line before printing anything else.
void StatusLine(const Player& player, uint32_t songEnd)
{
    constexpr int width = 30;
    PlayerView view;
    player.ReadView(view);
    // Widened to 64 bits because now * 30 could overflow 32. With now 4800 and songEnd 9600, 15 of
    // 30 cells are filled. A position past the end is capped at the full width, and a song without
    // length shows an empty bar instead of dividing by zero.
    int filled = songEnd ? static_cast<int>(std::min<int64_t>(width, int64_t(view.now) * width / songEnd)) : 0;
    std::string bar(static_cast<size_t>(filled), '#');
    bar.resize(width, '.');
    std::fprintf(
        stderr, "\r%4d:%04d  %3d bpm  [%s] ", view.position.measure, view.position.tick, view.tempo, bar.c_str());
}
} // namespace

// Returns the exit code. A false result from the export is reported as a write error, while an
// exception gets its own translated text.
int CliExportSMF(VDLFile& song, const std::string& path)
{
    auto modules = CliLoadModules();
    try {
        if (!ExportSMFFile(song, path, modules.get()))
            return CliFail(path, SongFileMessages::WriteError, "cannot write the Standard MIDI File");
    } catch (const std::exception& error) {
        // An internal fault of the render: the file is left as it was.
        return CliFail(path, SongFileMessages::Failed, CliTranslation().Translate(error));
    }
    return 0;
}

// Options are checked and devices resolved before the song is opened, so a bad command line fails
// early. After that the player does the work and this thread only watches it until it stops or a
// signal arrives.
int CliPlay(const std::vector<std::string>& args)
{
    const CliCommand& self = CliCommandNamed("play");
    std::string file;
    PlayOptions o;
    std::string problem = ParsePlayOptions(args, file, o);
    if (!problem.empty())
        return CliUsage(self, problem);

    Config config = LoadConfig();
    MidiOutOptions outOptions;
    outOptions.api = config.MidiApi;
    outOptions.synth.soundFont = config.SoundFontPath();
    outOptions.synth.audioDriver = config.AudioDriver;
    outOptions.clientName = "vardel-cli";
    for (int p = 0; p < 4; ++p)
        outOptions.ports.push_back({config.PortDevice(p), config.PortName(p)});
    // The four ports start out from the settings, and --port then replaces single entries; if a
    // port is given twice, the last one wins.
    for (const auto& [port, device] : o.ports) {
        int number = 0;
        // A number is taken as the device number without a lookup. Anything else is looked up
        // among the output names of the chosen API.
        if (CliParseInt(device, number))
            outOptions.ports[static_cast<size_t>(port)] = {number, ""};
        else {
            auto names = MidiDevices::OutputNames(MidiDevices::ChooseApi(config.MidiApi));
            int found = MidiDevices::Resolve({-2, device}, names);
            // The MIDI mapper's name may be missing from the list, so it alone is accepted without
            // a match and gets its fixed id.
            if (found < 0 && device != MidiDevices::MidiMapperName)
                return CliFail(file, "no MIDI output device named '" + device + "'");
            outOptions.ports[static_cast<size_t>(port)] = {found < 0 ? MidiDevices::MidiMapperId : found, device};
        }
    }

    VDLFile& song = CliSong();
    // CliOpenSong has already printed the error, so only the exit code is left to return.
    if (!CliOpenSong(file, song))
        return 1;
    // The player holds plain pointers to out, modules, messages and config. They are declared
    // before it so that they are destroyed after it; keep that order.
    MIDIOut out(outOptions);
    // A port that fails to open is reported but does not stop playback, which is why the result of
    // CliFail is dropped.
    for (const auto& line : out.FailureDetails())
        CliFail(file, "MIDI port not opened", line);
    auto modules = CliLoadModules();
    MessageQueue messages;
    Player player(PlayerApplication {&messages, modules.get(), &config}, &out);
    player.SetSong(&song);
    // The scale is in 256ths: 100 percent gives 256, 150 gives 384, and 10 gives 25 because the
    // division truncates.
    player.SetTempoScale(static_cast<uint32_t>(o.tempoPercent * 256 / 100));
    for (int t : o.mute)
        player.SetMute(t, true);
    if (o.solo > 0)
        player.Solo(o.solo);
    player.SetEndNotify(&messages);

    // Time of the latest closing event among the tracks. It only scales the progress bar; the end
    // of playback is decided by the player.
    uint32_t songEnd = 0;
    for (int t = 0; t < song.TrackCount(); ++t) {
        const EventList& events = song.Events(t);
        if (events.Count())
            songEnd = std::max(songEnd, events.Get(events.Count() - 1)->time);
    }

    // Installed just before playback starts, so that from here on an interrupt leaves through the
    // silencing code below instead of killing the process with notes sounding.
    std::signal(SIGINT, OnInterrupt);
    std::signal(SIGTERM, OnInterrupt);
    // --loop takes precedence: --from and --to are not looked at when it is given.
    if (o.hasLoop) {
        player.SetLoopRange(o.loopStart, o.loopEnd);
        player.PlayLoop();
    } else {
        if (o.hasFrom)
            player.PlayAtHS(o.from.measure, o.from.tick);
        // A start alone only moves the position while stopped: play from there to the end.
        if (o.hasTo)
            player.PlayTo(o.to.measure, o.to.tick);
        else
            player.Resume();
    }
    const bool terminal = ::isatty(STDERR_FILENO);
    while (!interrupted.load()) {
        // The engine posts UM_PLAYED (0, 0) to endNotify when it stops by itself.
        bool ended = false;
        // The whole queue is emptied on each pass. An end message counts only if the player is not
        // playing at that moment.
        while (auto m = messages.Take(0))
            if (m->message == UM_PLAYED && m->wParam == 0 && m->lParam == 0 && !player.Playing())
                ended = true;
        // The second test ends the wait even when no end message was seen, once neither playback
        // nor the timer is running.
        if (ended || (!player.Playing() && !player.TimerRunning()))
            break;
        if (terminal)
            StatusLine(player, songEnd);
        // Bounds how late an interrupt or the end of the song is noticed: about a tenth of a
        // second.
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    // Pausing comes first, so that the player does not start new notes after the silencing.
    player.Pause();
    player.SilenceAll();
    if (terminal)
        std::fprintf(stderr, "\n");
    if (const uint32_t dropped = player.DroppedNotes())
        std::fprintf(stderr, "vardel-cli: %s: warning: %u notes not played (more than %d held on one track)\n",
            file.c_str(), dropped, Player::NoteSlots);
    if (o.verbose) {
        if (out.LatencyUs() > 0)
            std::fprintf(stderr, "vardel-cli: %s: JACK: latency %.2f ms, %llu xruns\n", file.c_str(),
                double(out.LatencyUs()) / 1000.0, static_cast<unsigned long long>(out.Xruns()));
        for (int port = 0; port < 4; ++port)
            if (out.IsOpen(port))
                std::fprintf(
                    stderr, "vardel-cli: %s: port %c: %s\n", file.c_str(), 'A' + port, out.DeviceName(port).c_str());
    }
    // Messages a port could not carry (each port notes its first drop).
    for (const auto& line : out.DropDetails())
        std::fprintf(stderr, "vardel-cli: %s: warning: %s\n", file.c_str(), line.c_str());
    // Unopened ports, dropped notes and an interrupt do not change the exit code.
    return 0;
}

// Exports the song to a MIDI image in memory and lets FluidSynth render that to the output path.
// No MIDI device is involved.
int CliRender(const std::vector<std::string>& args)
{
    const CliCommand& self = CliCommandNamed("render");
    std::vector<std::string> positional;
    std::string soundFont;
    for (size_t i = 0; i < args.size(); ++i) {
        // As the very last argument, "--soundfont" has no value to take and falls through to the
        // unknown option error.
        if (args[i] == "--soundfont" && i + 1 < args.size())
            soundFont = args[++i];
        else if (args[i].rfind("--soundfont=", 0) == 0)
            soundFont = args[i].substr(12);
        else if (args[i].rfind("--", 0) == 0)
            return CliUsage(self, "unknown option " + args[i]);
        else
            positional.push_back(args[i]);
    }
    if (positional.size() != 2)
        return CliUsage(self, "expects a song file and an output .wav file");
    const std::string& in = positional[0];
    const std::string& out = positional[1];
    // The settings are read only when the command line names no SoundFont.
    if (soundFont.empty())
        soundFont = LoadConfig().SoundFontPath();

    VDLFile& song = CliSong();
    if (!CliOpenSong(in, song))
        return 1;
    auto modules = CliLoadModules();
    // The engine renders the song (virtual controls and templates expanded) to
    // MIDI; FluidSynth's sequencer plays that into a WAV file as fast as it can.
    std::vector<uint8_t> smf = ExportSMF(song, modules.get());

    // Must succeed before the first fluid_ call below.
    if (!FluidSynthLibrary::Load())
        return CliFail(out, SongFileMessages::Failed, FluidSynthLibrary::Error());
    fluid_set_log_function(FLUID_WARN, nullptr, nullptr);
    fluid_set_log_function(FLUID_INFO, nullptr, nullptr);
    // The file name and type have to be set before the renderer is created. The "sample" timing
    // source makes the player advance with the rendered samples rather than the clock, which lets
    // it run faster than real time.
    fluid_settings_t* settings = new_fluid_settings();
    fluid_settings_setstr(settings, "audio.file.name", out.c_str());
    fluid_settings_setstr(settings, "audio.file.type", "wav");
    fluid_settings_setstr(settings, "player.timing-source", "sample");
    fluid_settings_setint(settings, "synth.lock-memory", 0);
    fluid_synth_t* synth = new_fluid_synth(settings);
    int result = 0;
    if (fluid_synth_sfload(synth, soundFont.c_str(), 1) == FLUID_FAILED) {
        result = CliFail(soundFont, "the SoundFont cannot be loaded");
    } else {
        fluid_player_t* player = new_fluid_player(synth);
        fluid_file_renderer_t* renderer = new_fluid_file_renderer(synth);
        if (!renderer || fluid_player_add_mem(player, smf.data(), smf.size()) != FLUID_OK) {
            result = CliFail(out, SongFileMessages::WriteError, "cannot create the WAV file");
        } else {
            fluid_player_play(player);
            const bool terminal = ::isatty(STDERR_FILENO);
            int total = fluid_player_get_total_ticks(player);
            int blocks = 0;
            while (fluid_player_get_status(player) == FLUID_PLAYER_PLAYING) {
                if (fluid_file_renderer_process_block(renderer) != FLUID_OK)
                    break;
                // The counter keeps terminal output rare, and total > 0 guards the division.
                if (terminal && ++blocks % 2000 == 0 && total > 0)
                    std::fprintf(stderr, "\rrendering %3d%%", fluid_player_get_current_tick(player) * 100 / total);
            }
            // Two seconds more, so the last notes ring out.
            double sampleRate = 44100;
            fluid_settings_getnum(settings, "synth.sample-rate", &sampleRate);
            int period = 64;
            fluid_settings_getint(settings, "audio.period-size", &period);
            // With 44100 Hz and a period of 64 this is 1378 blocks. The initial values of
            // sampleRate and period serve as fallbacks if a setting cannot be read.
            for (int i = 0; i < static_cast<int>(2 * sampleRate / period); ++i)
                fluid_file_renderer_process_block(renderer);
            if (terminal)
                std::fprintf(stderr, "\rrendering 100%%\n");
        }
        // Torn down in reverse order of creation, since renderer and player use the synth and the
        // synth uses the settings. The renderer can be null here when its creation failed.
        if (renderer)
            delete_fluid_file_renderer(renderer);
        delete_fluid_player(player);
    }
    delete_fluid_synth(synth);
    delete_fluid_settings(settings);
    return result;
}
