#!/usr/bin/env python3
"""Writes the module tables, instrument lists, control definitions and vardel.ini
shipped with Vardel, as Shift-JIS (cp932) text with CR LF line ends.

The names and messages come from the public MIDI standards: the General MIDI
Level 1 sound set and percussion map, the MIDI 1.0 controller list, the GS and
XG system exclusive and NRPN formats. Run it from anywhere: python3 data/generate.py
"""
import os

HERE = os.path.dirname(os.path.abspath(__file__))
NAME_BYTES = 26

GM_PROGRAMS = [
    "Acoustic Grand Piano", "Bright Acoustic Piano", "Electric Grand Piano", "Honky-tonk Piano",
    "Electric Piano 1", "Electric Piano 2", "Harpsichord", "Clavi",
    "Celesta", "Glockenspiel", "Music Box", "Vibraphone",
    "Marimba", "Xylophone", "Tubular Bells", "Dulcimer",
    "Drawbar Organ", "Percussive Organ", "Rock Organ", "Church Organ",
    "Reed Organ", "Accordion", "Harmonica", "Tango Accordion",
    "Acoustic Guitar (nylon)", "Acoustic Guitar (steel)", "Electric Guitar (jazz)", "Electric Guitar (clean)",
    "Electric Guitar (muted)", "Overdriven Guitar", "Distortion Guitar", "Guitar harmonics",
    "Acoustic Bass", "Electric Bass (finger)", "Electric Bass (pick)", "Fretless Bass",
    "Slap Bass 1", "Slap Bass 2", "Synth Bass 1", "Synth Bass 2",
    "Violin", "Viola", "Cello", "Contrabass",
    "Tremolo Strings", "Pizzicato Strings", "Orchestral Harp", "Timpani",
    "String Ensemble 1", "String Ensemble 2", "SynthStrings 1", "SynthStrings 2",
    "Choir Aahs", "Voice Oohs", "Synth Voice", "Orchestra Hit",
    "Trumpet", "Trombone", "Tuba", "Muted Trumpet",
    "French Horn", "Brass Section", "SynthBrass 1", "SynthBrass 2",
    "Soprano Sax", "Alto Sax", "Tenor Sax", "Baritone Sax",
    "Oboe", "English Horn", "Bassoon", "Clarinet",
    "Piccolo", "Flute", "Recorder", "Pan Flute",
    "Blown Bottle", "Shakuhachi", "Whistle", "Ocarina",
    "Lead 1 (square)", "Lead 2 (sawtooth)", "Lead 3 (calliope)", "Lead 4 (chiff)",
    "Lead 5 (charang)", "Lead 6 (voice)", "Lead 7 (fifths)", "Lead 8 (bass + lead)",
    "Pad 1 (new age)", "Pad 2 (warm)", "Pad 3 (polysynth)", "Pad 4 (choir)",
    "Pad 5 (bowed)", "Pad 6 (metallic)", "Pad 7 (halo)", "Pad 8 (sweep)",
    "FX 1 (rain)", "FX 2 (soundtrack)", "FX 3 (crystal)", "FX 4 (atmosphere)",
    "FX 5 (brightness)", "FX 6 (goblins)", "FX 7 (echoes)", "FX 8 (sci-fi)",
    "Sitar", "Banjo", "Shamisen", "Koto",
    "Kalimba", "Bag pipe", "Fiddle", "Shanai",
    "Tinkle Bell", "Agogo", "Steel Drums", "Woodblock",
    "Taiko Drum", "Melodic Tom", "Synth Drum", "Reverse Cymbal",
    "Guitar Fret Noise", "Breath Noise", "Seashore", "Bird Tweet",
    "Telephone Ring", "Helicopter", "Applause", "Gunshot",
]
assert len(GM_PROGRAMS) == 128

GM_DRUMS = {
    35: "Acoustic Bass Drum", 36: "Bass Drum 1", 37: "Side Stick", 38: "Acoustic Snare",
    39: "Hand Clap", 40: "Electric Snare", 41: "Low Floor Tom", 42: "Closed Hi Hat",
    43: "High Floor Tom", 44: "Pedal Hi-Hat", 45: "Low Tom", 46: "Open Hi-Hat",
    47: "Low-Mid Tom", 48: "Hi-Mid Tom", 49: "Crash Cymbal 1", 50: "High Tom",
    51: "Ride Cymbal 1", 52: "Chinese Cymbal", 53: "Ride Bell", 54: "Tambourine",
    55: "Splash Cymbal", 56: "Cowbell", 57: "Crash Cymbal 2", 58: "Vibraslap",
    59: "Ride Cymbal 2", 60: "Hi Bongo", 61: "Low Bongo", 62: "Mute Hi Conga",
    63: "Open Hi Conga", 64: "Low Conga", 65: "High Timbale", 66: "Low Timbale",
    67: "High Agogo", 68: "Low Agogo", 69: "Cabasa", 70: "Maracas",
    71: "Short Whistle", 72: "Long Whistle", 73: "Short Guiro", 74: "Long Guiro",
    75: "Claves", 76: "Hi Wood Block", 77: "Low Wood Block", 78: "Mute Cuica",
    79: "Open Cuica", 80: "Mute Triangle", 81: "Open Triangle",
}

