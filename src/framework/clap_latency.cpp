// The latency, tail, render and remote-controls extensions, and the latency news the host
// hears: changed during activation, a restart request while active.
// Threads: main thread, except tail, which the host may also ask on the audio thread.

#include "framework/clap_adapter_impl.h"

namespace fw::detail {

void Adapter::tell_latency() noexcept {
    const std::uint32_t samples = latency_.load();
    const bool restart = latency_.take_restart();
    if (being_activated_) {
        // The activation applies both: a restart asked for before it is done.
        if (samples != host_latency_value_ && host_latency_ != nullptr && host_latency_->changed != nullptr)
            host_latency_->changed(host_);
        host_latency_value_ = samples;
    } else if (active_ && (restart || samples != host_latency_value_) && host_->request_restart != nullptr) {
        host_->request_restart(host_);
    }
    // Inactive: the next activation tells the host.
}

std::uint32_t Adapter::latency() noexcept {
    // While active the host hears the activation's latency until it restarts the instance: a
    // newer value reported now would let it skip the restart that applies it.
    if (active_) return host_latency_value_;
    host_latency_value_ = latency_.load();
    return host_latency_value_;
}

bool Adapter::set_render(clap::clap_plugin_render_mode mode) noexcept {
    if (mode != clap::RENDER_REALTIME && mode != clap::RENDER_OFFLINE) return false;
    const bool offline = mode == clap::RENDER_OFFLINE;
    // Only activation hands the plug-in its process mode: while active, a new mode waits for
    // the restart asked for here, and without a way to ask it is refused rather than left
    // pending behind a reported success.
    const ProcessMode wanted = offline ? ProcessMode::Offline : ProcessMode::Realtime;
    if (active_ && wanted != config_.process_mode) {
        if (host_->request_restart == nullptr) return false;
        host_->request_restart(host_);
    }
    offline_requested_.store(offline);
    return true;
}

constexpr clap::clap_plugin_latency LATENCY{
    [](const clap::clap_plugin* p) noexcept { return Adapter::of(p).latency(); }};

constexpr clap::clap_plugin_tail TAIL{
    [](const clap::clap_plugin* p) noexcept { return Adapter::of(p).tail(); }};

constexpr clap::clap_plugin_render RENDER{
    [](const clap::clap_plugin*) noexcept { return false; },
    [](const clap::clap_plugin* p, clap::clap_plugin_render_mode mode) noexcept {
        return Adapter::of(p).set_render(mode);
    }};

constexpr clap::clap_plugin_remote_controls REMOTE_CONTROLS{
    [](const clap::clap_plugin*) noexcept -> std::uint32_t { return 0; },
    [](const clap::clap_plugin*, std::uint32_t, clap::clap_remote_controls_page*) noexcept { return false; }};

}  // namespace fw::detail
