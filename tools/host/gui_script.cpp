/*
 * Turns the script's text into a Script without touching a display, so a bad command is reported
 * before anything is opened. script_parse cuts the text at semicolons and hands each piece to
 * parse_command, which splits it into words, picks a branch by the first word and appends frames
 * to the one Script shared by the whole run. The small builders above it make single steps, and
 * numbers and key_chord turn arguments into values or into nothing. The first error ends the parse
 * and the frames gathered so far are dropped.
 */
#include "host/gui_script.h"

#include <X11/Xlib.h>
#include <X11/keysym.h>
#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <optional>
#include <span>

#include "framework/unicode.h"
#include "host/cli_number.h"

namespace testhost {
namespace {

constexpr int DEFAULT_DRAG_STEPS = 4;
constexpr int MAX_DRAG_STEPS = 1000;
constexpr int MAX_WAIT_FRAMES = 100000;
// The largest value two 7-bit MIDI data bytes can carry: 127 * 128 + 127.
constexpr int MAX_PITCH_BEND = 16383;

// One modifier in its two X forms: `key` is the key symbol pressed and released, `mask` the state
// bit that events carry while it is down.
struct Modifier {
    std::string_view name;
    KeySym key;
    unsigned mask;
};
constexpr std::array MODIFIERS{
    Modifier{"ctrl", XK_Control_L, ControlMask},
    Modifier{"shift", XK_Shift_L, ShiftMask},
    Modifier{"alt", XK_Alt_L, Mod1Mask},
    Modifier{"super", XK_Super_L, Mod4Mask},
};

ScriptStep pointer(int x, int y) {
    return {.kind = ScriptStep::Kind::Pointer, .x = x, .y = y};
}
ScriptStep button(int x, int y, unsigned number, bool down) {
    return {.kind = ScriptStep::Kind::Button, .x = x, .y = y, .button = number, .down = down};
}
// `modifiers` is the state just before this event, as X reports it, so a modifier's own press does
// not carry its own bit.
ScriptStep key(KeySym sym, unsigned modifiers, bool down) {
    return {.kind = ScriptStep::Kind::Key, .down = down, .keysym = sym, .modifiers = modifiers};
}

// The key symbol that types `code`: Latin-1 symbols are their code points, others are
// 0x1000000 plus the code point.
KeySym keysym_of(char32_t code) {
    // U+00E9 gives 0xe9 by this line, while U+20AC falls through and gives 0x10020ac.
    if ((code >= 0x20 && code <= 0x7e) || (code >= 0xa0 && code <= 0xff)) return code;
    return 0x1000000 + code;
}

// "ctrl+shift+Tab": the modifiers' presses, the key's press and release, the modifiers'
// releases in reverse; none when a part names nothing.
std::optional<std::vector<ScriptStep>> key_chord(std::string_view chord) {
    std::vector<ScriptStep> steps;
    std::vector<const Modifier*> held;
    unsigned mask = 0;
    for (;;) {
        const auto plus = chord.find('+');
        if (plus == std::string_view::npos) break;
        const auto name = chord.substr(0, plus);
        const auto* m = std::ranges::find(MODIFIERS, name, &Modifier::name);
        // Names match whole and in lower case. An empty part fails here too, so "ctrl++" is
        // refused and the plus key has to be written by its X name, "plus".
        if (m == MODIFIERS.end()) return std::nullopt;
        // Pushed before the mask grows: in "ctrl+shift+Tab" the ctrl press carries 0, the shift
        // press ControlMask, and Tab both bits.
        steps.push_back(key(m->key, mask, true));
        mask |= m->mask;
        held.push_back(m);
        chord.remove_prefix(plus + 1);
    }
    // The view has no terminator of its own, hence the copy. An empty name, as left by "ctrl+", is
    // NoSymbol and is refused on the next line.
    const KeySym sym = XStringToKeysym(std::string(chord).c_str());
    if (sym == NoSymbol) return std::nullopt;
    steps.push_back(key(sym, mask, true));
    steps.push_back(key(sym, mask, false));
    for (auto it = held.rbegin(); it != held.rend(); ++it) steps.push_back(key((*it)->key, mask, false));
    return steps;
}

// The words of a command, split at white space.
std::vector<std::string_view> words_of(std::string_view command) {
    // The words are views into `command`, not copies. The `type` command relies on this when it
    // subtracts the two data pointers to find where its text starts.
    std::vector<std::string_view> words;
    constexpr std::string_view SPACE = " \t";
    for (std::size_t at = command.find_first_not_of(SPACE); at != std::string_view::npos;
         at = command.find_first_not_of(SPACE, at)) {
        // The last word has no blank after it, so the search gives npos and min turns that into
        // the end of the command.
        const std::size_t end = std::min(command.find_first_of(SPACE, at), command.size());
        words.push_back(command.substr(at, end - at));
        at = end;
    }
    return words;
}

// Whole numbers from `words`, each within [lo, hi]; none when one is not.
std::optional<std::vector<int>> numbers(std::span<const std::string_view> words, int lo, int hi) {
    // No words give an empty list, not a failure, so callers check the size as well before they
    // index the result.
    std::vector<int> out;
    for (const std::string_view w : words) {
        const auto v = parse_number<int>(w);
        if (!v || *v < lo || *v > hi) return std::nullopt;
        out.push_back(*v);
    }
    return out;
}

// One command's frames appended to `script`.
std::expected<void, std::string> parse_command(std::string_view command, Script& script) {
    const std::vector<std::string_view> words = words_of(command);
    // An empty or blank command adds no frame, so a trailing ';' or a doubled one does not shift
    // the frames that follow.
    if (words.empty()) return {};
    const std::string verb{words[0]};
    const std::span<const std::string_view> args = std::span(words).subspan(1);
    const auto wrong = [&](std::string_view form) {
        return std::unexpected(fmt::format("script: \"{}\": expected {}", command, form));
    };
    // The bound also keeps the drag's subtraction within int: two positions differ by at most
    // 2^21.
    constexpr int FAR = 1 << 20;  // pixels: any position a window may have
    auto& frames = script.frames;

    if (verb == "move" || verb == "click" || verb == "rclick" || verb == "dclick" || verb == "press" ||
        verb == "release") {
        const auto n = numbers(args, -FAR, FAR);
        if (!n || n->size() != 2) return wrong(verb + " X Y");
        const int x = (*n)[0], y = (*n)[1];
        const unsigned b = verb == "rclick" ? Button3 : Button1;
        ScriptFrame f{pointer(x, y)};
        // move, press and release count 0 clicks here. A dclick's frame ends up with five steps:
        // the pointer, then down, up, down, up.
        const int clicks = verb == "dclick" ? 2 : (verb == "click" || verb == "rclick") ? 1 : 0;
        for (int i = 0; i < clicks; ++i) {
            f.push_back(button(x, y, b, true));
            f.push_back(button(x, y, b, false));
        }
        if (verb == "press" || verb == "release") f.push_back(button(x, y, b, verb == "press"));
        frames.push_back(std::move(f));
        return {};
    }
    if (verb == "wheel") {
        const auto n = numbers(args, -FAR, FAR);
        // The size is tested before the first number is read, and the notches get their tighter
        // limit here because `numbers` applies one range to all its words.
        if (!n || n->size() != 3 || std::abs((*n)[0]) > 100) return wrong("wheel N(-100..100) X Y");
        const int notches = (*n)[0], x = (*n)[1], y = (*n)[2];
        ScriptFrame f{pointer(x, y)};
        // -3 gives three press and release pairs of Button5; 0 gives a frame that just moves the
        // pointer.
        for (int i = 0; i < std::abs(notches); ++i)
            for (const bool down : {true, false})
                f.push_back(button(x, y, notches > 0 ? Button4 : Button5, down));
        frames.push_back(std::move(f));
        return {};
    }
    if (verb == "drag") {
        const auto n = numbers(args, -FAR, FAR);
        // The count is optional, so four or five numbers pass, and the fifth is read only once the
        // size is known to be five.
        const bool steps_ok =
            n && (n->size() == 4 || (n->size() == 5 && (*n)[4] >= 1 && (*n)[4] <= MAX_DRAG_STEPS));
        if (!steps_ok) return wrong(fmt::format("drag X1 Y1 X2 Y2 [STEPS(1..{})]", MAX_DRAG_STEPS));
        const int x = (*n)[0], y = (*n)[1], x2 = (*n)[2], y2 = (*n)[3];
        const int steps = n->size() == 5 ? (*n)[4] : DEFAULT_DRAG_STEPS;
        frames.push_back({pointer(x, y), button(x, y, Button1, true)});
        // Starts at 1 because the press frame already stands at the start, and ends with t = 1,
        // exactly on the target. From x 0 to 10 in 4 steps the moves go to 3, 5, 8 and 10, as
        // lround takes halves away from zero. With the press and the release that makes 6 frames.
        for (int i = 1; i <= steps; ++i) {
            const double t = static_cast<double>(i) / steps;
            frames.push_back({pointer(static_cast<int>(std::lround(x + t * (x2 - x))),
                                      static_cast<int>(std::lround(y + t * (y2 - y))))});
        }
        frames.push_back({button(x2, y2, Button1, false)});
        return {};
    }
    if (verb == "key") {
        auto steps = args.size() == 1 ? key_chord(args[0]) : std::nullopt;
        if (!steps) return wrong("key [ctrl+|shift+|alt+|super+]NAME with an X key name (Return, Tab, z)");
        frames.push_back(std::move(*steps));
        return {};
    }
    if (verb == "hold" || verb == "let") {
        // A modifier held over the frames between: Alt- or Shift-clicks and drags.
        const auto* m =
            args.size() == 1 ? std::ranges::find(MODIFIERS, args[0], &Modifier::name) : MODIFIERS.end();
        if (m == MODIFIERS.end()) return wrong(verb + " ctrl|shift|alt|super");
        // The mask is again the state before the event: 0 for the press, the modifier's own bit
        // for the release.
        frames.push_back({key(m->key, verb == "hold" ? 0 : m->mask, verb == "hold")});
        return {};
    }
    if (verb == "type") {
        // The text is the rest of the command after one space, spaces kept.
        const auto at = static_cast<std::size_t>(words[0].data() - command.data()) + words[0].size();
        // min keeps a bare "type" from starting past the end, where substr would throw; it yields
        // an empty frame. A ';' cannot be part of the text, as script_parse has already cut there.
        std::string_view rest = command.substr(std::min(at + 1, command.size()));
        ScriptFrame f;
        while (!rest.empty()) {
            const fw::Utf8Char c = fw::utf8_first(rest);
            // Malformed bytes come back as the replacement character, so a text that really
            // contains that character is told apart by comparing its own bytes.
            if (c.code == fw::REPLACEMENT_CHARACTER && !rest.starts_with("\uFFFD"))
                return std::unexpected(fmt::format("script: \"{}\": the text is not UTF-8", command));
            for (const bool down : {true, false}) f.push_back(key(keysym_of(c.code), 0, down));
            rest.remove_prefix(c.bytes);
        }
        frames.push_back(std::move(f));
        return {};
    }
    if (verb == "wait") {
        const auto n = numbers(args, 0, MAX_WAIT_FRAMES);
        if (!n || n->size() != 1) return wrong(fmt::format("wait N(0..{})", MAX_WAIT_FRAMES));
        // Appends empty frames, one for the command and N for the wait: "wait 0" adds one and
        // "wait 3" four.
        frames.resize(frames.size() + 1 + static_cast<std::size_t>((*n)[0]));
        return {};
    }
    if (verb == "png") {
        if (args.size() != 1) return wrong("png FILE");
        frames.push_back({ScriptStep{.kind = ScriptStep::Kind::Png, .file = std::string(args[0])}});
        return {};
    }
    if (verb == "print") {
        if (args.size() != 1) return wrong("print LABEL (one word)");
        frames.push_back({ScriptStep{.kind = ScriptStep::Kind::Print, .label = std::string(args[0])}});
        return {};
    }
    if (verb == "cc" || verb == "note") {
        const auto n = numbers(args, 0, 127);
        // The shared 0..127 range is too wide for the channel, which is narrowed to 1..16 here,
        // after the size check that makes the index valid.
        if (!n || n->size() != 3 || (*n)[0] < 1 || (*n)[0] > 16)
            return wrong(verb + " CH(1..16) N(0..127) V(0..127)");
        const auto ch = static_cast<std::uint8_t>((*n)[0] - 1);
        const auto a = static_cast<std::uint8_t>((*n)[1]), v = static_cast<std::uint8_t>((*n)[2]);
        ScriptStep s{.kind = verb == "note" ? ScriptStep::Kind::Note : ScriptStep::Kind::Midi};
        // A note keeps the bare channel in its first byte, while a controller gets a full status
        // byte: "cc 1 7 100" becomes B0 07 64.
        s.midi =
            verb == "note" ? std::array{ch, a, v} : std::array{static_cast<std::uint8_t>(0xB0 | ch), a, v};
        frames.push_back({s});
        script.needs_audio = true;
        return {};
    }
    if (verb == "pb") {
        const auto n = numbers(args, 0, MAX_PITCH_BEND);
        if (!n || n->size() != 2 || (*n)[0] < 1 || (*n)[0] > 16) return wrong("pb CH(1..16) V(0..16383)");
        const auto ch = static_cast<std::uint8_t>((*n)[0] - 1);
        const int v = (*n)[1];
        // The 14-bit value is split with its low seven bits first: on channel 1 the centre, 8192,
        // becomes E0 00 40.
        frames.push_back(
            {ScriptStep{.kind = ScriptStep::Kind::Midi,
                        .midi = {static_cast<std::uint8_t>(0xE0 | ch), static_cast<std::uint8_t>(v & 0x7F),
                                 static_cast<std::uint8_t>(v >> 7)}}});
        script.needs_audio = true;
        return {};
    }
    if (verb == "play" || verb == "stop") {
        if (!args.empty()) return wrong(verb);
        frames.push_back(
            {ScriptStep{.kind = verb == "play" ? ScriptStep::Kind::Play : ScriptStep::Kind::Stop}});
        script.needs_audio = true;
        return {};
    }
    return std::unexpected(fmt::format("script: unknown command \"{}\"", verb));
}

}  // namespace

std::expected<Script, std::string> script_parse(std::string_view text) {
    Script script;
    // `<=` lets the empty piece after a final ';' through, which parse_command accepts. For the
    // last piece `end` is the text's size, so `start` becomes size + 1 and the loop ends.
    for (std::size_t start = 0; start <= text.size();) {
        const std::size_t end = std::min(text.find(';', start), text.size());
        if (auto r = parse_command(text.substr(start, end - start), script); !r)
            return std::unexpected(r.error());
        start = end + 1;
    }
    return script;
}

}  // namespace testhost