# GS variation tones (bank select MSB = variation number, capital tone = GM name).
GS_VARIATIONS = {
    1: {8: "Piano 1w", 16: "Piano 1d"}, 2: {8: "Piano 2w"}, 3: {8: "Piano 3w"}, 4: {8: "Honky-tonk w"},
    5: {8: "Detuned EP 1", 16: "E.Piano 1w", 24: "60's E.Piano"}, 6: {8: "Detuned EP 2", 16: "E.Piano 2w"},
    7: {8: "Coupled Hps.", 16: "Harpsi.w", 24: "Harpsi.o"}, 12: {8: "Vib.w"}, 13: {8: "Marimba w"},
    15: {8: "Church Bell", 9: "Carillon"},
    17: {8: "Detuned Or.1", 16: "60's Organ 1", 32: "Organ 4"}, 18: {8: "Detuned Or.2", 32: "Organ 5"},
    20: {8: "Church Org.2", 16: "Church Org.3"}, 22: {8: "Accordion It"},
    25: {8: "Ukulele", 16: "Nylon Gt.o", 32: "Nylon Gt.2"}, 26: {8: "12-str.Gt", 16: "Mandolin"},
    27: {8: "Hawaiian Gt."}, 28: {8: "Chorus Gt."}, 29: {8: "Funk Gt."}, 31: {8: "Feedback Gt."},
    32: {8: "Gt. Feedback"}, 39: {1: "SynthBass101", 8: "Synth Bass 3"},
    40: {8: "Synth Bass 4", 16: "Rubber Bass"}, 41: {8: "Slow Violin"}, 49: {8: "Orchestra"},
    51: {8: "Syn.Strings3"}, 53: {32: "Choir Aahs 2"}, 58: {1: "Trombone 2"}, 61: {1: "French Horn 2"},
    62: {8: "Brass 2"}, 63: {8: "Synth Brass3", 16: "AnalogBrass1"}, 64: {8: "Synth Brass4", 16: "AnalogBrass2"},
    81: {1: "Square", 8: "Sine Wave"}, 82: {1: "Saw", 8: "Doctor Solo"}, 99: {1: "Syn Mallet"},
    103: {1: "Echo Bell", 2: "Echo Pan"}, 105: {1: "Sitar 2"}, 108: {8: "Taisho Koto"},
    116: {8: "Castanets"}, 117: {8: "Concert BD"}, 118: {8: "Melo. Tom 2"}, 119: {8: "808 Tom"},
    121: {1: "Gt.Cut Noise", 2: "String Slap"}, 122: {1: "Fl.Key Click"},
    123: {1: "Rain", 2: "Thunder", 3: "Wind", 4: "Stream", 5: "Bubble"},
    124: {1: "Dog", 2: "Horse-Gallop", 3: "Bird 2"},
    125: {1: "Telephone 2", 2: "DoorCreaking", 3: "Door", 4: "Scratch", 5: "Windchime"},
    126: {1: "Car-Engine", 2: "Car-Stop", 3: "Car-Pass", 4: "Car-Crash", 5: "Siren", 6: "Train",
          7: "Jetplane", 8: "Starship", 9: "Burst Noise"},
    127: {1: "Laughing", 2: "Screaming", 3: "Punch", 4: "Heart Beat", 5: "Footsteps"},
    128: {1: "Machine Gun", 2: "Lasergun", 3: "Explosion"},
}

GS_STANDARD_EXTRA = {27: "High Q", 28: "Slap", 29: "Scratch Push", 30: "Scratch Pull", 31: "Sticks",
                     32: "Square Click", 33: "Metronome Click", 34: "Metronome Bell", 82: "Shaker",
                     83: "Jingle Bell", 84: "Belltree", 85: "Castanets", 86: "Mute Surdo", 87: "Open Surdo"}
ROOM_TOMS = {41: "Room Low Tom 2", 43: "Room Low Tom 1", 45: "Room Mid Tom 2", 47: "Room Mid Tom 1",
             48: "Room Hi Tom 2", 50: "Room Hi Tom 1"}
ELEC_TOMS = {41: "Elec Low Tom 2", 43: "Elec Low Tom 1", 45: "Elec Mid Tom 2", 47: "Elec Mid Tom 1",
             48: "Elec Hi Tom 2", 50: "Elec Hi Tom 1"}
