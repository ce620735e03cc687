#include "host/render.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "host/port_buffers.h"

namespace testhost {

std::expected<Audio, std::string> render(PluginHost& host, const Audio& input, std::uint64_t frames,
                                         std::span<const ParamChange> changes,
                                         std::span<const NoteChange> notes) {
    if (!host.active()) return std::unexpected("render needs an active plug-in");
    const std::uint32_t block = host.max_frames();
    HostBuffers buffers{host, block};
    auto& [in_ports, out_ports, in_storage, out_storage, ins, outs] = buffers;
    if (out_ports.empty()) return std::unexpected("the plug-in has no audio output port");
    const std::size_t main_in = main_port(in_ports), main_out = main_port(out_ports);

    std::vector<ParamChange> sorted{changes.begin(), changes.end()};
    std::stable_sort(sorted.begin(), sorted.end(),
                     [](const auto& a, const auto& b) { return a.sample < b.sample; });

    std::vector<NoteChange> sorted_notes{notes.begin(), notes.end()};
    std::stable_sort(sorted_notes.begin(), sorted_notes.end(),
                     [](const auto& a, const auto& b) { return a.sample < b.sample; });

    Audio out = audio_silence(host.sample_rate(), out_ports[main_out].channel_count, frames);
    std::vector<ParamChange> in_block;
    std::vector<NoteChange> notes_in_block;
    std::size_t next_change = 0, next_note = 0;
    for (std::uint64_t pos = 0; pos < frames; pos += block) {
        const auto n = static_cast<std::uint32_t>(std::min<std::uint64_t>(block, frames - pos));
        if (!in_storage.empty() && !input.channels.empty()) {
            auto& port = in_storage[main_in].channels;
            for (std::size_t c = 0; c < port.size(); ++c) {
                const auto& src = input.channels[std::min(c, input.channels.size() - 1)];
                for (std::uint32_t i = 0; i < n; ++i) port[c][i] = pos + i < src.size() ? src[pos + i] : 0.0f;
            }
        }
        in_block.clear();
        for (; next_change < sorted.size() && sorted[next_change].sample < pos + n; ++next_change) {
            auto c = sorted[next_change];
            c.sample = c.sample > pos ? c.sample - pos : 0;  // a change before the start lands on sample 0
            in_block.push_back(c);
        }

        notes_in_block.clear();
        for (; next_note < sorted_notes.size() && sorted_notes[next_note].sample < pos + n; ++next_note) {
            auto c = sorted_notes[next_note];
            c.sample = c.sample > pos ? static_cast<std::uint32_t>(c.sample - pos) : 0;
            notes_in_block.push_back(c);
        }

        auto status = host.process(ins, outs, n, in_block, notes_in_block);
        if (!status) return std::unexpected(status.error());
        if (*status == clap::PROCESS_ERROR)
            return std::unexpected(fmt::format("process returned an error in the block at sample {}", pos));

        const auto& port = out_storage[main_out].channels;
        for (std::size_t c = 0; c < port.size(); ++c)
            for (std::uint32_t i = 0; i < n; ++i) {
                if (!std::isfinite(port[c][i]))
                    return std::unexpected(
                        fmt::format("non-finite output at sample {} of channel {}", pos + i, c));
                out.channels[c][pos + i] = port[c][i];
            }
        if (auto p = host.pump(); !p) return std::unexpected(p.error());
    }
    return out;
}

}  // namespace testhost
