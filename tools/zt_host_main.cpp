// zt-host: a small CLAP host on the command line. See usage() or run `zt-host --help`.
//
// Index
// - [SECTION] Usage and options
// - [SECTION] Helpers
// - [SECTION] Commands
// - [SECTION] main

#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "host/cli_number.h"
#include "host/gui_session.h"
#include "host/plugin_host.h"
#include "host/preset_audition.h"
#include "host/render.h"
#include "host/signal.h"
#include "host/state_fields.h"
#include "host/wav_file.h"
#include "platform/atomic_file.h"

namespace {

using namespace testhost;
using Result = std::expected<void, std::string>;

// [SECTION] Usage and options

constexpr std::string_view USAGE = R"(zt-host: loads a CLAP plug-in (.clap) as a host does.

usage:
  zt-host info <plugin.clap> [--rate R] [--block N] [--config I]
      Descriptor, audio port configurations, audio and note ports, latency and tail after
      activation, and every parameter: index, CLAP id, module path, name, min, max, default
      and the text of the default.
  zt-host render <plugin.clap> (--in in.wav | --signal <signal>)
                 --out out.wav [--seconds S] [--rate R] [--block N] [--config I]
                 [--offline] [--set <param>=<value>@<sample> ...]
      Renders through the plug-in into a 32-bit float WAV of the main output. <signal>: voice
      (the sung phrase audition uses), noise, sine:<hz>, chord:<root>:<maj|min> (a triad of
      sines on a root such as A3, F# or Bb2) or silence. Input WAV: 16/24-bit PCM or 32-bit
      float; --rate must match it (no resampling). Each --set sends
      a parameter-value event at that sample. The value is read by the plug-in as its own
      text ("-6 dB"); only a text it refuses is taken as a plain CLAP value. Prints the CPU
      time the audio thread spent inside the plug-in's process calls and the real-time
      factor it gives (seconds of audio per CPU second).
  zt-host state-save <plugin.clap> <out.bin> [--set <param>=<value> ...] [--field <key>=<json> ...]
                     [--chunk N]
      Applies the changes through params.flush, then saves the state; each --field then writes
      one persisted field into the saved record as given (the plug-in judges it when it loads).
  zt-host state-load <plugin.clap> <in.bin> [--save-after <out.bin>] [--chunk N]
      Loads the state; with --save-after saves it again.
  zt-host audition <plugin.clap> (--preset <name> ... | --light | --all) [--sections]
                   [--seconds S] [--rate R] [--block N]
      Sings the generated vocal take ("voice", 3.86 s a phrase) through ZT KELD factory
      presets, each set on a fresh instance as the preset loader sets it, and prints one line
      per preset: verdict, RMS of the voiced part, peak, ceiling (dBFS), share of the voiced
      part at the ceiling, category and name. SILENT: voiced part under -60 dBFS RMS; CLIPS:
      a sample over the ceiling or 0 dBFS, or 5 % of the voiced part at the ceiling;
      NON-FINITE; FAILED: the render stopped. --light hears "Init", one preset per category
      and one per Signature Styles group; --all the whole bank. With --sections the factory
      section presets instead, each applied as the section preset picker applies it to a fresh
      instance's defaults with its section switched on: --light hears the first item of every
      group, --all every item; the category column then reads "<section> / <group>". Exit
      status 1 when any preset is flagged.

  zt-host gui <plugin.clap> [--frames N] [--png out.png] [--script "cmd; cmd; ..."]
               [--instances N] [--timer-only] [--scale S] [--idle S] [--state in.bin]
               [--field <key>=<json>]... [--process [audio options]] [--print <param>]...
               [--print-field <key>]... [--print-shared <reading>]... [--print-notes] [--drop-target]
      Opens the editor embedded in a window of the host on $DISPLAY and runs the host's
      frame loop (its fd loop, or with --timer-only its 16 ms timer) for N frames of 16 ms
      (default 30), playing the script's steps frame by frame; --png writes the host window.
      As a host restores a project: create, --state (read as state-load reads it), each
      --field written into the state through the plug-in's own state load, activation with
      --process, then the window. --instances N opens N editors and closes all but the last
      after a few frames; --scale is offered by gui.set_scale before the window exists
      (it prints the size gui.get_size reported and the size of the window the editor made);
      --idle S then idles S seconds and prints the plug-in's fd wake-ups per second (its frame
      rate when idle).
      --process: the last instance is activated and its blocks run on the host's audio thread
      for the whole run, beside the frames. Audio options:
        --signal <signal>  or  --in in.wav (looped)
        --sidechain <signal>   into the plug-in's second audio input (default silence)
        --rate R, --block N    as for render (every block is N long)
        --audio-per-frame S    seconds of audio per frame, each frame waiting for its audio
                               (default: real time, on the clock)
        --out out.wav          the main output of every processed block, 32-bit float
        --tempo BPM            default 120
        --transport playing|stopped   default playing; the song position moves while playing
      After the script the audio stops, then: --print prints "param <param>: <value>" as the
      plug-in reports it; --print-shared "shared <reading>: <value>", a reading the plug-in
      publishes for its editor (ZT KELD: input-peak and output-peak in dBFS, lufs-momentary,
      lufs-short-term, lufs-integrated, limiter-reduction, tuner-note, tempo, playing);
      --print-field saves the state through CLAP and prints "field <key>: <text>" of a
      persisted field; --print-notes lists the note and MIDI events the plug-in sent, with the
      sample each was sent at.
      --drop-target opens a drop target window 20 pixels right of the editor (200 x 200) that
      prints "dropped: <uri>" for each file dropped on it.
      Script (window pixels; one frame a command): move X Y | click X Y | rclick X Y |
      dclick X Y | press X Y | release X Y | wheel N X Y | drag X1 Y1 X2 Y2 [STEPS] |
      key [ctrl+|shift+|alt+|super+]NAME (an X key name: Return, Tab, z) | hold MOD | let MOD
      (MOD ctrl, shift, alt or super: held down until let go) | type TEXT (spaces
      and UTF-8) | wait N | png FILE | print LABEL (one word: the --print, --print-shared and
      --print-field lines as its frame leaves them, the audio still playing, each line after
      "at LABEL: "); with --process also cc CH N V | note CH N V (velocity 0: off) |
      pb CH V (0..16383) into the next block, and play | stop.
      A file, field or script the options name that cannot be used ends the command with
      status 2 before any window opens.

<param> is a CLAP id number, a parameter name, a module path, or one of our text ids ("gain").

common options:
  --plugin-id ID   plug-in to create (default: the factory's first)
  --chunk N        state streams move at most N bytes per call (proves short reads/writes)
  --rate R         sample rate in Hz (default 48000, or the input file's)
  --block N        maximum block size (default 256)
  --seconds S      length of the render (default: the input file's, or 1)

Threads: plug-in calls run on the main thread, except start/stop_processing, process and
reset, which run on a second (audio) thread; thread-check answers accordingly. Any call the
plug-in makes from a wrong thread or stage is reported and fails the command.
Exit status: 0 on success, 1 on failure, 2 on a usage error.
)";

// Everything the command line can say, for all commands at once. The parser fills it without
// asking which command was given, so each command checks the combinations it needs. An empty
// string means that the option was not given; the optionals do the same for numbers whose default
// depends on the command or the input.
struct Options {
    std::string command;
    // The arguments without a leading "--", in order. Element 0 is the plug-in path; state-save
    // and state-load take their state file from element 1.
    std::vector<std::string> positional;
    std::string plugin_id, in, signal, out, save_after;
    // Both lists keep the order of the command line and any repeats, because later entries are
    // applied on top of earlier ones.
    std::vector<std::string> sets, fields;
    std::vector<std::string> presets;
    bool light = false, all = false, sections = false;
    // Left empty when not given, so that render can tell "--rate 48000" from no --rate at all and
    // only then compare it with the input file.
    std::optional<double> rate, seconds;
    std::uint32_t block = 256;
    std::optional<std::uint32_t> config;
    std::size_t chunk = 0;
    bool offline = false;
    testhost::GuiOptions gui;
    std::vector<std::string> audio_options;  // given options that only --process gives a meaning
};

// Walks the arguments once from argv[2]. Options without a value are handled first and continue;
// what is left takes the next argument as its value. Errors come back as text, which main prints
// with the usage. A repeated single-value option keeps its last value, while --set, --field,
// --preset and the --print family collect theirs.
std::expected<Options, std::string> parse_options(int argc, char** argv) {
    Options o;
    if (argc < 2) return std::unexpected("missing command");
    // Taken as it stands; main compares it with the known commands.
    o.command = argv[1];
    for (int i = 2; i < argc; ++i) {
        const std::string_view arg = argv[i];
        // Only a double dash marks an option, so an argument such as "-x" counts as positional.
        if (!arg.starts_with("--")) {
            o.positional.emplace_back(arg);
            continue;
        }
        if (arg == "--offline") {
            o.offline = true;
            continue;
        }
        if (arg == "--timer-only") {
            o.gui.fd_loop = false;
            continue;
        }
        if (arg == "--process") {
            o.gui.process = true;
            continue;
        }
        if (arg == "--drop-target") {
            o.gui.drop_target = true;
            continue;
        }
        if (arg == "--print-notes") {
            o.gui.print_notes = true;
            // Recorded although it takes no value, since the notes it prints come from the running
            // audio; gui_options refuses it without --process.
            o.audio_options.emplace_back(arg);
            continue;
        }
        if (arg == "--sections") {
            o.sections = true;
            continue;
        }
        // Both flags may end up set here. The audition commands count them and refuse the clash.
        if (arg == "--light" || arg == "--all") {
            (arg == "--light" ? o.light : o.all) = true;
            continue;
        }
        // From here on each option needs a value, so this one check guards the argv[++i] below for
        // all of them.
        if (i + 1 >= argc) return std::unexpected(fmt::format("{} needs a value", arg));
        // The value is taken whatever it looks like, even with a leading "--", and the loop then
        // goes on after it. This lets a script or field text start with dashes.
        const std::string_view value = argv[++i];
        // Captures arg and value by reference, which is sound because it is only called within the
        // same pass of the loop.
        const auto bad = [&] { return std::unexpected(fmt::format("{}: bad value \"{}\"", arg, value)); };
        if (arg == "--plugin-id")
            o.plugin_id = value;
        else if (arg == "--in")
            o.in = value;
        else if (arg == "--signal")
            o.signal = value;
        else if (arg == "--out")
            o.out = value;
        else if (arg == "--save-after")
            o.save_after = value;
        else if (arg == "--set")
            o.sets.emplace_back(value);
        else if (arg == "--field")
            o.fields.emplace_back(value);
        else if (arg == "--preset")
            o.presets.emplace_back(value);
        else if (arg == "--rate") {
            // Assigns and tests in one condition: the range is read only if the parse gave a
            // number. The range test is written as a negated "inside" so that a NaN, for which
            // both comparisons are false, is refused as well.
            if (!(o.rate = testhost::parse_number<double>(value)) || !(*o.rate >= 1000 && *o.rate <= 1536000))
                return bad();
        } else if (arg == "--seconds") {
            // The same negated form as for --rate. Zero is excluded and 3600, one hour, is still
            // accepted; this bounds the frame count that render derives from it.
            if (!(o.seconds = testhost::parse_number<double>(value)) ||
                !(*o.seconds > 0 && *o.seconds <= 3600))
                return bad();
        } else if (arg == "--block") {
            auto v = testhost::parse_number<std::uint32_t>(value);
            // 65536 itself is allowed. Zero is refused because a block without samples could never
            // move a render forward.
            if (!v || *v == 0 || *v > 65536) return bad();
            o.block = *v;
        } else if (arg == "--config") {
            if (!(o.config = testhost::parse_number<std::uint32_t>(value))) return bad();
        } else if (arg == "--frames") {
            auto v = testhost::parse_number<std::uint32_t>(value);
            // Zero passes: only the upper end is limited.
            if (!v || *v > 100000) return bad();
            o.gui.frames = *v;
        } else if (arg == "--png") {
            o.gui.png = std::filesystem::path(value);
        } else if (arg == "--script") {
            o.gui.script = value;
        } else if (arg == "--instances") {
            auto v = testhost::parse_number<std::uint32_t>(value);
            // At least one editor is required, since the last instance is the one that stays open
            // and gets the audio.
            if (!v || *v == 0 || *v > 16) return bad();
            o.gui.instances = *v;
        } else if (arg == "--scale") {
            if (!(o.gui.scale = testhost::parse_number<double>(value))) return bad();
        } else if (arg == "--idle") {
            auto v = testhost::parse_number<std::uint32_t>(value);
            if (!v || *v > 600) return bad();
            o.gui.idle_seconds = *v;
        } else if (arg == "--print") {
            o.gui.print_params.emplace_back(value);
        } else if (arg == "--print-field") {
            o.gui.print_fields.emplace_back(value);
        } else if (arg == "--print-shared") {
            o.gui.print_shared.emplace_back(value);
        } else if (arg == "--state") {
            o.gui.state = std::filesystem::path(value);
        } else if (arg == "--sidechain") {
            o.gui.live.sidechain = value;
        } else if (arg == "--audio-per-frame") {
            // Stays empty when not given, which selects the real-time clock instead of a fixed
            // amount of audio for each frame.
            if (!(o.gui.live.audio_per_frame = testhost::parse_number<double>(value)) ||
                !(*o.gui.live.audio_per_frame > 0 && *o.gui.live.audio_per_frame <= 60))
                return bad();
        } else if (arg == "--tempo") {
            const auto v = testhost::parse_number<double>(value);
            if (!v || !(*v >= 20 && *v <= 999)) return bad();
            o.gui.live.tempo = *v;
        } else if (arg == "--transport") {
            // Once any other word is refused, the single comparison below is enough to set the
            // flag: what is not "playing" must be "stopped".
            if (value != "playing" && value != "stopped") return bad();
            o.gui.live.playing = value == "playing";
        } else if (arg == "--chunk") {
            // Zero is accepted and equals the default, so "--chunk 0" behaves as if the option
            // were missing.
            auto v = testhost::parse_number<std::size_t>(value);
            if (!v) return bad();
            o.chunk = *v;
        } else {
            return std::unexpected(fmt::format("unknown option {}", arg));
        }
        // Options that the gui command only understands together with --process. Some, such as
        // --rate and --out, are valid for other commands too, so the parser only notes that they
        // were given. A new audio option with a value has to be added here, or gui would accept it
        // silently without --process.
        constexpr std::array AUDIO_OPTIONS{"--in",  "--signal", "--sidechain", "--rate",           "--block",
                                           "--out", "--tempo",  "--transport", "--audio-per-frame"};
        // Since arg is a string_view, the search compares the characters and not the addresses of
        // the literals. An option gets here only after its value was accepted.
        if (std::ranges::find(AUDIO_OPTIONS, arg) != AUDIO_OPTIONS.end()) o.audio_options.emplace_back(arg);
    }
    return o;
}

// The gui mode's options from the shared ones; a usage error when an audio option comes without
// --process.
std::expected<GuiOptions, std::string> gui_options(const Options& o) {
    // Starts from a copy of what the parser stored directly in the gui part and adds the options
    // it shares with other commands, so the parsed options stay unchanged.
    GuiOptions g = o.gui;
    // The list keeps the order given, so the message names the first offender: "gui p.clap --rate
    // 44100 --tempo 90" ends with "gui: --rate needs --process".
    if (!g.process && !o.audio_options.empty())
        return std::unexpected(fmt::format("gui: {} needs --process", o.audio_options.front()));
    g.fields = o.fields;
    g.live.signal = o.signal;
    // Set only when a file was named; otherwise an empty path would look like a file that cannot
    // be opened.
    if (!o.in.empty()) g.live.in = std::filesystem::path(o.in);
    // Passed on while possibly empty, so that the live audio can choose its own rate. The block
    // size below always has a value, 256 unless given.
    g.live.rate = o.rate;
    g.live.block = o.block;
    if (!o.out.empty()) g.out = std::filesystem::path(o.out);
    return g;
}

// [SECTION] Helpers

std::expected<std::vector<std::uint8_t>, std::string> read_file(const std::string& path) {
    // Binary mode keeps the bytes as they are on platforms that translate line ends.
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::unexpected(fmt::format("{}: cannot open for reading", path));
    // The streambuf iterators deliver raw bytes, whereas istream_iterator would skip whitespace
    // and damage the state. The braces still pick the range constructor, because an iterator does
    // not convert to a byte. An empty file gives an empty vector and no error.
    return std::vector<std::uint8_t>{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Atomic: a failed run never leaves half a file.
Result write_file(const std::string& path, const std::vector<std::uint8_t>& bytes) {
    // The view only borrows the bytes for the duration of the call. Its length is passed
    // explicitly, so zero bytes within the state do not end it.
    return platform::write_file_atomic(
        path, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()), false);
}

// "<param>=<value>[@<sample>]" resolved against the plug-in's parameters.
std::expected<ParamChange, std::string> parse_set(const PluginHost& host, std::string_view text) {
    // The first '=' splits the text, so a value may contain further ones but a parameter name may
    // not. For "gain=-6 dB@48000" eq is 4, the key is "gain" and the rest is "-6 dB@48000". An
    // empty key is refused; an empty value is left for the plug-in to judge.
    const auto eq = text.find('=');
    if (eq == std::string_view::npos || eq == 0)
        return std::unexpected(fmt::format("--set \"{}\": expected <param>=<value>[@<sample>]", text));
    const auto key = text.substr(0, eq);
    auto value_text = text.substr(eq + 1);
    // Without an "@" the change takes effect at the first sample.
    std::uint64_t sample = 0;
    // Searching from the end makes the last '@' the separator, so "-6 dB@48000" gives the text "-6
    // dB" and sample 48000. Whatever follows that '@' must be a whole number, so a value text that
    // itself contains an '@' needs a position after it.
    if (const auto at = value_text.rfind('@'); at != std::string_view::npos) {
        const auto s = testhost::parse_number<std::uint64_t>(value_text.substr(at + 1));
        if (!s) return std::unexpected(fmt::format("--set \"{}\": bad sample position", text));
        sample = *s;
        value_text = value_text.substr(0, at);
    }
    // The parameter must be known before the value can be read, because the plug-in converts text
    // for one particular parameter id.
    const auto param = host.find_param(key);
    if (!param)
        return std::unexpected(
            fmt::format("--set \"{}\": no parameter with number, name, module or text id \"{}\"", text, key));
    // The plug-in's own text first ("-6", "-6 dB"): plain CLAP values are often normalised.
    auto value = host.text_to_value(param->id, value_text);
    // Reached only when the plug-in refused the text. If it reads "0.5" as half a decibel, for
    // instance, the value of that reading is sent and not the plain number 0.5.
    if (!value) value = testhost::parse_number<double>(value_text);
    if (!value)
        return std::unexpected(fmt::format(
            "--set \"{}\": \"{}\" is neither a number nor a text the plug-in accepts", text, value_text));
    // The position is carried along unchecked against the render length, which is not known here.
    return ParamChange{param->id, *value, sample};
}

// Resolves all changes before any is sent, so one bad --set stops the command with none applied.
// The result keeps the command-line order and is not sorted by sample.
std::expected<std::vector<ParamChange>, std::string> parse_sets(const PluginHost& host,
                                                                const std::vector<std::string>& sets) {
    std::vector<ParamChange> out;
    for (const auto& s : sets) {
        auto c = parse_set(host, s);
        if (!c) return std::unexpected(c.error());
        out.push_back(*c);
    }
    return out;
}

// Selects the configuration, if asked, and activates.
Result prepare(PluginHost& host, const Options& o, double rate) {
    // The selection has to come first: CLAP allows a port configuration to be changed only while
    // the plug-in is inactive. Without --config the plug-in keeps the one it starts with.
    if (o.config)
        if (auto r = host.select_config(*o.config); !r) return r;
    // The block size is given as the maximum the plug-in must be ready for, so later process calls
    // must not exceed it.
    return host.activate(rate, o.block);
}

// Joins the names of the set bits with commas in table order, so a stepped, automatable parameter
// gives "stepped,automatable". Bits without an entry are left out, and "-" stands for no known
// bit, which keeps the column from being empty in the tab-separated list.
std::string flag_names(std::uint32_t flags) {
    constexpr std::pair<std::uint32_t, std::string_view> NAMES[] = {
        {clap::PARAM_IS_STEPPED, "stepped"},
        {clap::PARAM_IS_PERIODIC, "periodic"},
        {clap::PARAM_IS_HIDDEN, "hidden"},
        {clap::PARAM_IS_READONLY, "readonly"},
        {clap::PARAM_IS_BYPASS, "bypass"},
        {clap::PARAM_IS_AUTOMATABLE, "automatable"},
        {clap::PARAM_IS_MODULATABLE, "modulatable"},
        {clap::PARAM_REQUIRES_PROCESS, "requires-process"},
        {clap::PARAM_IS_ENUM, "enum"},
    };
    std::string out;
    for (const auto& [bit, name] : NAMES)
        if ((flags & bit) != 0) out += fmt::format("{}{}", out.empty() ? "" : ",", name);
    return out.empty() ? "-" : out;
}

// Turns the faults the host collected into a failure. Main calls it after a command that
// succeeded, so a plug-in that gives the right result but breaks the threading or stage rules
// still fails. Only the first fault is quoted, since later ones often follow from it.
Result check_behaviour(const PluginHost& host) {
    const auto faults = host.misbehaviour();
    if (faults.empty()) return {};
    return std::unexpected(
        fmt::format("the plug-in broke the protocol {} time(s), first: {}", faults.size(), faults[0]));
}

// [SECTION] Commands

Result cmd_info(PluginHost& host, const Options& o) {
    const auto& d = host.descriptor();
    // Replaces a null pointer by an empty string, because fmt cannot format a null char pointer
    // and a plug-in may leave optional descriptor fields unset.
    const auto s = [](const char* p) { return p != nullptr ? p : ""; };
    fmt::print("plug-in: {}\n  name: {}\n  vendor: {}\n  version: {}\n  url: {}\n  description: {}\n",
               s(d.id), s(d.name), s(d.vendor), s(d.version), s(d.url), s(d.description));
    if (host.descriptors().size() > 1) {
        fmt::print("  (the file holds {} plug-ins:", host.descriptors().size());
        for (const auto* other : host.descriptors()) fmt::print(" {}", other->id);
        fmt::print("; choose with --plugin-id)\n");
    }
    std::string features;
    // CLAP ends the feature array with a null entry; the first test also covers a plug-in that
    // gives no array at all.
    for (auto f = d.features; f != nullptr && *f != nullptr; ++f)
        features += fmt::format("{}{}", features.empty() ? "" : ", ", *f);
    fmt::print("  features: {}\n", features);

    // Listed before prepare, so the user sees the choices even if the selected one then fails to
    // activate.
    const auto configs = host.ports_configs();
    fmt::print("audio port configurations: {}\n", configs.size());
    for (std::size_t i = 0; i < configs.size(); ++i) {
        const auto& c = configs[i];
        fmt::print(
            "  [{}] id {} \"{}\": inputs {} (main: {}), outputs {} (main: {})\n", i, c.id, c.name,
            c.input_port_count,
            c.has_main_input ? fmt::format("{} ch {}", c.main_input_channel_count, c.main_input_port_type)
                             : "none",
            c.output_port_count,
            c.has_main_output ? fmt::format("{} ch {}", c.main_output_channel_count, c.main_output_port_type)
                              : "none");
    }
    // Ports, latency and tail are asked for after this point because they can depend on the
    // selected configuration and the sample rate.
    if (auto r = prepare(host, o, o.rate.value_or(48000)); !r) return r;
    // Runs twice with the same code, first for the inputs and then for the outputs.
    for (const bool input : {true, false}) {
        const auto ports = host.audio_ports(input);
        fmt::print("audio {}: {}\n", input ? "inputs" : "outputs", ports.size());
        for (std::size_t i = 0; i < ports.size(); ++i)
            fmt::print("  [{}] id {} \"{}\": {} ch {}{}\n", i, ports[i].id, ports[i].name,
                       ports[i].channel_count, ports[i].port_type,
                       (ports[i].flags & clap::AUDIO_PORT_IS_MAIN) ? ", main" : "");
    }
    for (const bool input : {true, false}) {
        const auto ports = host.note_ports(input);
        fmt::print("note {}: {}\n", input ? "inputs" : "outputs", ports.size());
        for (std::size_t i = 0; i < ports.size(); ++i)
            fmt::print("  [{}] id {} \"{}\": dialects {:#x}, preferred {:#x}\n", i, ports[i].id,
                       ports[i].name, ports[i].supported_dialects, ports[i].preferred_dialect);
    }
    // An empty optional means that the plug-in lacks the extension, which is printed differently
    // from a real latency of 0 samples.
    const auto latency = host.latency(), tail = host.tail();
    fmt::print("latency: {} (at {} Hz)\n", latency ? fmt::format("{} samples", *latency) : "no extension",
               host.sample_rate());
    fmt::print("tail: {}\n", tail ? fmt::format("{} samples", *tail) : "no extension");

    const auto params = host.params();
    fmt::print("parameters: {}\n", params.size());
    fmt::print("  index\tid\tmodule\tname\tmin\tmax\tdefault\tdefault text\tflags\n");
    for (const auto& p : params) {
        // The plug-in formats its own default here. The result may be empty, and then "(no text)"
        // is shown without quotes so that it cannot be taken for a text.
        const auto text = host.value_to_text(p.id, p.default_value);
        fmt::print("  {}\t{}\t{}\t{}\t{}\t{}\t{}\t{}\t{}\n", p.index, p.id, p.module, p.name, p.min, p.max,
                   p.default_value, text ? fmt::format("\"{}\"", *text) : "(no text)", flag_names(p.flags));
    }
    host.deactivate();
    return {};
}

// Checks the options and builds the whole input before the plug-in is activated, then renders in
// one go and writes the file last, so a failure on the way leaves no output.
Result cmd_render(PluginHost& host, const Options& o) {
    if (o.out.empty()) return std::unexpected("render needs --out");
    // The two sides are equal when both options are missing or both are given, and both cases are
    // wrong.
    if (o.in.empty() == o.signal.empty())
        return std::unexpected("render needs exactly one of --in and --signal");
    Audio input;
    if (!o.in.empty()) {
        auto wav = wav_read(o.in);
        if (!wav) return std::unexpected(wav.error());
        // Compared only if --rate was given. Without it the file's own rate is used for
        // activation.
        if (o.rate && *o.rate != wav->rate)
            return std::unexpected(fmt::format("{}: sample rate {} Hz, --rate asks {} Hz (no resampling)",
                                               o.in, wav->rate, *o.rate));
        input = std::move(*wav);
    }
    // For a file the rate comes from the file, which the check above has made equal to any --rate.
    const double rate = o.in.empty() ? o.rate.value_or(48000) : input.rate;
    // The length is --seconds if given, else one second for a signal (as many frames as the rate),
    // else the length of the file. 2.5 s at 44100 Hz gives 110250 frames; a fraction of a frame is
    // cut off, so 0.0001 s at 48000 Hz is 4 frames and not 4.8.
    const auto frames = static_cast<std::uint64_t>(o.seconds      ? *o.seconds * rate
                                                   : o.in.empty() ? rate
                                                                  : input.frames());
    // Generated with two channels and exactly the length to be rendered, at the rate the plug-in
    // will run at.
    if (!o.signal.empty()) {
        auto sig = signal_generate(o.signal, rate, 2, frames);
        if (!sig) return std::unexpected(sig.error());
        input = std::move(*sig);
    }
    // Set before activation, so the plug-in already knows the mode when it prepares its buffers
    // and reports its latency.
    if (o.offline) host.set_render_offline(true);
    if (auto r = prepare(host, o, rate); !r) return r;
    // Resolved on the configured and active plug-in, the same state in which the events will reach
    // it.
    auto changes = parse_sets(host, o.sets);
    if (!changes) return std::unexpected(changes.error());
    auto out = render(host, input, frames, *changes);
    if (!out) return std::unexpected(out.error());
    // The host was created for this one command, so its counter covers just this render.
    const double cpu = host.process_cpu_seconds();
    host.deactivate();
    // The rendered audio belongs to the host program, so it can be written after the plug-in has
    // been deactivated.
    if (auto w = wav_write(o.out, *out); !w) return w;
    fmt::print("rendered {} samples of {} channel(s) at {} Hz into {}\n", out->frames(), out->channels.size(),
               rate, o.out);
    // Divides the length of the audio by the CPU time: 480000 frames at 48000 Hz are 10 s, and
    // with 0.25 s of CPU that is 40.00 times real time. A measured time of zero prints 0.00
    // instead of dividing by it.
    fmt::print("process thread CPU: {:.6f} s, {:.2f} times real time\n", cpu,
               cpu > 0 ? static_cast<double>(out->frames()) / rate / cpu : 0.0);
    return {};
}

// Works on a plug-in that is never activated: resolve the changes, flush them, save, edit the
// saved bytes, write. The file comes last, so an error in any step leaves an existing file
// untouched.
Result cmd_state_save(PluginHost& host, const Options& o) {
    if (o.positional.size() != 2) return std::unexpected("state-save needs <plugin.clap> <out.bin>");
    auto changes = parse_sets(host, o.sets);
    if (!changes) return std::unexpected(changes.error());
    // The flush must come before the save, or the state would still hold the old values. With no
    // changes it is skipped and the state is saved as the plug-in created it.
    if (!changes->empty())
        if (auto f = host.flush(*changes); !f) return f;
    auto bytes = host.save_state(o.chunk);
    if (!bytes) return std::unexpected(bytes.error());
    // Written as given: the plug-in judges the field when it loads the state.
    for (const std::string& f : o.fields) {
        // Each pass edits the result of the one before, so several fields add up, and a key given
        // twice is edited twice in the order given.
        auto field = field_assignment_parse(f);
        if (!field) return std::unexpected(field.error());
        auto crafted = state_with_field(*bytes, *field);
        if (!crafted) return std::unexpected(fmt::format("--field {}: {}", field->key, crafted.error()));
        bytes = std::move(*crafted);
    }
    if (auto w = write_file(o.positional[1], *bytes); !w) return w;
    fmt::print("saved {} bytes into {}\n", bytes->size(), o.positional[1]);
    return {};
}

// Loads into a fresh, inactive plug-in. With --save-after the state is asked for again at once, so
// the two files can be compared to see what the plug-in kept.
Result cmd_state_load(PluginHost& host, const Options& o) {
    if (o.positional.size() != 2) return std::unexpected("state-load needs <plugin.clap> <in.bin>");
    auto bytes = read_file(o.positional[1]);
    if (!bytes) return std::unexpected(bytes.error());
    // The same chunk size limits both the reads here and the writes of the second save.
    if (auto l = host.load_state(*bytes, o.chunk); !l)
        return std::unexpected(fmt::format("{}: {}", o.positional[1], l.error()));
    fmt::print("loaded {} bytes from {}\n", bytes->size(), o.positional[1]);
    if (o.save_after.empty()) return {};
    auto again = host.save_state(o.chunk);
    if (!again) return std::unexpected(again.error());
    if (auto w = write_file(o.save_after, *again); !w) return w;
    fmt::print("saved {} bytes into {}\n", again->size(), o.save_after);
    return {};
}

// Picks one word where several findings may hold, the gravest first. NaN or infinite samples make
// the level figures meaningless, so they come before all else, and a stopped render comes before
// judgements about its level. The views point to literals and stay valid.
std::string_view verdict_word(const AuditionVerdict& v) {
    if (v.non_finite) return "NON-FINITE";
    if (!v.failure.empty()) return "FAILED";
    if (v.silent) return "SILENT";
    if (v.clips) return "CLIPS";
    return "ok";
}

// Rate and length fall back to the defaults of AuditionOptions itself, not to those of render. The
// block size has no "not given" state, so it always replaces the default there.
AuditionOptions audition_options(const Options& o) {
    AuditionOptions options;
    options.rate = o.rate.value_or(options.rate);
    options.block = o.block;
    options.seconds = o.seconds.value_or(options.seconds);
    return options;
}

// The column order must match the format string in print_audition_line.
constexpr std::string_view AUDITION_HEADER =
    "verdict\tvoiced_rms\tpeak\tceiling\tat_ceiling\tcategory\tname\n";

// Prints one tab-separated line in the order of the header. The share is stored as a fraction, so
// 0.05 shows as 5.0%. A failure text adds an extra last column that the header does not name.
void print_audition_line(const AuditionVerdict& v, std::string_view category, std::string_view name) {
    fmt::print("{}\t{:.1f}\t{:.1f}\t{:.1f}\t{:.1f}%\t{}\t{}{}\n", verdict_word(v), v.voiced_rms_dbfs,
               v.peak_dbfs, v.ceiling_dbfs, 100.0 * v.at_ceiling_share, category, name,
               v.failure.empty() ? "" : fmt::format("\t({})", v.failure));
    // Stdout is fully buffered when it goes to a pipe or file. Flushing after each line shows the
    // progress of a long run and keeps the lines printed so far if a later preset crashes the
    // process.
    std::fflush(stdout);
}

// Returns an error when anything was flagged, which main turns into exit status 1. The count goes
// to stdout in either case.
Result audition_summary(std::size_t heard, std::size_t flagged) {
    fmt::print("{} preset(s) heard, {} flagged\n", heard, flagged);
    if (flagged > 0) return std::unexpected(fmt::format("{} of {} preset(s) flagged", flagged, heard));
    return {};
}

Result cmd_audition_sections(const Options& o) {
    // --preset is refused here because it names whole presets, not the items of a section.
    if ((o.light ? 1 : 0) + (o.all ? 1 : 0) != 1 || !o.presets.empty())
        return std::unexpected("audition --sections needs exactly one of --light and --all");
    const AuditionOptions options = audition_options(o);
    // After the check above exactly one flag is set, so o.all alone tells the full set from the
    // light one.
    const auto entries = section_audition_set(o.all);
    std::size_t flagged = 0;
    fmt::print("{}", AUDITION_HEADER);
    for (const SectionPresetEntry& e : entries) {
        const auto v = audition_section_preset(o.positional[0], e.title, *e.item, options);
        // An error here means that the audition could not be carried out, and it ends the run. A
        // bad sounding preset is no error: it is counted below and the run goes on to the next.
        if (!v) return std::unexpected(fmt::format("{} / {}: {}", e.title, e.item->name, v.error()));
        flagged += v->flagged() ? 1 : 0;
        print_audition_line(*v, fmt::format("{} / {}", e.title, e.group), e.item->name);
    }
    return audition_summary(entries.size(), flagged);
}

// Collects the presets, hears them one after another and sums up. Each audition gets the plug-in's
// path instead of the host loaded by main, because every preset needs an instance that no earlier
// preset has touched.
Result cmd_audition(PluginHost& /*first load proves the file*/, const Options& o) {
    if (o.sections) return cmd_audition_sections(o);
    // Counts the ways of choosing, not the presets: any number of --preset options counts as one,
    // while --light with --all gives 2 and is refused.
    if ((o.light ? 1 : 0) + (o.all ? 1 : 0) + (o.presets.empty() ? 0 : 1) != 1)
        return std::unexpected("audition needs exactly one of --preset, --light and --all");
    // Holds pointers to the factory presets, which are not copied or owned here.
    std::vector<const keld::FactoryPreset*> presets;
    if (o.light) presets = audition_light_set();
    if (o.all) {
        const auto list = keld::factory_preset_list();
        presets.assign(list.begin(), list.end());
    }
    // All names are resolved before the first render, so a misspelt one fails at once and not
    // after minutes of audio.
    for (const auto& name : o.presets) {
        const keld::FactoryPreset* p = keld::find_factory_preset(name);
        if (p == nullptr) return std::unexpected(fmt::format("no factory preset named \"{}\"", name));
        presets.push_back(p);
    }
    const AuditionOptions options = audition_options(o);
    std::size_t flagged = 0;
    fmt::print("{}", AUDITION_HEADER);
    for (const keld::FactoryPreset* p : presets) {
        const auto v = audition_preset(o.positional[0], *p, options);
        // As with the sections, only an audition that could not run ends the loop; flagged presets
        // are counted and the rest are still heard.
        if (!v) return std::unexpected(fmt::format("{}: {}", p->name, v.error()));
        flagged += v->flagged() ? 1 : 0;
        print_audition_line(*v, p->category, p->name);
    }
    return audition_summary(presets.size(), flagged);
}

}  // namespace

// [SECTION] main

int main(int argc, char** argv) {
    // Tested before parsing, since parse_options would take "--help" as the name of a command and
    // main would then refuse it. Help that was asked for goes to stdout with status 0, unlike the
    // usage text after an error.
    if (argc >= 2 && (std::string_view{argv[1]} == "--help" || std::string_view{argv[1]} == "-h")) {
        fmt::print("{}", USAGE);
        return 0;
    }
    auto options = parse_options(argc, argv);
    using Command = Result (*)(PluginHost&, const Options&);
    // Commands that share one host loaded below. A new one needs only the common signature and an
    // entry here. The gui command is absent because it creates its own hosts.
    const std::map<std::string_view, Command> commands{{"info", cmd_info},
                                                       {"render", cmd_render},
                                                       {"state-save", cmd_state_save},
                                                       {"state-load", cmd_state_load},
                                                       {"audition", cmd_audition}};
    // A gui command without a plug-in path does not enter here. It falls through to the check
    // below, which does not find "gui" in the table and ends with the usage text and status 2.
    if (options && options->command == "gui" && !options->positional.empty()) {
        auto gui = gui_options(*options);
        if (!gui) {
            fmt::print(stderr, "zt-host: {}\n", gui.error());
            return 2;
        }
        // Each editor instance has a host of its own.
        if (auto r = testhost::run_gui(options->positional[0], options->plugin_id, *gui); !r) {
            fmt::print(stderr, "zt-host: {}\n", r.error().message);
            // The input flag marks errors in what the user supplied, which count as usage errors;
            // the others are failures of the run.
            return r.error().input ? 2 : 1;
        }
        return 0;
    }
    // The order matters: options may be read only if parsing succeeded, and the test for that
    // comes first.
    if (!options || !commands.contains(options->command) || options->positional.empty()) {
        fmt::print(stderr, "zt-host: {}\n\n{}", options ? fmt::format("bad command line") : options.error(),
                   USAGE);
        return 2;
    }
    // Past this point the command line is accepted, so failures give status 1 and the usage text
    // is no longer printed.
    auto host = PluginHost::load(options->positional[0], options->plugin_id);
    if (!host) {
        fmt::print(stderr, "zt-host: {}\n", host.error());
        return 1;
    }
    // The first star takes the pointer out of the expected, the second reaches the host itself.
    // The lookup cannot fail, as the name was checked above.
    Result result = commands.at(options->command)(**host, *options);
    // Asked only after success, so that the command's own error, which is usually more telling, is
    // not replaced by a protocol fault.
    if (result) result = check_behaviour(**host);
    if (!result) {
        fmt::print(stderr, "zt-host: {}\n", result.error());
        return 1;
    }
    return 0;
}