TR808 = {36: "808 Bass Drum", 37: "808 Rim Shot", 38: "808 Snare Drum", 41: "808 Low Tom 2", 42: "808 CHH",
         43: "808 Low Tom 1", 44: "808 CHH", 45: "808 Mid Tom 2", 46: "808 OHH", 47: "808 Mid Tom 1",
         48: "808 Hi Tom 2", 49: "808 Cymbal", 50: "808 Hi Tom 1", 56: "808 Cowbell", 62: "808 High Conga",
         63: "808 Mid Conga", 64: "808 Low Conga", 70: "808 Maracas", 75: "808 Claves"}
ORCHESTRA = {27: "Closed Hi-hat", 28: "Pedal Hi-hat", 29: "Open Hi-hat", 30: "Ride Cymbal",
             35: "Concert BD 2", 36: "Concert BD 1", 38: "Concert SD", 39: "Castanets", 40: "Concert SD",
             41: "Timpani F", 42: "Timpani F#", 43: "Timpani G", 44: "Timpani G#", 45: "Timpani A",
             46: "Timpani A#", 47: "Timpani B", 48: "Timpani c", 49: "Timpani c#", 50: "Timpani d",
             51: "Timpani d#", 52: "Timpani e", 53: "Timpani f", 57: "Concert Cymbal 2",
             59: "Concert Cymbal 1", 88: "Applause"}
SFX_NAMES = ["High Q", "Slap", "Scratch Push", "Scratch Pull", "Sticks", "Square Click", "Metronome Click",
             "Metronome Bell", "Gt. Slide", "Gt. Cut Noise Down", "Gt. Cut Noise Up", "Double Bass Slap",
             "Fl.Key Click", "Laughing", "Screaming", "Punch", "Heart Beat", "Footsteps 1", "Footsteps 2",
             "Applause", "Door Creaking", "Door", "Scratch", "Wind Chimes", "Car-Engine", "Car-Stop",
             "Car-Pass", "Car-Crash", "Siren", "Train", "Jetplane", "Helicopter", "Starship", "Gun Shot",
             "Machine Gun", "Lasergun", "Explosion", "Dog", "Horse-Gallop", "Birds", "Rain", "Thunder",
             "Wind", "Seashore", "Stream", "Bubble"]


def merged(*maps):
    out = {}
    for m in maps:
        out.update(m)
    return out


GS_STANDARD = merged(GM_DRUMS, GS_STANDARD_EXTRA)
GS_DRUM_SETS = [  # program (0-based), name, note names
    (0, "STANDARD", GS_STANDARD),
    (8, "ROOM", merged(GS_STANDARD, ROOM_TOMS)),
    (16, "POWER", merged(GS_STANDARD, ROOM_TOMS, {36: "MONDO Kick", 38: "Gated SD"})),
    (24, "ELECTRONIC", merged(GS_STANDARD, ELEC_TOMS, {36: "Elec BD", 38: "Elec SD", 52: "Reverse Cymbal"})),
    (25, "TR-808", merged(GS_STANDARD, TR808)),
    (32, "JAZZ", merged(GS_STANDARD, {35: "Jazz BD 2", 36: "Jazz BD 1"})),
    (40, "BRUSH", merged(GS_STANDARD, {35: "Jazz BD 2", 36: "Jazz BD 1", 38: "Brush Tap", 39: "Brush Slap",
                                      40: "Brush Swirl"})),
    (48, "ORCHESTRA", merged(GS_STANDARD, ORCHESTRA)),
    (56, "SFX", {39 + i: n for i, n in enumerate(SFX_NAMES)}),
]

XG_STANDARD = merged({13: "Surdo Mute", 14: "Surdo Open", 15: "Hi Q", 16: "Whip Slap", 17: "Scratch Push",
                      18: "Scratch Pull", 19: "Finger Snap", 20: "Click Noise", 21: "Metronome Click",
                      22: "Metronome Bell", 23: "Seq Click L", 24: "Seq Click H", 25: "Brush Tap",
                      26: "Brush Swirl L", 27: "Brush Slap", 28: "Brush Swirl H", 29: "Snare Roll",
                      30: "Castanet", 31: "Snare L", 32: "Sticks", 33: "Bass Drum L", 34: "Open Rim Shot"},
                     GM_DRUMS, {82: "Shaker", 83: "Jingle Bell", 84: "Bell Tree"})
XG_KITS = [(127, 0, "Standard Kit"), (127, 1, "Standard2 Kit"), (127, 8, "Room Kit"), (127, 16, "Rock Kit"),
           (127, 24, "Electro Kit"), (127, 25, "Analog Kit"), (127, 32, "Jazz Kit"), (127, 40, "Brush Kit"),
           (127, 48, "Classic Kit"), (126, 0, "SFX Kit 1"), (126, 1, "SFX Kit 2")]


