#pragma once
// Audio buffers the host hands a plug-in's process: one set of channels per port, sized at
// the block length once, and the clap_audio_buffer records pointing into them.

#include <cstdint>
#include <vector>

#include "clap/clap.h"
#include "host/plugin_host.h"

namespace testhost {

// One port's channel storage and the clap_audio_buffer pointing into it.
struct PortBuffers {
    std::vector<std::vector<float>> channels;
    std::vector<float*> pointers;

    PortBuffers(std::uint32_t channel_count, std::uint32_t frames)
        : channels(channel_count, std::vector<float>(frames, 0.0f)) {
        for (auto& c : channels) pointers.push_back(c.data());
    }
    clap::clap_audio_buffer buffer() {
        return {pointers.data(), nullptr, static_cast<std::uint32_t>(channels.size()), 0, 0};
    }
};

// Position of the main port in `ports`; the first when none is marked main.
inline std::size_t main_port(const std::vector<AudioPortInfo>& ports) {
    for (std::size_t i = 0; i < ports.size(); ++i)
        if ((ports[i].flags & clap::AUDIO_PORT_IS_MAIN) != 0) return i;
    return 0;
}

// Every input and output port of an active plug-in, `frames` long. Not movable: the records
// point into the storage. [main-thread]
struct HostBuffers {
    std::vector<AudioPortInfo> in_ports, out_ports;
    std::vector<PortBuffers> in_storage, out_storage;
    std::vector<clap::clap_audio_buffer> ins, outs;

    HostBuffers(const PluginHost& host, std::uint32_t frames)
        : in_ports(host.audio_ports(true)), out_ports(host.audio_ports(false)) {
        for (const auto& p : in_ports) in_storage.emplace_back(p.channel_count, frames);
        for (const auto& p : out_ports) out_storage.emplace_back(p.channel_count, frames);
        for (auto& s : in_storage) ins.push_back(s.buffer());
        for (auto& s : out_storage) outs.push_back(s.buffer());
    }
    HostBuffers(const HostBuffers&) = delete;
    HostBuffers& operator=(const HostBuffers&) = delete;
};

}  // namespace testhost
