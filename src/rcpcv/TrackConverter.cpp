/*
 * Plays one song track through and writes it as SMF events. Convert resets the per-track state,
 * then takes record indices from the flattener; for each it writes the note-offs that are due,
 * lets Execute act on the record, and moves the clock on by the record's step. Notes are tracked
 * in slots and in a queue of pending ends, which lets a repeated key extend a sounding note. Tempo
 * and key changes go to the shared conductor list instead of the track. Parameter commands may
 * just store address or device bytes that later commands send.
 */
#include "rcpcv/TrackConverter.h"

#include <algorithm>
#include <cstdio>

#include "rcpcv/Diagnostics.h"
#include "rcpcv/SysExTemplate.h"
#include "rcpcv/TrackFlattener.h"

namespace rcpcv {
namespace {

constexpr int Keys = 128;
// A slot index is (port * 16 + channel) * 128 + key, so port 1, channel 2, key 60 gives 2364. The
// largest index, 4095, fits the uint16_t used in touched and pending.
constexpr int Slots = 2 * 16 * Keys; // port x channel x key

// True when each value fits in 7 bits. Message bytes are checked this way before they are cast,
// because a data byte with bit 7 set would be read as a status byte.
bool DataBytes(std::initializer_list<unsigned> values)
{
    for (unsigned v : values)
        if (v > 0x7F)
            return false;
    return true;
}

} // namespace

TrackConverter::TrackConverter(const RcpSong& song, const ConvertOptions& options, bool usesPortB,
    ConversionBudget& budget, std::vector<ConductorEvent>& conductor, std::vector<std::string>& warnings)
    : song(song),
      options(options),
      usesPortB(usesPortB),
      budget(budget),
      conductor(conductor),
      warnings(warnings),
      slots(Slots)
{}

// Prefixes the track's position in the file, counted from 1, and drops the text once the warning
// list is full.
void TrackConverter::Warn(const std::string& text)
{
    if (WarningsFull())
        return;
    AddWarning(warnings, "track " + std::to_string(trackIndex + 1) + ": " + text);
}

// Returns false when the tick limit or the budget cut the track short. Even then the sounding
// notes are handled and the end-of-track event is written, so out and endTick can still be used.
bool TrackConverter::Convert(std::size_t index, SmfTrackWriter& out, int64_t& endTick, bool& hasMusic)
{
    const RcpTrack& track = song.tracks[index];
    this->track = &track;
    trackIndex = index;
    this->out = &out;
    clock = track.stPlus;
    transposeEnabled = track.TransposeEnabled();
    // A key byte with bit 7 set turns off the song's playBias as well as the track's own offset.
    // Otherwise the two add up: key byte 7C is -4, and with a playBias of 2 the track moves by -2.
    transpose = transposeEnabled ? track.KeyOffset() + song.playBias : 0;
    channelOn = track.channelByte < 0x20;
    // Channel byte 13 hex gives port 1, channel 3. A byte of 20 hex or more leaves the track
    // without output until a MIDI channel command turns it on.
    port = channelOn ? track.channelByte >> 4 : 0;
    channel = channelOn ? track.channelByte & 0x0F : 0;
    // smfPort is the port the SMF track is currently set to, as opposed to port, which the next
    // note will use. SetPort and FlushNoteOffs compare against it to decide whether a port event
    // is needed.
    smfPort = port;
    rolDev = 0x10, rolModel = 0x16, rolHigh = 0x00, rolMid = 0x10;
    yamDev = 0x10, yamModel = 0x4C, yamHigh = 0x00, yamMid = 0x00;
    // Only the slots the previous track used need clearing.
    for (uint16_t i : touched)
        slots[i] = Slot {};
    touched.clear();
    pending = {};
    seq = 0;
    latestEnd = 0;
    musicEvents = 0;
    droppedNotes = 0;

    if (!track.comment.empty())
        out.Meta(0, 0x03, reinterpret_cast<const uint8_t*>(track.comment.data()), track.comment.size());
    if (usesPortB)
        out.Meta(0, 0x21, {static_cast<uint8_t>(smfPort)});
    // Counted after the name and port events, so that these do not make an otherwise empty track
    // look like music.
    const std::size_t baseEvents = out.EventCount();

    bool ok = true;
    // A muted track is skipped entirely, as the sequencer does when playing it.
    if (!track.Muted()) {
        TrackFlattener flattener(track.records, song.layout, song.timebase,
            song.layout == RecordLayout::Six && song.declaredTracks <= 18, options.loops, &budget.records);
        for (;;) {
            const int next = flattener.Next();
            if (next == TrackFlattener::End)
                break;
            if (next == TrackFlattener::BudgetExhausted) {
                ok = false;
                break;
            }
            if (next == TrackFlattener::MeasureEnd)
                continue;
            const RcpRecord& r = track.records[static_cast<std::size_t>(next)];
            // Must run before Execute: a note ending exactly at this tick is closed first, so the
            // same key can start afresh. With step 48, a gate of 48 gives two separate notes,
            // while a gate of 49 leaves the first one sounding and ties them.
            FlushNoteOffs(clock, false);
            Execute(static_cast<std::size_t>(next));
            // The step is added after the record has run, so its events fall at the start of its
            // step. For commands whose step field is not a time, the clock stays put.
            if (AdvancesTime(r.cmd))
                clock += r.step;
            if (clock > ConversionBudget::MaxTick || budget.exceeded) {
                ok = false;
                break;
            }
        }
        if (flattener.GuardedLoops() > 0)
            Warn(std::to_string(flattener.GuardedLoops()) + " loop(s) too long to expand; played twice");
        if (flattener.IgnoredSameMeasures() > 0)
            Warn(std::to_string(flattener.IgnoredSameMeasures())
                + " same-measure record(s) with no valid target ignored");
    }
    // With all set, the tick argument is ignored and each note still sounding gets its note-off at
    // its own end, even when that lies beyond the clock.
    FlushNoteOffs(0, true);
    if (droppedNotes > 0)
        Warn(std::to_string(droppedNotes) + " note(s) dropped (key or velocity out of range)");
    // A last note may ring on past the final step, so the track ends at the later of the clock and
    // the latest gate end.
    endTick = std::max<int64_t>(Now(), latestEnd);
    if (endTick > ConversionBudget::MaxTick)
        endTick = ConversionBudget::MaxTick;
    out.EndOfTrack(endTick);
    // The extra 1 is the end-of-track event just written, which counts as an event too.
    hasMusic = out.EventCount() > baseEvents + 1;
    return ok && !budget.exceeded;
}

// Writes the note-offs that are due at or before upTo, or all of them. Stopping at the first later
// entry relies on pending handing out the earliest end first.
void TrackConverter::FlushNoteOffs(int64_t upTo, bool all)
{
    while (!pending.empty()) {
        const Pending p = pending.top();
        if (!all && p.end > upTo)
            break;
        pending.pop();
        Slot& s = slots[p.slot];
        // Each note or tie queues its own entry, and the slot's generation matches just the
        // newest. Older entries are dropped here, without a note-off.
        if (!s.on || s.generation != p.generation)
            continue; // extended by a tie since
        s.on = false;
        // Undoes the slot index: 2364 gives port 1, channel 2, key 60.
        const int port = p.slot / (16 * Keys);
        const uint8_t ch = static_cast<uint8_t>((p.slot / Keys) % 16);
        const uint8_t key = static_cast<uint8_t>(p.slot % Keys);
        // A negative start offset can put a note's end before tick 0, which the file cannot
        // express.
        const int64_t tick = p.end < 0 ? 0 : p.end;
        // The note-off goes where the note-on went, even after an E6 changed channel or port.
        const bool otherPort = usesPortB && port != smfPort;
        // Switches the port for this one event and back again afterwards, so smfPort still matches
        // what the track bytes say.
        if (otherPort)
            out->Meta(tick, 0x21, {static_cast<uint8_t>(port)});
        // In MIDI a note-on with velocity 0 acts as a note-off, so both forms end the note.
        if (options.noteOffAsNoteOn)
            out->Channel(tick, {static_cast<uint8_t>(0x90 | ch), key, 0x00});
        else
            out->Channel(tick, {static_cast<uint8_t>(0x80 | ch), key, 0x40});
        if (otherPort)
            out->Meta(tick, 0x21, {static_cast<uint8_t>(smfPort)});
    }
}

// Starts a note or ties it to one already sounding on the same port, channel and key. It relies on
// Convert having flushed the ends due at this tick, or a finished note would be taken for a tie.
void TrackConverter::Note(const RcpRecord& r)
{
    const unsigned gate = r.gate;
    const unsigned vel = r.vel;
    if (gate == 0 || vel == 0)
        return; // a rest
    if (!channelOn)
        return;
    const int key = r.cmd + transpose;
    // The transposed key is checked, not the written one: key 120 with a transposition of 12 is
    // dropped. Dropped notes are counted and reported in one warning at the end of the track.
    if (vel > 127 || key < 0 || key > 127) {
        ++droppedNotes;
        return;
    }
    const int slotIndex = (port * 16 + channel) * Keys + key;
    Slot& s = slots[slotIndex];
    // Lists the slot once per track, so that the next Convert clears these slots instead of all
    // 4096.
    if (!s.touched) {
        s.touched = true;
        touched.push_back(static_cast<uint16_t>(slotIndex));
    }
    const int64_t end = clock + static_cast<int64_t>(gate);
    if (s.on) {
        // Same key still sounding: a tie. No new note-on; the note now ends with this gate.
        s.end = end;
    } else {
        out->Channel(
            Now(), {static_cast<uint8_t>(0x90 | channel), static_cast<uint8_t>(key), static_cast<uint8_t>(vel)});
        ++musicEvents;
        s.on = true;
        s.end = end;
    }
    // Makes any entry already queued for this slot stale. For example, gate 96 at tick 0 and again
    // at tick 48 queues ends at 96 and 144; the one at 96 no longer matches, so the note-off comes
    // at 144.
    ++s.generation;
    pending.push(Pending {end, seq++, static_cast<uint16_t>(slotIndex), s.generation});
    if (end > latestEnd)
        latestEnd = end;
}

// Writes a port event when the port really changes. Without port B in use, the change is
// remembered but no event is written.
void TrackConverter::SetPort(int port)
{
    if (port == smfPort)
        return;
    smfPort = port;
    if (usesPortB)
        out->Meta(Now(), 0x21, {static_cast<uint8_t>(port)});
}

void TrackConverter::SetChannel(unsigned value)
{
    // Value 0 turns output off, 1 to 16 select port 0 and 17 to 32 port 1; 20 gives port 1,
    // channel 3. Notes already sounding keep their slot, so they still end on the old channel.
    if (value == 0) {
        channelOn = false;
    } else if (value <= 32) {
        channelOn = true;
        port = static_cast<int>((value - 1) >> 4);
        channel = static_cast<int>((value - 1) & 0x0F);
        SetPort(port);
    } else {
        Warn("MIDI channel command with value " + std::to_string(value) + " ignored");
    }
}

// Sends a channel message at the current tick, or nothing while the track has no output. Callers
// check the data bytes beforehand.
void TrackConverter::ChannelMessage(std::initializer_list<uint8_t> bytes)
{
    if (!channelOn)
        return;
    out->Channel(Now(), bytes);
    ++musicEvents;
}

void TrackConverter::SendSysEx(const std::vector<uint8_t>& message)
{
    if (!channelOn)
        return; // a track without output sends no exclusives either
    out->SysEx(Now(), message);
    ++musicEvents;
}

// Collects the data of the continuation records that directly follow index, stopping at the first
// other command. Each adds its last 2 bytes in the four-byte layout or its last 5 in the six-byte
// one, so three records give 6 or 15 bytes.
std::vector<uint8_t> TrackConverter::Continuations(std::size_t index) const
{
    std::vector<uint8_t> data;
    const auto& recs = track->records;
    for (std::size_t j = index + 1; j < recs.size() && recs[j].cmd == CmdContinuation; ++j) {
        if (song.layout == RecordLayout::Four)
            data.insert(data.end(), recs[j].raw.begin() + 2, recs[j].raw.begin() + 4);
        else
            data.insert(data.end(), recs[j].raw.begin() + 1, recs[j].raw.begin() + 6);
    }
    return data;
}

// Takes the text by value because it edits it: zero bytes become spaces, then trailing spaces go.
// Text with nothing left writes no event. Unlike messages, text is written even when the track has
// no output.
void TrackConverter::Text(uint8_t type, std::vector<uint8_t> text)
{
    for (uint8_t& c : text)
        if (c == 0)
            c = ' ';
    while (!text.empty() && text.back() == ' ')
        text.pop_back();
    if (text.empty())
        return;
    out->Meta(Now(), type, text.data(), text.size());
    ++musicEvents;
}

void TrackConverter::UserExclusive(const RcpRecord& r)
{
    // Command 93 hex picks entry 3, which the warning below calls number 4. The caller passes 90
    // to 97 hex, which keeps the index within the eight entries.
    const std::size_t n = r.cmd - CmdUserExclusive1;
    const std::vector<uint8_t>& tpl = song.userExclusive[n];
    // Unused entries hold only F7; STed2 also marks an empty entry by 00 at both ends.
    if (tpl.empty() || (tpl.front() == 0x00 && tpl.back() == 0x00))
        return;
    std::vector<uint8_t> message;
    const auto result
        = SysExTemplate::Expand(tpl.data(), tpl.size(), r.P1(), r.vel, static_cast<unsigned>(channel), message);
    if (result == SysExTemplate::Result::Invalid)
        Warn("user exclusive " + std::to_string(n + 1) + " has an invalid template or value; not sent");
    else if (result == SysExTemplate::Result::Ok)
        SendSysEx(message);
}

// Works like a user exclusive, except that the template comes from the continuation records while
// this record supplies the gt and ve values.
void TrackConverter::ChannelExclusive(std::size_t index)
{
    const RcpRecord& r = track->records[index];
    const std::vector<uint8_t> tpl = Continuations(index);
    std::vector<uint8_t> message;
    const auto result
        = SysExTemplate::Expand(tpl.data(), tpl.size(), r.P1(), r.vel, static_cast<unsigned>(channel), message);
    if (result == SysExTemplate::Result::Invalid)
        Warn("channel exclusive with an invalid template or value; not sent");
    else if (result == SysExTemplate::Result::Ok)
        SendSysEx(message);
}

// Builds the message for one parameter command. A failed range check leaves m empty, and the end
// of the method turns that into a warning instead of a message.
void TrackConverter::Yamaha(const RcpRecord& r)
{
    const uint8_t n = static_cast<uint8_t>(channel);
    const uint8_t n1 = static_cast<uint8_t>(0x10 | channel);
    unsigned pp = r.P1();
    const unsigned dd = r.vel;
    std::vector<uint8_t> m;
    switch (r.cmd) {
    case 0xC0:
    case 0xC1:
    case 0xC2: {
        // DX7 parameter numbers reach 155: bit 7 travels in the group byte.
        if (song.layout == RecordLayout::Six && r.gate > 0xFF)
            pp = 0x100;
        const uint8_t group = r.cmd == 0xC0 ? 0x08 : r.cmd == 0xC1 ? 0x00 : 0x04;
        if (pp > 0xFF || dd > 0x7F)
            break;
        // Parameter 155 with group 08 is sent as 09 1B: its bit 7 joins the group byte and the low
        // seven bits follow.
        m = {0xF0, 0x43, n1, static_cast<uint8_t>(group | (pp >> 7)), static_cast<uint8_t>(pp & 0x7F),
            static_cast<uint8_t>(dd), 0xF7};
        break;
    }
    case 0xC5:
        // FB-01 parameter: data sent as low and high nibble.
        if (pp > 0x7F)
            break;
        // Any 8-bit value fits this way: A5 hex goes out as 05 0A.
        m = {0xF0, 0x43, n1, 0x15, static_cast<uint8_t>(pp), static_cast<uint8_t>(dd & 0x0F),
            static_cast<uint8_t>(dd >> 4), 0xF7};
        break;
    case 0xC6:
        if (!DataBytes({pp, dd}))
            break;
        m = {0xF0, 0x43, 0x75, n, 0x10, static_cast<uint8_t>(pp), static_cast<uint8_t>(dd), 0xF7};
        break;
    case 0xCA:
    case 0xCB:
        if (!DataBytes({pp, dd}))
            break;
        m = {0xF0, 0x43, n1, 0x10, static_cast<uint8_t>(r.cmd == 0xCA ? 0x7B : 0x7C), static_cast<uint8_t>(pp),
            static_cast<uint8_t>(dd), 0xF7};
        break;
    // Reached by C3, C7 to C9 and CC to CF, which share one message form and differ in the sub
    // byte. Since Execute keeps C4 out, CF is what remains for the inner default.
    default: {
        uint8_t sub;
        switch (r.cmd) {
        case 0xC3:
            sub = 0x11;
            break; // TX function
        case 0xC7:
            sub = 0x12;
            break; // TX81Z VCED
        case 0xC8:
            sub = 0x13;
            break; // TX81Z ACED
        case 0xC9:
            sub = 0x10;
            break; // TX81Z PCED
        case 0xCC:
            sub = 0x1B;
            break; // DX7-II remote switch
        case 0xCD:
            sub = 0x18;
            break; // DX7-II ACED
        case 0xCE:
            sub = 0x19;
            break; // DX7-II PCED
        default:
            sub = 0x1A;
            break; // CF: TX802 PCED
        }
        if (!DataBytes({pp, dd}))
            break;
        m = {0xF0, 0x43, n1, sub, static_cast<uint8_t>(pp), static_cast<uint8_t>(dd), 0xF7};
        break;
    }
    }
    if (m.empty())
        Warn("Yamaha parameter command with out-of-range values ignored");
    else
        SendSysEx(m);
}

// Carries out one record at the current tick without moving the clock. Most cases return; those
// that break out of the switch share the out-of-range warning at the end.
void TrackConverter::Execute(std::size_t index)
{
    const RcpRecord& r = track->records[index];
    const uint8_t cmd = r.cmd;
    const unsigned p1 = r.P1();
    const unsigned p2 = r.vel;
    const uint8_t ch = static_cast<uint8_t>(channel);
    if (cmd < 0x80) {
        Note(r);
        return;
    }
    if (cmd >= 0x90 && cmd <= 0x97) {
        UserExclusive(r);
        return;
    }
    if (cmd >= 0xC0 && cmd <= 0xCF && cmd != 0xC4) {
        Yamaha(r);
        return;
    }
    switch (cmd) {
    case CmdChannelExclusive:
        ChannelExclusive(index);
        return;
    case CmdExternal: {
        // External command text (MCI / RUN) has no MIDI meaning; kept as a cue point.
        Text(0x07, Continuations(index));
        return;
    }
    // Stores the upper address bytes for later D2 and D3 commands and sends nothing. The values
    // are not checked until one of those uses them.
    case 0xD0:
        yamHigh = static_cast<uint8_t>(p1);
        yamMid = static_cast<uint8_t>(p2);
        return;
    case 0xD1:
        yamDev = static_cast<uint8_t>(p1);
        yamModel = static_cast<uint8_t>(p2);
        return;
    case 0xD2:
    case 0xD3: {
        // D2 uses the device and model set by D1, while D3 has fixed ones. Both take the address
        // bytes from D0.
        const uint8_t dev = cmd == 0xD2 ? yamDev : 0x10;
        const uint8_t model = cmd == 0xD2 ? yamModel : 0x4C;
        if (!DataBytes({dev, model, yamHigh, yamMid, p1, p2})) {
            Warn("Yamaha/XG parameter with out-of-range values ignored");
            return;
        }
        std::vector<uint8_t> m
            = {0xF0, 0x43, dev, model, yamHigh, yamMid, static_cast<uint8_t>(p1), static_cast<uint8_t>(p2)};
        if (cmd == 0xD2 && options.yamahaChecksum)
            m.push_back(static_cast<uint8_t>((0x80 - ((yamHigh + yamMid + p1 + p2) & 0x7F)) & 0x7F));
        m.push_back(0xF7);
        SendSysEx(m);
        return;
    }
    case 0xDC:
        if (!DataBytes({p1, p2})) {
            Warn("MKS-7 parameter with out-of-range values ignored");
            return;
        }
        SendSysEx({0xF0, 0x41, 0x32, ch, static_cast<uint8_t>(p1), static_cast<uint8_t>(p2), 0xF7});
        return;
    case 0xDD:
        rolHigh = static_cast<uint8_t>(p1);
        rolMid = static_cast<uint8_t>(p2);
        return;
    case 0xDE: {
        if (!DataBytes({rolDev, rolModel, rolHigh, rolMid, p1, p2})) {
            Warn("Roland parameter with out-of-range values ignored");
            return;
        }
        // The checksum brings address and data to a multiple of 128; device and model are left
        // out. For 40 01 30 03 the sum is 74 hex, so the byte is 0C.
        const uint8_t sum = static_cast<uint8_t>((0x80 - ((rolHigh + rolMid + p1 + p2) & 0x7F)) & 0x7F);
        SendSysEx({0xF0, 0x41, rolDev, rolModel, 0x12, rolHigh, rolMid, static_cast<uint8_t>(p1),
            static_cast<uint8_t>(p2), sum, 0xF7});
        return;
    }
    case 0xDF:
        rolDev = static_cast<uint8_t>(p1);
        rolModel = static_cast<uint8_t>(p2);
        return;
    case 0xE1:
    case 0xE2:
        if (!DataBytes({p1, p2})) {
            Warn("bank/program change with out-of-range values ignored");
            return;
        }
        // The bank select has to come before the program change, as a receiver applies the bank
        // with the next program change. E1 sets controller 32, the low bank byte, and E2
        // controller 0, the high one.
        ChannelMessage({static_cast<uint8_t>(0xB0 | ch), static_cast<uint8_t>(cmd == 0xE1 ? 0x20 : 0x00),
            static_cast<uint8_t>(p2)});
        ChannelMessage({static_cast<uint8_t>(0xC0 | ch), static_cast<uint8_t>(p1)});
        return;
    case CmdKeyScan: // an editor screen action; nothing to play
        return;
    case CmdMidiChannel:
        SetChannel(p1);
        return;
    case CmdTempo: {
        // The six-byte layout has a 16-bit ratio, so the whole gate is read; P1 would cut 100 hex
        // down to 0.
        const uint32_t ratio = song.layout == RecordLayout::Four ? r.raw[2] : r.gate;
        if (ratio == 0) {
            Warn("tempo change with ratio 0 ignored");
            return;
        }
        ConductorEvent e;
        e.kind = ConductorEvent::Kind::Tempo;
        e.tick = Now();
        e.ratio = ratio;
        e.gradation = static_cast<uint8_t>(p2);
        // The event is left out when the budget refuses it. Tempo changes count even on a track
        // without output.
        if (budget.SpendConductor())
            conductor.push_back(e);
        return;
    }
    case 0xEA:
        if (!DataBytes({p1}))
            break;
        ChannelMessage({static_cast<uint8_t>(0xD0 | ch), static_cast<uint8_t>(p1)});
        return;
    case 0xEB:
        if (!DataBytes({p1, p2}))
            break;
        ChannelMessage({static_cast<uint8_t>(0xB0 | ch), static_cast<uint8_t>(p1), static_cast<uint8_t>(p2)});
        return;
    case 0xEC:
        if (!DataBytes({p1}))
            break; // MT-32 user-bank tones (p1 >= 80h) are not converted
        ChannelMessage({static_cast<uint8_t>(0xC0 | ch), static_cast<uint8_t>(p1)});
        return;
    case 0xED:
        if (!DataBytes({p1, p2}))
            break;
        ChannelMessage({static_cast<uint8_t>(0xA0 | ch), static_cast<uint8_t>(p1), static_cast<uint8_t>(p2)});
        return;
    case 0xEE:
        if (!DataBytes({p1, p2}))
            break;
        // Pitch bend sends its low seven bits first, so the centre is p1 = 0 and p2 = 40 hex.
        ChannelMessage({static_cast<uint8_t>(0xE0 | ch), static_cast<uint8_t>(p1), static_cast<uint8_t>(p2)});
        return;
    case CmdMusicKey: {
        ConductorEvent e;
        e.kind = ConductorEvent::Kind::Key;
        e.tick = Now();
        // The key code sits in the step field, which for this command does not move the clock.
        e.key = static_cast<uint8_t>(r.step & 0xFF);
        if (budget.SpendConductor())
            conductor.push_back(e);
        return;
    }
    case CmdComment: {
        std::vector<uint8_t> text;
        if (song.layout == RecordLayout::Four)
            text.assign(r.raw.begin() + 2, r.raw.begin() + 4);
        else
            text.assign(r.raw.begin() + 1, r.raw.begin() + 6);
        const std::vector<uint8_t> more = Continuations(index);
        // The comment starts in the record itself and runs on through its continuations, so the
        // pieces are joined before Text trims them.
        text.insert(text.end(), more.begin(), more.end());
        Text(0x01, std::move(text));
        return;
    }
    // Nothing to write here: the flattener decides where the track stops, and Convert adds the
    // end-of-track event.
    case CmdMeasureEnd:
    case CmdTrackEnd:
    case CmdTrackEndAlt:
        return;
    default: {
        // Saves building the text when Warn would drop it anyway.
        if (WarningsFull())
            return;
        char code[8];
        std::snprintf(code, sizeof code, "%02X", cmd);
        Warn(std::string("unknown command ") + code + " ignored");
        return;
    }
    }
    // Reached by the breaks in EA to EE, whose data bytes did not fit in 7 bits.
    Warn("channel message with out-of-range values ignored");
}

} // namespace rcpcv