def entry(kind, lsb, msb, program, note, name, grade=None):
    """A version-0 line (program counted from 1), or version 1 with a grade column."""
    b = name.encode("cp932")
    assert len(b) <= NAME_BYTES, name
    head = f"{kind} {lsb:<4d}{msb:<4d}{program + 1:<4d}{note:<4d}"
    if grade is not None:
        head += f"{grade:<4d}"
    return head + name


def write(name, lines):
    with open(os.path.join(HERE, name), "w", encoding="cp932", newline="\r\n") as f:
        for line in lines:
            f.write(line + "\n")


def gm_instruments():
    lines = ["; General MIDI 音色リスト (General MIDI Level 1)", "V 0", "O 1",
             entry("P", 0, 0, 0, 0, "General MIDI")]
    lines += [entry("M", 0, 0, p, 0, n) for p, n in enumerate(GM_PROGRAMS)]
    lines.append(entry("D", 0, 127, 0, 0, "General MIDI Drum"))
    lines += [entry("N", 0, 127, 0, k, n) for k, n in sorted(GM_DRUMS.items())]
    write("gm_inst.txt", lines)


def gs_instruments():
    # Bank map = bank select LSB (0 = the module's own map, 1 = the SC-55 map);
    # the variation number is the bank select MSB. Grade 1 marks the variations.
    lines = ["; GS 互換音源 音色リスト (キャピタル音色 = General MIDI 名、バリエーション音色)", "V 1", "O 1",
             entry("P", 0, 0, 0, 0, "GS 標準マップ", 0), entry("P", 1, 0, 0, 0, "SC-55 マップ", 0)]
    for bank_map in (0, 1):
        for p, n in enumerate(GM_PROGRAMS):
            lines.append(entry("M", bank_map, 0, p, 0, n, 0))
            for variation, vn in sorted(GS_VARIATIONS.get(p + 1, {}).items()):
                lines.append(entry("M", bank_map, variation, p, 0, vn, 1))
    # Drum sets are picked by program on the rhythm part; they are listed under
    # bank 127/0 so that the default set 127/0/0 is STANDARD.
    for program, name, notes in GS_DRUM_SETS:
        lines.append(entry("D", 0, 127, program, 0, name, 0))
    lines.append(entry("D", 0, 127, 127, 0, "CM-64/32L", 1))
    for program, name, notes in GS_DRUM_SETS:
        lines += [entry("N", 0, 127, program, k, n, 0) for k, n in sorted(notes.items())]
    write("gs_inst.txt", lines)


def xg_instruments():
    lines = ["; XG 互換音源 音色リスト", "V 0", "O 1",
             entry("P", 0, 0, 0, 0, "XG ノーマルボイス"), entry("P", 0, 64, 0, 0, "XG SFX ボイス"),
             entry("P", 0, 126, 0, 0, "XG SFX キット"), entry("P", 0, 127, 0, 0, "XG ドラムキット")]
    lines += [entry("M", 0, 0, p, 0, n) for p, n in enumerate(GM_PROGRAMS)]
    lines += [entry("D", 0, msb, program, 0, name) for msb, program, name in XG_KITS]
    lines += [entry("N", 0, 127, 0, k, n) for k, n in sorted(XG_STANDARD.items())]
    write("xg_inst.txt", lines)


# --- control definitions -----------------------------------------------------

GREY, RED, ORANGE, YELLOW, GREEN, TEAL, BLUE, PURPLE, PINK = (
    0x808080, 0xE03030, 0xE08020, 0xC0A000, 0x20A040, 0x109090, 0x2060E0, 0x8040C0, 0xD04090)

