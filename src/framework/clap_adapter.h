#pragma once
// Presents a fw::Plugin to a CLAP host: the clap_plugin object and the extensions audio-ports,
// audio-ports-config, note-ports, params, state, latency, tail, render, remote-controls (no
// pages), and gui with timer-support while the instance has an editor. No exception crosses
// the boundary: every callback is noexcept and main-thread callbacks catch everything.
//
// Parameters as the host sees them: CLAP id = param_clap_id of the text id; floats as their
// normalised value 0..1 (host automation then follows the parameter's own skew), ints as
// their plain range (stepped), bools as 0/1 (stepped). Not modulatable: the plug-in's own
// modulation owns the offset.
//
// Latency: the plug-in's report (initialize, or process through the LatencyReport) is told to
// the host on the main thread. During activation the adapter calls clap_host_latency.changed;
// while active, CLAP allows no latency change, so it asks for a restart and tells the host at
// the re-activation.
//
// Render mode: the plug-in sees it only at activation (BufferConfig::process_mode). A change
// while active asks the host for a restart and applies there; a state load re-runs initialize
// with the activation's mode.

#include <memory>

#include "clap/factory.h"
#include "clap/host.h"
#include "clap/plugin.h"
#include "framework/plugin.h"

namespace fw {

// A plug-in's descriptor with the CLAP view of it; built once per process per type.
struct OwnedDescriptor {
    PluginDescriptor source;
    std::vector<const char*> features;  // null-terminated
    clap::clap_plugin_descriptor clap{};
};

// [thread-safe] Allocates; the result must stay at one address (hold it in a static).
[[nodiscard]] std::unique_ptr<OwnedDescriptor> make_owned_descriptor(PluginDescriptor descriptor);

// A new CLAP plug-in object wrapping `plugin`; the host frees it with clap_plugin::destroy.
// Null when the host is unusable. [main-thread]
[[nodiscard]] const clap::clap_plugin* clap_adapter_create(const clap::clap_host* host,
                                                           const clap::clap_plugin_descriptor* descriptor,
                                                           std::unique_ptr<Plugin> plugin) noexcept;

}  // namespace fw
