#!/usr/bin/env python3
"""Reads an exported WAV or MIDI file with independent readers and prints what it holds.

WAV (python3-soundfile): "wav <rate> <channels> <subtype> <frames>" then one line per frame "l r".
MIDI (python3-mido): "midi <type> <ticks_per_beat> <tracks>" then one line per message of track 0:
"<delta> <type> <values>" (name, tempo, or channel note velocity).
"""

import struct
import sys

path = sys.argv[1]
if path.endswith(".wav"):
    import soundfile

    with soundfile.SoundFile(path) as f:
        print(f"wav {f.samplerate} {f.channels} {f.subtype} {f.frames}")
        raw = f.buffer_read(dtype="float32")  # no numpy needed
        values = struct.unpack(f"<{len(raw) // 4}f", raw)
        for k in range(0, len(values), f.channels):
            print(" ".join(repr(v) for v in values[k:k + f.channels]))
else:
    import mido

    f = mido.MidiFile(path)
    print(f"midi {f.type} {f.ticks_per_beat} {len(f.tracks)}")
    for msg in f.tracks[0]:
        if msg.type == "track_name":
            print(f"{msg.time} track_name {msg.name}")
        elif msg.type == "set_tempo":
            print(f"{msg.time} set_tempo {msg.tempo}")
        elif msg.type in ("note_on", "note_off"):
            print(f"{msg.time} {msg.type} {msg.channel} {msg.note} {msg.velocity}")
        else:
            print(f"{msg.time} {msg.type}")