GM_CONTROLLERS = {
    0: ("Bank Select", GREY), 1: ("Modulation", RED), 2: ("Breath", RED), 4: ("Foot", RED),
    5: ("Portamento Time", ORANGE), 6: ("Data Entry", GREY), 7: ("Volume", GREEN), 8: ("Balance", BLUE),
    10: ("Pan", BLUE), 11: ("Expression", GREEN), 12: ("Effect Control 1", PURPLE),
    13: ("Effect Control 2", PURPLE), 16: ("General Purpose 1", TEAL), 17: ("General Purpose 2", TEAL),
    18: ("General Purpose 3", TEAL), 19: ("General Purpose 4", TEAL), 32: ("Bank Select LSB", GREY),
    38: ("Data Entry LSB", GREY), 64: ("Hold 1", ORANGE), 65: ("Portamento", ORANGE), 66: ("Sostenuto", ORANGE),
    67: ("Soft", ORANGE), 68: ("Legato", ORANGE), 69: ("Hold 2", ORANGE), 70: ("Sound Variation", YELLOW),
    71: ("Resonance", YELLOW), 72: ("Release Time", YELLOW), 73: ("Attack Time", YELLOW),
    74: ("Cutoff", YELLOW), 75: ("Decay Time", YELLOW), 76: ("Vibrato Rate", YELLOW),
    77: ("Vibrato Depth", YELLOW), 78: ("Vibrato Delay", YELLOW), 79: ("Sound Controller 10", YELLOW),
    80: ("General Purpose 5", TEAL), 81: ("General Purpose 6", TEAL), 82: ("General Purpose 7", TEAL),
    83: ("General Purpose 8", TEAL), 84: ("Portamento Control", ORANGE), 88: ("High Res Velocity", GREY),
    91: ("Reverb", PURPLE), 92: ("Tremolo", PURPLE), 93: ("Chorus", PURPLE), 94: ("Celeste", PURPLE),
    95: ("Phaser", PURPLE), 96: ("Data Increment", GREY), 97: ("Data Decrement", GREY),
    98: ("NRPN LSB", GREY), 99: ("NRPN MSB", GREY), 100: ("RPN LSB", GREY), 101: ("RPN MSB", GREY),
    120: ("All Sound Off", PINK), 121: ("Reset All Controllers", PINK), 122: ("Local Control", PINK),
    123: ("All Notes Off", PINK), 124: ("Omni Off", PINK), 125: ("Omni On", PINK), 126: ("Mono On", PINK),
    127: ("Poly On", PINK),
}
INITIAL = {7: 100, 11: 127, 91: 40, 71: 64, 72: 64, 73: 64, 74: 64, 75: 64, 76: 64, 77: 64, 78: 64}
SIGNED = {10, 8, 71, 72, 73, 74, 75, 76, 77, 78}  # centre 64, shown -64..63
SWITCHES = {64, 65, 66, 67, 68, 69, 122}


def control(number, name, data=None, **keys):
    lines = [f"[{number}]", f"name={name}"]
    for k, v in keys.items():
        lines.append(f"{k}={v}")
    if data is not None:
        lines.append(f"data={data}")
    lines.append("")
    return lines


def signed(value=0):
    return {"value_min": -64, "value_max": 63, "value_offset": 64, "value": value}


def gm_controls():
    lines = ["; General MIDI コントロール定義", "; 0-127 は MIDI コントロールチェンジ、128 以上は仮想コントロール", ""]
    for n in range(128):
        name, colour = GM_CONTROLLERS.get(n, (f"Control {n}", GREY))
        if 33 <= n <= 63 and n not in GM_CONTROLLERS:
            base = GM_CONTROLLERS.get(n - 32)
            name = f"{base[0]} LSB" if base else name
        keys = {"color": f"0x{colour:06X}"}
        if n in SIGNED:
            keys.update(signed(INITIAL.get(n, 64) - 64))
        else:
            keys["value"] = INITIAL.get(n, 0)
        if n in SWITCHES:
            keys["value_table"] = "OffOn"
        if n >= 120:
            keys["value"] = "none" if n != 122 else 127
        lines += control(n, name, **keys)
    lines += ["[OffOn]"] + [f"{v}={'Off' if v < 64 else 'On'}" for v in range(128)] + [""]
    lines += virtual_common()
    lines += control(131, "Master Volume", "0xF0 0x7F 0x7F 0x04 0x01 0x00 _P1 0xF7", dispname="Master Vol.",
                     value=127, color=f"0x{GREEN:06X}")
    lines += control(160, "GM System On", "0xF0 0x7E 0x7F 0x09 0x01 0xF7", value="none", color=f"0x{PINK:06X}")
    write("gm_ctl.txt", lines)


def virtual_common():
    """Virtual controls every module shares: pressure, pitch bend, tempo, RPNs."""
    lines = []
    lines += control(130, "Pitch Bend Sensitivity", "_RPNA(0, 0) _RPND(_P1) _RPNA(0x7F, 0x7F)",
                     dispname="PB Sens.", value=2, value_max=24, color=f"0x{ORANGE:06X}")
    lines += control(132, "Fine Tune", "_RPNA(0, 1) _RPND(_P1H, _P1) _RPNA(0x7F, 0x7F)", value_min=-8192,
                     value_max=8191, value_offset=8192, value=0, color=f"0x{ORANGE:06X}")
    lines += control(133, "Coarse Tune", "_RPNA(0, 2) _RPND(_P1) _RPNA(0x7F, 0x7F)", value_min=-24, value_max=24,
                     value_offset=64, value=0, color=f"0x{ORANGE:06X}")
    lines += control(134, "Modulation Depth Range", "_RPNA(0, 5) _RPND(0, _P1) _RPNA(0x7F, 0x7F)",
                     dispname="Mod Range", value=0, value_max=127, color=f"0x{ORANGE:06X}")
    lines += control(136, "RPN Null", "_RPNA(0x7F, 0x7F)", value="none", color=f"0x{GREY:06X}")
    lines += control(150, "Channel Pressure", "_D0 _P1", dispname="Ch.Press", value=0, color=f"0x{RED:06X}")
    lines += control(151, "Polyphonic Pressure", "_A0 _P2 _P1", dispname="Poly Press", value=0,
                     gate_name="Key", gate=60, value_name="Pressure", color=f"0x{RED:06X}")
    lines += control(153, "Pitch Bend", "_E0 _P1 _P1H", dispname="P.Bend", value_min=-8192, value_max=8191,
                     value_offset=8192, value=0, color=f"0x{BLUE:06X}")
    lines += control(155, "Tempo", "_TEMPO", value=120, value_min=1, value_max=999, color=f"0x{GREY:06X}")
    return lines


