// zt-vst3-host: the test host's VST3 mode on the command line. See USAGE or `zt-vst3-host --help`.

#include <fmt/format.h>

#include <fstream>
#include <iterator>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "host/cli_number.h"
#include "host/signal.h"
#include "host/wav_file.h"
#include "platform/atomic_file.h"
#include "vst3/editor_window.h"
#include "vst3/vst3_host.h"

namespace {

using namespace vst3host;
using Result = std::expected<void, std::string>;

constexpr std::string_view USAGE = R"(zt-vst3-host: loads a VST3 bundle (.vst3) as a Linux VST3 host does.

usage:
  zt-vst3-host list <bundle.vst3>
      Factory information and every class: id, category, name, vendor, version,
      subcategories, SDK version; then the first class's buses and parameters.
  zt-vst3-host render <bundle.vst3> --signal noise|sine:<hz>|silence --out out.wav
                      [--seconds S] [--rate R] [--block N] [--offline] [--set <param>=<value>@<sample> ...]
      Renders through the plug-in into a 32-bit float WAV of the main output bus. <value> is
      normalised (0..1); <param> is a decimal parameter id or a parameter title.
  zt-vst3-host state-save <bundle.vst3> <out.bin> [--set <param>=<value> ...] [--chunk N]
  zt-vst3-host state-load <bundle.vst3> <in.bin> [--save-after <out.bin>] [--chunk N]
  zt-vst3-host editor <bundle.vst3> [--ms N] [--out image.ppm]
      Opens the editor in an X11 window (needs $DISPLAY, e.g. Xvfb), runs the run loop for N ms
      (default 500) and reports how many pixels it drew.

Threads: setProcessing and process run on a second (audio) thread; everything else on the main
thread. A component-handler call from another thread fails the command.
Exit status: 0 on success, 1 on failure, 2 on a usage error.
)";

struct Options {
    std::string command;
    std::vector<std::string> positional, sets;
    std::string signal, out, save_after;
    double rate = 48000, seconds = 1;
    std::uint32_t block = 256, ms = 500;
    std::size_t chunk = 0;
    bool offline = false;
};

std::expected<Options, std::string> parse(int argc, char** argv) {
    Options o;
    if (argc < 2) return std::unexpected("missing command");
    o.command = argv[1];
    for (int i = 2; i < argc; ++i) {
        const std::string_view arg = argv[i];
        if (!arg.starts_with("--")) {
            o.positional.emplace_back(arg);
            continue;
        }
        if (arg == "--offline") {
            o.offline = true;
            continue;
        }
        if (i + 1 >= argc) return std::unexpected(fmt::format("{} needs a value", arg));
        const std::string_view v = argv[++i];
        const auto bad = [&] { return std::unexpected(fmt::format("{}: bad value \"{}\"", arg, v)); };
        if (arg == "--signal") {
            o.signal = v;
        } else if (arg == "--out") {
            o.out = v;
        } else if (arg == "--save-after") {
            o.save_after = v;
        } else if (arg == "--set") {
            o.sets.emplace_back(v);
        } else if (arg == "--rate") {
            const auto r = testhost::parse_number<double>(v);
            if (!r || !(*r >= 1000 && *r <= 1536000)) return bad();
            o.rate = *r;
        } else if (arg == "--seconds") {
            const auto s = testhost::parse_number<double>(v);
            if (!s || !(*s > 0 && *s <= 3600)) return bad();
            o.seconds = *s;
        } else if (arg == "--block") {
            const auto b = testhost::parse_number<std::uint32_t>(v);
            if (!b || *b == 0 || *b > 65536) return bad();
            o.block = *b;
        } else if (arg == "--ms") {
            const auto m = testhost::parse_number<std::uint32_t>(v);
            if (!m || *m > 600000) return bad();
            o.ms = *m;
        } else if (arg == "--chunk") {
            const auto c = testhost::parse_number<std::size_t>(v);
            if (!c) return bad();
            o.chunk = *c;
        } else {
            return std::unexpected(fmt::format("unknown option {}", arg));
        }
    }
    return o;
}

std::expected<std::vector<ParamPoint>, std::string> parse_sets(const Vst3Host& host,
                                                               const std::vector<std::string>& sets) {
    std::vector<ParamPoint> out;
    for (const std::string_view s : sets) {
        const auto eq = s.find('=');
        if (eq == std::string_view::npos || eq == 0)
            return std::unexpected(fmt::format("--set \"{}\": expected <param>=<value>[@<sample>]", s));
        std::string_view value = s.substr(eq + 1);
        std::uint64_t sample = 0;
        if (const auto at = value.rfind('@'); at != std::string_view::npos) {
            const auto n = testhost::parse_number<std::uint64_t>(value.substr(at + 1));
            if (!n) return std::unexpected(fmt::format("--set \"{}\": bad sample position", s));
            sample = *n;
            value = value.substr(0, at);
        }
        const auto param = host.find_param(s.substr(0, eq));
        if (!param)
            return std::unexpected(fmt::format("--set \"{}\": no parameter \"{}\"", s, s.substr(0, eq)));
        const auto v = testhost::parse_number<double>(value);
        if (!v || !(*v >= 0.0 && *v <= 1.0))
            return std::unexpected(fmt::format("--set \"{}\": the value must be normalised, 0 to 1", s));
        out.push_back({param->id, *v, sample});
    }
    return out;
}

