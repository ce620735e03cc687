// Writes what one instance puts out for a set of scenes (defaults, a typical vocal chain, every
// section on, harmonies, copies and section options, silence gaps with a NaN, the lower-latency
// and tracking modes, a low voice, odd block sizes and a sidechain, reverb layers, the stem outputs
// connected, tone saturation on the 2x path), with the engine's block meters after each block, and compares
// it with what it wrote before, bit for bit:
//   chain_output <folder>              one raw f32 file per scene
//   chain_output <folder> --check      compare value by value: how many differ, where, by how much
//   chain_output <file>                one line per scene: its name, count and hash of the bits
//   chain_output <file> --check        compare the hashes (CTest runs this against the committed
//                                      chain_output.hashes; scripts/chain-hashes writes it anew)
#include <fmt/format.h>

#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <limits>
#include <map>
#include <random>
#include <sstream>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "keld/plugin/keld_plugin.h"
#include "support/offline_update_check.h"

namespace {

constexpr float RATE = 48000.0f;
constexpr std::uint32_t MAX_BLOCK = 4096;
constexpr std::size_t BLOCKS = 300;

class NoHost final : public fw::HostServices {
  public:
    bool is_main_thread() const noexcept override { return true; }
    bool is_audio_thread() const noexcept override { return true; }
    void log(fw::LogSeverity, std::string_view) const noexcept override {}
};

void set(fw::ParamList& params, std::string_view id, float plain) {
    for (auto& e : params) {
        if (e.id == id) {
            e.param->set_plain(plain);
            return;
        }
    }
    std::fprintf(stderr, "no parameter %.*s\n", static_cast<int>(id.size()), id.data());
}

void typical_chain(fw::ParamList& p) {
    for (std::string_view id :
         {"t_on", "c_on", "eq_on", "d_on", "ds_on", "e_on", "s_on", "dly_on", "rev_on", "i_on", "lon", "tp"})
        set(p, id, 1);
    for (std::string_view off : {"dbl_on", "f_on", "rk_on", "h_on"}) set(p, off, 0);
    constexpr std::array<float, 6> freqs{120, 300, 800, 2500, 5000, 10000};
    for (std::size_t b = 0; b < freqs.size(); ++b) {
        set(p, fmt::format("on_{}", b + 1), 1);
        set(p, fmt::format("f_{}", b + 1), freqs[b]);
        set(p, fmt::format("g_{}", b + 1), b % 2 ? 3.0f : -2.0f);
    }
}

void everything_on(fw::ParamList& p) {
    typical_chain(p);
    for (std::string_view id : {"dbl_on", "f_on", "rk_on", "h_on", "cho", "pe_on", "c2_on", "mb_on", "sm_on"})
        set(p, id, 1);
    set(p, "hon_1", 1);
    set(p, "hon_2", 1);
    set(p, "octdn", 1);
    set(p, "os_tone", 3);
    set(p, "os_fx", 2);
    // Pan and width of sections that place their output.
    set(p, "pneq", 0.3f);
    set(p, "wddy", 1.5f);
    set(p, "pnto", -0.4f);
    set(p, "wdim", 0.7f);
    set(p, "pndl", 0.5f);
    set(p, "wdrv", 1.3f);
}

struct Scene {
    std::string name;
    std::function<void(keld::KeldPlugin&)> setup;
    float hz = 220.0f;
    bool gaps = false;        // silent stretches and one NaN sample
    bool odd_blocks = false;  // block sizes from 1 to 4096
    bool sidechain = false;
    bool playing = true;
    bool stems = false;  // the eight stem pairs connected, as a host connects them; their samples too
};

std::vector<Scene> scenes() {
    const auto params = [](auto f) {
        return [f](keld::KeldPlugin& k) {
            auto p = k.param_list();
            f(p);
        };
    };
    std::vector<Scene> s;
    s.push_back({"defaults", [](keld::KeldPlugin&) {}});
    s.push_back({"typical", params(typical_chain)});
    s.push_back({"everything", params(everything_on), 220.0f, false, false, true});
    s.push_back({"harmony", params([](fw::ParamList& p) {
                     for (std::string_view id :
                          {"t_on", "h_on", "hon_1", "hon_2", "hon_3", "octdn", "s_on", "rev_on", "dly_on"})
                         set(p, id, 1);
                 })});
    s.push_back({"gaps", params(typical_chain), 220.0f, true});
    s.push_back({"gaps_defaults", [](keld::KeldPlugin&) {}, 220.0f, true});
    s.push_back({"live", params([](fw::ParamList& p) {
                     typical_chain(p);
                     set(p, "latmode", 1);
                 })});
    s.push_back({"ultra_low", params([](fw::ParamList& p) {
                     typical_chain(p);
                     set(p, "latmode", 2);
                 })});
    s.push_back({"tracking", params([](fw::ParamList& p) {
                     typical_chain(p);
                     set(p, "track", 1);
                 })});
    s.push_back({"low_voice", params(typical_chain), 80.0f});
    s.push_back({"odd_blocks", params(everything_on), 220.0f, false, true, true});
    s.push_back({"stopped", params(everything_on), 180.0f, false, false, false, false});
    s.push_back(
        {"copies", [](keld::KeldPlugin& k) {
             auto p = k.param_list();
             typical_chain(p);
             set(p, "x2_eq_on", 1);
             set(p, "x2_on_1", 1);
             set(p, "x2_g_1", 6);
             set(p, "x3_dly_on", 1);
             auto& f = k.params().fields;
             *f.section_copies.write() = {{0, 0}, {5, 1}};
             *f.section_copies_at.write() = {{0, 0, 2}, {5, 1, 9}};
             *f.section_copies_opts.write() = {{0, 0, keld::CopyOpt{.parallel = true, .level = 0.4f}}};
             *f.section_opts.write() = {{2, keld::CopyOpt{.chan = 1, .trim_db = -3.0f}},
                                        {4, keld::CopyOpt{.follow = 1, .thresh = -30.0f}}};
         }});
    s.push_back({"reordered", [](keld::KeldPlugin& k) {
                     auto p = k.param_list();
                     everything_on(p);
                     *k.params().fields.chain_order.write() = {10, 9, 8, 7, 6, 5, 13, 4, 12, 3, 2, 1, 0};
                 }});
    // Two harmony voices and the arpeggiator sing into their stems; the other five stems are silent.
    s.push_back({.name = "stems",
                 .setup = params([](fw::ParamList& p) {
                     typical_chain(p);
                     for (std::string_view id : {"h_on", "hon_1", "hon_2", "arp_on"}) set(p, id, 1);
                 }),
                 .gaps = true,
                 .stems = true});
    s.push_back({"reverb_layers", params([](fw::ParamList& p) {
                     typical_chain(p);
                     set(p, "rb_on", 1);
                     set(p, "rbk", 5);
                     set(p, "rc_on", 1);
                     set(p, "rck", 9);
                 })});
    // The tone section's saturation and exciter on the 2x path: waking, going idle, a NaN, and
    // runs of every length.
    const auto saturated = params([](fw::ParamList& p) {
        typical_chain(p);
        set(p, "drive", 30);
        set(p, "exc", 25);
    });
    s.push_back({"tone_2x", saturated, 220.0f, true});
    s.push_back({"tone_2x_odd_blocks", saturated, 220.0f, false, true});
    return s;
}

float source(const Scene& scene, std::size_t i, std::mt19937& rng) {
    std::uniform_real_distribution<float> noise(-0.05f, 0.05f);
    const float t = static_cast<float>(i) / RATE;
    // A vowel-like tone gliding a little, so that the tuner tracks and corrects.
    float x = 0.3f * std::sin(2.0f * 3.14159265f * scene.hz * t * (1.0f + 0.02f * std::sin(3.0f * t))) +
              0.1f * std::sin(2.0f * 3.14159265f * 2.0f * scene.hz * t) + noise(rng);
    if (scene.gaps) {
        const std::size_t second = static_cast<std::size_t>(RATE);
        if (i % (2 * second) > second) x = 0.0f;  // a second of silence every other second
        if (i == second / 3) x = std::numeric_limits<float>::quiet_NaN();
    }
    return x;
}

std::vector<float> run(const Scene& scene) {
    auto plugin = keld::keld_plugin_default();
    plugin->set_update_context(bench::offline_update_check());
    fw::LatencyReport latency;
    NoHost host;
    fw::InitContext init{latency, host};
    scene.setup(*plugin);
    // Configuration 0 has the stem outputs, 1 only the main pair and the sidechain.
    plugin->initialize(keld::keld_audio_port_configs()[scene.stems ? 0 : 1],
                       {.sample_rate = RATE, .max_block = MAX_BLOCK}, init);
    plugin->reset();

    constexpr std::size_t STEM_PAIRS = 8;
    std::vector<std::vector<float>> stem_samples(2 * STEM_PAIRS, std::vector<float>(MAX_BLOCK));
    std::vector<float*> stem_channels;
    for (auto& c : stem_samples) stem_channels.push_back(c.data());

    std::mt19937 rng(11);
    std::vector<float> left(MAX_BLOCK), right(MAX_BLOCK), side_l(MAX_BLOCK), side_r(MAX_BLOCK);
    std::array<float*, 2> channels{left.data(), right.data()};
    std::array<float*, 2> side_channels{side_l.data(), side_r.data()};
    std::vector<float> out;
    fw::Transport transport;
    transport.playing = scene.playing;
    transport.tempo = 120.0;
    fw::OutputEvents events;
    std::size_t at = 0;
    constexpr std::array<std::uint32_t, 8> ODD{1, 4096, 77, 512, 2049, 3, 1000, 256};
    for (std::size_t b = 0; b < BLOCKS; ++b) {
        const std::uint32_t n = scene.odd_blocks ? ODD[b % ODD.size()] : 512;
        for (std::uint32_t i = 0; i < n; ++i) {
            const float x = source(scene, at + i, rng);
            left[i] = x;
            right[i] = 0.8f * x;
            const float beat = std::fmod(static_cast<float>(at + i) / RATE * 2.0f, 1.0f);
            side_l[i] = side_r[i] = beat < 0.05f ? 0.5f * std::sin(static_cast<float>(i)) : 0.0f;
        }
        if (scene.playing) transport.song_pos_beats = static_cast<double>(at) / RATE * 2.0;
        const fw::Buffer main{channels, n};
        const std::array<fw::Buffer, 1> side{fw::Buffer{side_channels, n}};
        std::array<fw::Buffer, STEM_PAIRS> stems;
        for (std::size_t k = 0; k < STEM_PAIRS; ++k)
            stems[k] = fw::Buffer{std::span(stem_channels).subspan(2 * k, 2), n};
        fw::AuxBuffers aux;
        if (scene.sidechain) aux.inputs = side;
        if (scene.stems) aux.outputs = stems;
        // A stem the plug-in leaves unwritten would show as ones.
        for (auto& c : stem_samples) std::fill_n(c.begin(), n, 1.0f);
        fw::ProcessContext context{transport, {}, events, latency};
        events.clear();
        plugin->process(main, aux, context);
        out.insert(out.end(), left.begin(), left.begin() + n);
        out.insert(out.end(), right.begin(), right.begin() + n);
        if (scene.stems)
            for (const auto& c : stem_samples) out.insert(out.end(), c.begin(), c.begin() + n);
        const keld::ChainEngine& e = *plugin->engine();
        out.insert(out.end(), e.peak_frame.begin(), e.peak_frame.end());
        out.insert(out.end(), e.activity_in.begin(), e.activity_in.end());
        out.insert(out.end(), e.activity_change.begin(), e.activity_change.end());
        out.push_back(e.tuner_note);
        out.push_back(e.block_output_peak);
        out.push_back(static_cast<float>(plugin->reported_latency()));
        at += n;
    }
    return out;
}

// FNV-1a over the bit patterns of the values, low byte first: -0 and 0, and NaNs of different
// payloads, hash apart.
std::uint64_t hash_of(const std::vector<float>& values) {
    std::uint64_t h = 0xcbf29ce484222325u;
    for (const float x : values) {
        const auto bits = std::bit_cast<std::uint32_t>(x);
        for (int shift = 0; shift < 32; shift += 8) {
            h ^= (bits >> shift) & 0xffu;
            h *= 0x100000001b3u;
        }
    }
    return h;
}

std::string hash_line(const std::string& scene, const std::vector<float>& out) {
    return fmt::format("{} {} {:016x}", scene, out.size(), hash_of(out));
}

// The lines of a hash file by scene name; lines starting with '#' are comments.
std::map<std::string, std::string> hash_lines(const std::string& path) {
    std::map<std::string, std::string> lines;
    std::ifstream in(path);
    for (std::string line; std::getline(in, line);) {
        if (line.empty() || line.front() == '#') continue;
        lines[line.substr(0, line.find(' '))] = line;
    }
    return lines;
}

// Value by value against the raw file of a scene. True when the same.
bool compare_raw(const std::string& path, const std::string& scene, const std::vector<float>& out) {
    std::vector<float> ref(out.size() + 1);
    std::FILE* f = std::fopen(path.c_str(), "rb");
    const std::size_t got = f ? std::fread(ref.data(), sizeof(float), ref.size(), f) : 0;
    if (f) std::fclose(f);
    std::size_t first = out.size(), differ = 0;
    double largest = 0.0;
    for (std::size_t i = 0; i < std::min(got, out.size()); ++i) {
        if (std::memcmp(&ref[i], &out[i], sizeof(float)) == 0) continue;
        first = std::min(first, i);
        ++differ;
        const double d = std::fabs(static_cast<double>(ref[i]) - static_cast<double>(out[i]));
        if (std::isfinite(d)) largest = std::max(largest, d);
    }
    const bool same = got == out.size() && differ == 0;
    if (same) {
        std::printf("%-14s identical\n", scene.c_str());
    } else {
        std::printf(
            "%-14s DIFFERS: %zu of %zu values (first at %zu), largest difference %g, length %zu vs %zu\n",
            scene.c_str(), differ, out.size(), first, largest, got, out.size());
    }
    return same;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: chain_output <folder or hash file> [--check]\n");
        return 2;
    }
    const std::string target = argv[1];
    const bool check = argc > 2 && std::string_view(argv[2]) == "--check";
    std::error_code ec;
    const bool raw = std::filesystem::is_directory(target, ec);
    const std::map<std::string, std::string> want = !raw && check ? hash_lines(target) : decltype(want){};
    if (!raw && check && want.empty()) {
        std::fprintf(stderr, "no hashes in %s\n", target.c_str());
        return 2;
    }
    std::ostringstream hashes;
    hashes << "# chain_output: each scene's name, number of values and FNV-1a hash of their bits.\n"
              "# Written by scripts/chain-hashes when a change of the output is meant.\n";
    int failures = 0;
    for (const Scene& scene : scenes()) {
        const std::vector<float> out = run(scene);
        if (raw) {
            const std::string path = fmt::format("{}/{}.f32", target, scene.name);
            if (check) {
                failures += !compare_raw(path, scene.name, out);
                continue;
            }
            std::FILE* f = std::fopen(path.c_str(), "wb");
            if (!f || std::fwrite(out.data(), sizeof(float), out.size(), f) != out.size()) {
                std::fprintf(stderr, "cannot write %s\n", path.c_str());
                return 1;
            }
            std::fclose(f);
            std::printf("%-14s %zu values written\n", scene.name.c_str(), out.size());
            continue;
        }
        const std::string line = hash_line(scene.name, out);
        if (!check) {
            hashes << line << '\n';
            continue;
        }
        const auto it = want.find(scene.name);
        const bool same = it != want.end() && it->second == line;
        failures += !same;
        if (same) {
            std::printf("%-14s identical\n", scene.name.c_str());
        } else if (it == want.end()) {
            std::printf("%-14s DIFFERS: not in %s\n", scene.name.c_str(), target.c_str());
        } else {
            std::printf("%-14s DIFFERS: %s, was %s\n", scene.name.c_str(), line.c_str(), it->second.c_str());
        }
    }
    if (!raw && !check) {
        // Whole or not at all: a temporary file beside the target, renamed over it.
        const std::string temp = target + ".tmp";
        std::ofstream file(temp, std::ios::trunc);
        file << hashes.str();
        file.close();
        if (file.fail()) {
            std::fprintf(stderr, "cannot write %s\n", temp.c_str());
            return 1;
        }
        std::filesystem::rename(temp, target, ec);
        if (ec) {
            std::fprintf(stderr, "cannot write %s: %s\n", target.c_str(), ec.message().c_str());
            return 1;
        }
        std::printf("%s written\n", target.c_str());
    }
    return failures == 0 ? 0 : 1;
}