def nrpn_tone_controls():
    """Tone modify NRPNs shared by GS and XG (MSB 01, relative values centred on 64)."""
    lines = []
    for number, name, disp, lsb in [(140, "Vibrato Rate", "Vib.Rate", 0x08), (141, "Vibrato Depth", "Vib.Depth", 0x09),
                                    (142, "Vibrato Delay", "Vib.Delay", 0x0A), (143, "TVF Cutoff", "TVF Cutoff", 0x20),
                                    (144, "EG Decay", "EG Decay", 0x64), (145, "TVF Resonance", "TVF Reso.", 0x21),
                                    (146, "EG Attack", "EG Attack", 0x63), (147, "EG Release", "EG Release", 0x66)]:
        lines += control(number, name, f"_NRPNA(0x01, 0x{lsb:02X}) _RPND(_P1)", dispname=disp,
                         color=f"0x{YELLOW:06X}", **signed())
    return lines


def drum_nrpn_controls(entries):
    lines = []
    for number, name, disp, msb, centred in entries:
        keys = signed() if centred else {"value": 64}
        lines += control(number, name, f"_NRPNA(0x{msb:02X}, _P2) _RPND(_P1)", dispname=disp, gate_name="Note",
                         gate=36, value_name="Value", color=f"0x{TEAL:06X}", **keys)
    return lines


DRUM_NRPN = [(200, "Drum Pitch Coarse", "Dr.Pitch", 0x18, True), (201, "Drum Level", "Dr.Level", 0x1A, False),
             (202, "Drum Pan", "Dr.Pan", 0x1C, True), (203, "Drum Reverb", "Dr.Reverb", 0x1D, False),
             (204, "Drum Chorus", "Dr.Chorus", 0x1E, False), (205, "Drum Delay", "Dr.Delay", 0x1F, False),
             (206, "Drum Cutoff", "Dr.Cutoff", 0x14, True), (207, "Drum Resonance", "Dr.Reso.", 0x15, True),
             (208, "Drum Attack", "Dr.Attack", 0x16, True), (209, "Drum Decay", "Dr.Decay", 0x17, True),
             (210, "Drum Pitch Fine", "Dr.Fine", 0x19, True)]


def gs(address, value="_P1"):
    """A GS data set (DT1) message to the device id 10h with its checksum."""
    return "0xF0 0x41 0x10 0x42 0x12 [ " + " ".join(address) + f" {value} ] 0xF7"