std::expected<std::vector<std::uint8_t>, std::string> read_file(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::unexpected(fmt::format("{}: cannot open for reading", path));
    return std::vector<std::uint8_t>{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

Result write_file(const std::string& path, const std::vector<std::uint8_t>& bytes) {
    return platform::write_file_atomic(
        path, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()), false);
}

Result cmd_list(Vst3Host& host, const Options&) {
    const FactoryInfo& f = host.factory_info();
    fmt::print("factory: vendor \"{}\", url \"{}\", email \"{}\", flags {}\n", f.vendor, f.url, f.email,
               f.flags);
    fmt::print("classes: {}\n", f.classes.size());
    for (const ClassInfo& c : f.classes)
        fmt::print(
            "  class {}\n    bytes: {}\n    category: {}\n    name: {}\n    vendor: {}\n    version: {}\n    "
            "subcategories: "
            "{}\n"
            "    sdk version: {}\n    cardinality: {}\n    flags: {}\n",
            c.class_id, c.class_id_bytes, c.category, c.name, c.vendor, c.version, c.subcategories,
            c.sdk_version, c.cardinality, c.class_flags);
    for (const vst3::BusDirection dir : {vst3::kInput, vst3::kOutput}) {
        const auto buses = host.bus_channels(dir);
        fmt::print("audio {}: {}\n", dir == vst3::kInput ? "inputs" : "outputs", buses.size());
        for (std::size_t i = 0; i < buses.size(); ++i) fmt::print("  [{}] {} channels\n", i, buses[i]);
    }
    const auto params = host.params();
    fmt::print("parameters: {}\n", params.size());
    for (const ParamInfo& p : params)
        fmt::print("  {}\t{}\tsteps {}\tdefault {}\tflags {:#x}\n", p.id, p.title, p.step_count,
                   p.default_value, p.flags);
    return {};
}

Result cmd_render(Vst3Host& host, const Options& o) {
    if (o.out.empty() || o.signal.empty()) return std::unexpected("render needs --signal and --out");
    const auto frames = static_cast<std::uint64_t>(o.seconds * o.rate);
    auto input = testhost::signal_generate(o.signal, o.rate, 2, frames);
    if (!input) return std::unexpected(input.error());
    if (auto r = host.activate(o.rate, o.block, o.offline); !r) return r;
    auto points = parse_sets(host, o.sets);
    if (!points) return std::unexpected(points.error());
    auto out = render(host, *input, frames, *points);
    if (!out) return std::unexpected(out.error());
    host.deactivate();
    if (auto w = testhost::wav_write(o.out, *out); !w) return w;
    fmt::print("rendered {} samples of {} channel(s) at {} Hz into {}\n", out->frames(), out->channels.size(),
               o.rate, o.out);
    return {};
}

Result cmd_state_save(Vst3Host& host, const Options& o) {
    if (o.positional.size() != 2) return std::unexpected("state-save needs <bundle.vst3> <out.bin>");
    auto points = parse_sets(host, o.sets);
    if (!points) return std::unexpected(points.error());
    for (const ParamPoint& p : *points)
        if (host.controller()->setParamNormalized(p.id, p.value) != vst3::kResultOk)
            return std::unexpected(fmt::format("setParamNormalized({}) failed", p.id));
    auto bytes = host.save_state(o.chunk);
    if (!bytes) return std::unexpected(bytes.error());
    if (auto w = write_file(o.positional[1], *bytes); !w) return w;
    fmt::print("saved {} bytes into {}\n", bytes->size(), o.positional[1]);
    return {};
}

Result cmd_state_load(Vst3Host& host, const Options& o) {
    if (o.positional.size() != 2) return std::unexpected("state-load needs <bundle.vst3> <in.bin>");
    auto bytes = read_file(o.positional[1]);
    if (!bytes) return std::unexpected(bytes.error());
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

Result cmd_editor(Vst3Host& host, const Options& o) {
    auto run = run_editor(host, std::chrono::milliseconds(o.ms));
    if (!run) return std::unexpected(run.error());
    fmt::print("editor {}x{}: {} pixels drawn, {} run loop rounds with timers\n", run->width, run->height,
               run->drawn_pixels, run->timer_calls);
    if (!o.out.empty())
        if (auto w = write_ppm(o.out, *run); !w) return w;
    if (run->drawn_pixels == 0) return std::unexpected("the editor drew nothing");
    return {};
}

}  // namespace

int main(int argc, char** argv) {
    if (argc >= 2 && (std::string_view{argv[1]} == "--help" || std::string_view{argv[1]} == "-h")) {
        fmt::print("{}", USAGE);
        return 0;
    }
    auto options = parse(argc, argv);
    using Command = Result (*)(Vst3Host&, const Options&);
    const std::map<std::string_view, Command> commands{{"list", cmd_list},
                                                       {"render", cmd_render},
                                                       {"state-save", cmd_state_save},
                                                       {"state-load", cmd_state_load},
                                                       {"editor", cmd_editor}};
    if (!options || !commands.contains(options->command) || options->positional.empty()) {
        fmt::print(stderr, "zt-vst3-host: {}\n\n{}", options ? "bad command line" : options.error(), USAGE);
        return 2;
    }
    auto host = Vst3Host::load(options->positional[0]);
    if (!host) {
        fmt::print(stderr, "zt-vst3-host: {}\n", host.error());
        return 1;
    }
    Result result = commands.at(options->command)(**host, *options);
    if (result && (*host)->handler().wrong_thread)
        result =
            std::unexpected("the plug-in called the component handler from another thread than the main one");
    if (!result) {
        fmt::print(stderr, "zt-vst3-host: {}\n", result.error());
        return 1;
    }
    return 0;
}
