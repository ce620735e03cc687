#pragma once
// The gui mode's script: commands separated by ';', read whole before any window opens and
// laid out as frames, each frame the steps played before the host runs it. A command takes
// one frame; `wait N` takes N frames more and `drag` one per step of its path. Coordinates are
// the host window's pixels.
//
//   move X Y | click X Y | rclick X Y | dclick X Y | press X Y | release X Y  pointer, button 1
//       (rclick: button 3); a click's press and release, or a dclick's two, go out together. The
//       editor takes one button change a frame: its frames, not the host's, time a double-click,
//       so on a slow software GL a dclick wants the editor settled (a few dozen frames after
//       the window opens) to land within Dear ImGui's 0.3 s
//   wheel N X Y               N notches, up when N > 0
//   drag X1 Y1 X2 Y2 [STEPS]  press at X1 Y1, STEPS moves (default 4) on to X2 Y2 a frame
//                             apart, release a frame after
//   key NAME                  an X key name ("Return", "Tab", "z") after modifiers joined by '+':
//                             ctrl, shift, alt, super ("ctrl+z", "shift+Tab")
//   type TEXT                 the rest of the command, spaces and UTF-8 included, key by key
//   wait N                    N frames more with nothing sent
//   png FILE                  a PNG of the host window, as the frames so far drew it
//   print LABEL               the --print, --print-shared and --print-field lines as they read
//                             once this command's frame has run, each after "at LABEL: "
//                             (one word), so a single run shows values at several points
//   cc CH N V | note CH N V | pb CH V   MIDI into the next block (channel 1..16; a note of
//                             velocity 0 is a note-off; pb 0..16383, 8192 centre); needs --process
//   play | stop               the transport, from the next block; needs --process

#include <array>
#include <cstdint>
#include <expected>
#include <string>
#include <string_view>
#include <vector>

namespace testhost {

struct ScriptStep {
    enum class Kind : std::uint8_t { Pointer, Button, Key, Midi, Note, Play, Stop, Png, Print };
    Kind kind = Kind::Pointer;
    int x = 0, y = 0;                    // Pointer; Button: where the pointer is
    unsigned button = 0;                 // Button: X button number (4 and 5: wheel up and down)
    bool down = false;                   // Button, Key
    unsigned long keysym = 0;            // Key
    unsigned modifiers = 0;              // Key: X modifier mask held (ShiftMask, ControlMask, ...)
    std::array<std::uint8_t, 3> midi{};  // Midi: the message; Note: channel 0..15, key, velocity 0..127
    std::string file;                    // Png
    std::string label;                   // Print
};

using ScriptFrame = std::vector<ScriptStep>;

struct Script {
    std::vector<ScriptFrame> frames;
    bool needs_audio = false;  // MIDI or transport steps
};

// The frames of `text`; the error names the command and what it expects.
std::expected<Script, std::string> script_parse(std::string_view text);

}  // namespace testhost