def gs_controls():
    lines = ["; GS 互換音源のコントロール定義 (gm_ctl.txt の後に読み込み、同じ番号を置き換えます)", ""]
    lines += control(131, "Master Volume", gs(["0x40", "0x00", "0x04"]), dispname="Master Vol.", value=127,
                     color=f"0x{GREEN:06X}")
    lines += nrpn_tone_controls()
    lines += control(160, "GM System On", "0xF0 0x7E 0x7F 0x09 0x01 0xF7", value="none", color=f"0x{PINK:06X}")
    lines += control(161, "GS Reset", gs(["0x40", "0x00", "0x7F"], "0x00"), value="none", color=f"0x{PINK:06X}")
    lines += control(162, "Reverb Macro", gs(["0x40", "0x01", "0x30"]), dispname="Rev.Macro", value=4,
                     value_max=7, value_table="GSReverb", color=f"0x{PURPLE:06X}")
    lines += control(163, "Reverb Level", gs(["0x40", "0x01", "0x33"]), dispname="Rev.Level", value=64,
                     color=f"0x{PURPLE:06X}")
    lines += control(164, "Chorus Macro", gs(["0x40", "0x01", "0x38"]), dispname="Cho.Macro", value=2,
                     value_max=7, value_table="GSChorus", color=f"0x{PURPLE:06X}")
    lines += control(165, "Chorus Level", gs(["0x40", "0x01", "0x3A"]), dispname="Cho.Level", value=64,
                     color=f"0x{PURPLE:06X}")
    lines += control(166, "Master Key Shift", gs(["0x40", "0x00", "0x05"]), dispname="M.KeyShift", value_min=-24,
                     value_max=24, value_offset=64, value=0, color=f"0x{ORANGE:06X}")
    lines += control(167, "Master Pan", gs(["0x40", "0x00", "0x06"]), dispname="M.Pan", value_min=-63,
                     value_max=63, value_offset=64, value=0, color=f"0x{BLUE:06X}")
    lines += control(170, "Use For Rhythm Part", gs(["0x40", "_1RCH", "0x15"]), dispname="Rhythm Part",
                     value="none", value_max=2, value_table="GSRhythm", color=f"0x{PINK:06X}")
    lines += control(171, "Part Key Shift", gs(["0x40", "_1RCH", "0x16"]), dispname="P.KeyShift", value_min=-24,
                     value_max=24, value_offset=64, value=0, color=f"0x{ORANGE:06X}")
    lines += control(172, "Part EQ Switch", gs(["0x40", "_4RCH", "0x20"]), dispname="P.EQ Sw", value=1,
                     value_max=1, value_table="GSOnOff", color=f"0x{TEAL:06X}")
    # The part EQ template inserts 175-178; gains are centred on 64 (0 dB).
    lines += control(175, "EQ Low Gain", gs(["0x40", "0x02", "0x01"]), dispname="EQ Lo Gain", value_min=-12,
                     value_max=12, value_offset=64, value=0, color=f"0x{TEAL:06X}")
    lines += control(176, "EQ High Gain", gs(["0x40", "0x02", "0x03"]), dispname="EQ Hi Gain", value_min=-12,
                     value_max=12, value_offset=64, value=0, color=f"0x{TEAL:06X}")
    lines += control(177, "EQ Low Freq", gs(["0x40", "0x02", "0x00"]), dispname="EQ Lo Freq", value=0,
                     value_max=1, value_table="GSEQLow", color=f"0x{TEAL:06X}")
    lines += control(178, "EQ High Freq", gs(["0x40", "0x02", "0x02"]), dispname="EQ Hi Freq", value=0,
                     value_max=1, value_table="GSEQHigh", color=f"0x{TEAL:06X}")
    lines += drum_nrpn_controls(DRUM_NRPN)
    # Drum map 1 set-up parameters by exclusive message (note number in P2).
    for number, name, disp, param in [(211, "Drum Map Level", "Map Level", 0x02),
                                      (212, "Drum Map Pan", "Map Pan", 0x04),
                                      (213, "Drum Map Reverb", "Map Reverb", 0x05),
                                      (214, "Drum Map Chorus", "Map Chorus", 0x06),
                                      (215, "Drum Map Delay", "Map Delay", 0x09)]:
        lines += control(number, name, gs(["0x41", f"0x{param:02X}", "_P2"]), dispname=disp, gate_name="Note",
                         gate=36, value=64, color=f"0x{TEAL:06X}")
    lines += value_table("GSReverb", ["Room 1", "Room 2", "Room 3", "Hall 1", "Hall 2", "Plate", "Delay",
                                      "Panning Delay"])
    lines += value_table("GSChorus", ["Chorus 1", "Chorus 2", "Chorus 3", "Chorus 4", "Feedback Chorus",
                                      "Flanger", "Short Delay", "Short Delay (FB)"])
    lines += value_table("GSRhythm", ["OFF", "MAP1", "MAP2"])
    lines += value_table("GSOnOff", ["OFF", "ON"])
    lines += value_table("GSEQLow", ["200Hz", "400Hz"])
    lines += value_table("GSEQHigh", ["3kHz", "6kHz"])
    write("gs_ctl.txt", lines)


def value_table(name, names, start=0):
    return [f"[{name}]"] + [f"{start + i}={n}" for i, n in enumerate(names)] + [""]


def xg(address, value="_P1"):
    """An XG parameter change to device 10h (model 4Ch); XG messages carry no checksum."""
    return "0xF0 0x43 0x10 0x4C " + " ".join(address) + f" {value} 0xF7"


def xg_controls():
    lines = ["; XG 互換音源のコントロール定義 (gm_ctl.txt の後に読み込み、同じ番号を置き換えます)", ""]
    lines += control(131, "Master Volume", xg(["0x00", "0x00", "0x04"]), dispname="Master Vol.", value=127,
                     color=f"0x{GREEN:06X}")
    lines += nrpn_tone_controls()
    lines += control(160, "XG System On", xg(["0x00", "0x00", "0x7E"], "0x00"), value="none",
                     color=f"0x{PINK:06X}")
    lines += control(161, "GM System On", "0xF0 0x7E 0x7F 0x09 0x01 0xF7", value="none", color=f"0x{PINK:06X}")
    for number, name, disp, address, table in [(162, "Reverb Type", "Rev.Type", 0x00, "XGReverb"),
                                               (163, "Chorus Type", "Cho.Type", 0x20, "XGChorus"),
                                               (164, "Variation Type", "Var.Type", 0x40, "")]:
        keys = {"value_table": table} if table else {}
        lines += control(number, name, xg(["0x02", "0x01", f"0x{address:02X}"], "_P1 _P2"), dispname=disp,
                         value=0, gate_name="Sub Type", gate=0, color=f"0x{PURPLE:06X}", **keys)
    lines += control(165, "Reverb Return", xg(["0x02", "0x01", "0x0C"]), dispname="Rev.Return", value=64,
                     color=f"0x{PURPLE:06X}")
    lines += control(166, "Chorus Return", xg(["0x02", "0x01", "0x2C"]), dispname="Cho.Return", value=64,
                     color=f"0x{PURPLE:06X}")
    lines += control(167, "Master Transpose", xg(["0x00", "0x00", "0x06"]), dispname="M.Transpose", value_min=-24,
                     value_max=24, value_offset=64, value=0, color=f"0x{ORANGE:06X}")
    lines += control(170, "Part Mode", xg(["0x08", "_CH", "0x07"]), dispname="Part Mode", value="none",
                     value_max=5, value_table="XGPartMode", color=f"0x{PINK:06X}")
    for number, name, disp, address in [(175, "EQ Bass Gain", "EQ Bass", 0x72), (176, "EQ Treble Gain", "EQ Treble", 0x73),
                                        (177, "EQ Bass Freq", "EQ Bass Fq", 0x76),
                                        (178, "EQ Treble Freq", "EQ Treb. Fq", 0x77)]:
        keys = signed() if number < 177 else {"value": 64}
        lines += control(number, name, xg(["0x08", "_CH", f"0x{address:02X}"]), dispname=disp,
                         color=f"0x{TEAL:06X}", **keys)
    lines += drum_nrpn_controls(DRUM_NRPN + [(211, "Drum Variation", "Dr.Var.", 0x1F, False)])
    # Drum setup 1 parameters by exclusive message (note number in P2).
    for number, name, disp, param, keys in [
            (212, "Drum Decay 2", "Dr.Decay2", 0x0F, signed()),
            (213, "Drum Alternate Group", "Dr.AltGrp", 0x03, {"value": 0}),
            (214, "Drum Rx Note Off", "Dr.RxOff", 0x09, {"value": 0, "value_max": 1, "value_table": "XGOffOn"}),
            (215, "Drum Rx Note On", "Dr.RxOn", 0x0A, {"value": 1, "value_max": 1, "value_table": "XGOffOn"})]:
        lines += control(number, name, xg(["0x30", "_P2", f"0x{param:02X}"]), dispname=disp, gate_name="Note",
                         gate=36, color=f"0x{TEAL:06X}", **keys)
    lines += ["[XGReverb]", "0=No Effect", "1=Hall", "2=Room", "3=Stage", "4=Plate", "16=White Room",
              "17=Tunnel", "19=Basement", ""]
    lines += ["[XGChorus]", "0=No Effect", "65=Chorus", "66=Celeste", "67=Flanger", ""]
    lines += value_table("XGOffOn", ["OFF", "ON"])
    lines += value_table("XGPartMode", ["Normal", "Drum", "DrumS1", "DrumS2", "DrumS3", "DrumS4"])
    write("xg_ctl.txt", lines)


def module_table():
    lines = [
        "; Vardel 音源モジュール定義",
        "; [番号] の節がひとつの音源モジュールです。instruments は音色リスト、vcontrol はコントロール定義",
        "; (後のファイルが前のファイルの同じ番号を置き換えます)。",
        "",
        "[0]",
        "description=General MIDI",
        "grade=0",
        "instruments=gm_inst.txt",
        "vcontrol=gm_ctl.txt",
        "",
        "[35]",
        "description=GS 互換音源",
        "grade=1",
        "mapislsb=1",
        "instruments=gs_inst.txt",
        "vcontrol=gm_ctl.txt gs_ctl.txt",
        "",
        "[48]",
        "description=XG 互換音源",
        "grade=0",
        "instruments=xg_inst.txt",
        "vcontrol=gm_ctl.txt xg_ctl.txt",
        "",
    ]
    write("vardel.mtb", lines)


def vardel_ini():
    write("vardel.ini", [
        "; Vardel の設定 (プレイモニタのユーザーゲージ)",
        "[User Gauge 1]",
        "Title=Exp.",
        "Control=11",
        "Min=0",
        "Max=127",
        "Offset=0",
        "",
        "[User Gauge 2]",
        "Title=Pan",
        "Control=10",
        "Min=-64",
        "Max=63",
        "Offset=64",
        "",
    ])


if __name__ == "__main__":
    gm_instruments()
    gs_instruments()
    xg_instruments()
    gm_controls()
    gs_controls()
    xg_controls()
    module_table()
    vardel_ini()
