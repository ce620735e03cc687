// The host's block: buffers in place, input events in sample order, pieces cut at transport
// (and, when asked, parameter) events, output events, latency and tail news.
// Threads: process runs on the audio thread and never allocates, waits or logs: its scratch is
// sized at activation (size_buffers, main thread) and the instance is tried once per block.

#include "framework/clap_adapter_impl.h"

#include "framework/flush_to_zero.h"

namespace fw::detail {

namespace {

// Input events one block may carry; beyond this they are dropped (parameter values still apply).
constexpr std::size_t INPUT_EVENT_CAPACITY = 4096;
// A tail at or above this is infinite for CLAP.
constexpr std::uint32_t INFINITE_TAIL = INT32_MAX;

}  // namespace

void Adapter::size_buffers() {
    const AudioPortConfig& layout = configs_[selected_config_];
    events_.assign(INPUT_EVENT_CAPACITY, Event{});
    event_count_ = 0;
    main_channels_.assign(std::max(layout.main_output.channels, layout.main_input.channels), nullptr);
    std::size_t aux_channels = 0;
    for (const AudioPort& p : layout.aux_inputs) aux_channels += p.channels;
    for (const AudioPort& p : layout.aux_outputs) aux_channels += p.channels;
    aux_channels_.assign(aux_channels, nullptr);
    aux_inputs_.assign(layout.aux_inputs.size(), Buffer{});
    aux_outputs_.assign(layout.aux_outputs.size(), Buffer{});
    aux_piece_silent_.assign(layout.aux_outputs.size(), 0);
    aux_block_silent_.assign(layout.aux_outputs.size(), 0);
    aux_silence_.assign(config_.max_block, 0.0f);
    aux_discard_.assign(config_.max_block, 0.0f);
}

void Adapter::silence_outputs(const clap::clap_process* process) const noexcept {
    for (std::uint32_t port = 0; port < process->audio_outputs_count; ++port) {
        const clap::clap_audio_buffer& b = process->audio_outputs[port];
        if (b.data32 == nullptr) continue;
        for (std::uint32_t c = 0; c < b.channel_count; ++c)
            if (b.data32[c] != nullptr) std::fill_n(b.data32[c], process->frames_count, 0.0f);
    }
}

clap::clap_process_status Adapter::process(const clap::clap_process* process) noexcept {
    if (process == nullptr) return clap::PROCESS_ERROR;
    audio_thread_.store(std::this_thread::get_id(), std::memory_order_relaxed);
    if (!active_) return clap::PROCESS_ERROR;
    const InstanceHold::Guard hold = instance_hold_.try_hold();
    if (!hold) {
        // The main thread is loading a state: this block stays silent.
        silence_outputs(process);
        return clap::PROCESS_CONTINUE;
    }
    if (!prepared_) {
        // A state load left the instance unprepared; the host was asked to restart it.
        silence_outputs(process);
        return clap::PROCESS_SLEEP;
    }
    const ScopedFlushToZero ftz;
    const std::uint32_t frames = process->frames_count;
    const AudioPortConfig& layout = configs_[selected_config_];

    // Main buffer in place on the main output; the input copied over when the host split them.
    const bool has_main_in = layout.main_input.channels > 0 && process->audio_inputs_count > 0;
    const bool has_main_out = layout.main_output.channels > 0 && process->audio_outputs_count > 0;
    const std::size_t in_base = has_main_in ? 1 : 0;
    const std::size_t out_base = has_main_out ? 1 : 0;
    std::size_t main_count = 0;
    if (has_main_out) {
        const clap::clap_audio_buffer& out = process->audio_outputs[0];
        if (out.data32 == nullptr) return clap::PROCESS_ERROR;
        main_count = std::min<std::size_t>(out.channel_count, main_channels_.size());
        const clap::clap_audio_buffer* in = has_main_in ? &process->audio_inputs[0] : nullptr;
        for (std::size_t c = 0; c < main_count; ++c) {
            float* dst = out.data32[c];
            if (dst == nullptr) return clap::PROCESS_ERROR;
            const float* src =
                in != nullptr && in->data32 != nullptr && c < in->channel_count ? in->data32[c] : nullptr;
            if (src == nullptr)
                std::fill_n(dst, frames, 0.0f);
            else if (src != dst)
                std::copy_n(src, frames, dst);
        }
    }

    // Input events in the host's order, which CLAP requires sorted by time; an event listed
    // after a later one takes effect at the start of the piece it is met in.
    event_count_ = 0;
    const std::uint32_t event_total =
        process->in_events != nullptr ? process->in_events->size(process->in_events) : 0;
    if (process->transport != nullptr)
        read_transport(*process->transport);
    else
        block_transport_ = Transport{.sample_rate = config_.sample_rate};
    block_transport_time_ = 0;

    std::uint32_t next_clap_event = 0;
    const auto clap_event = [&](std::uint32_t i) { return process->in_events->get(process->in_events, i); };
    std::uint32_t start = 0;
    ProcessStatus status;
    output_->clear();
    drain_gestures(process->out_events);
    const std::uint32_t max_piece = std::max<std::uint32_t>(config_.max_block, 1);
    std::ranges::fill(aux_block_silent_, ~std::uint64_t{0});
    do {
        // Events at or before `start` take effect now; find where this piece must end.
        std::uint32_t end = std::min(frames, start + max_piece);
        const std::size_t piece_first = event_count_;
        for (; next_clap_event < event_total; ++next_clap_event) {
            const clap::clap_event_header* h = clap_event(next_clap_event);
            if (h == nullptr) continue;
            const std::uint32_t time = std::min(h->time, frames > 0 ? frames - 1 : 0);
            if (time > start) {
                const bool splits =
                    h->space_id == clap::CORE_EVENT_SPACE_ID &&
                    (h->type == clap::EVENT_TRANSPORT ||
                     (options_.sample_accurate_automation && h->type == clap::EVENT_PARAM_VALUE));
                if (splits) {
                    end = std::min(end, time);
                    break;
                }
                if (time >= end) break;
            }
            if (h->space_id == clap::CORE_EVENT_SPACE_ID && h->type == clap::EVENT_TRANSPORT) {
                read_transport(*reinterpret_cast<const clap::clap_event_transport*>(h));
                block_transport_time_ = time;
                continue;
            }
            apply_param_event(h);
            if (event_count_ < events_.size() && convert_event(h, events_[event_count_])) {
                events_[event_count_].time = time > start ? time - start : 0;
                ++event_count_;
            }
        }
        if (frames == 0) break;
        const std::uint32_t length = end - start;
        for (std::size_t c = 0; c < main_count; ++c)
            main_channels_[c] = process->audio_outputs[0].data32[c] + start;
        std::size_t next_channel = 0;
        const auto aux_buffer = [&](const clap::clap_audio_buffer* ports, std::uint32_t port_count,
                                    std::size_t port, std::uint32_t channels, float* stand_in) {
            const std::size_t first = next_channel;
            next_channel += channels;
            if (port >= port_count || ports[port].data32 == nullptr) return Buffer{};
            const std::size_t n = std::min<std::size_t>(channels, ports[port].channel_count);
            for (std::size_t c = 0; c < n; ++c)
                aux_channels_[first + c] =
                    ports[port].data32[c] != nullptr ? ports[port].data32[c] + start : stand_in;
            return Buffer{{aux_channels_.data() + first, n}, length};
        };
        // Cleared again in case a plug-in wrote to an input after all.
        if (!aux_inputs_.empty()) std::fill_n(aux_silence_.data(), length, 0.0f);
        for (std::size_t i = 0; i < aux_inputs_.size(); ++i)
            aux_inputs_[i] = aux_buffer(process->audio_inputs, process->audio_inputs_count, in_base + i,
                                        layout.aux_inputs[i].channels, aux_silence_.data());
        for (std::size_t i = 0; i < aux_outputs_.size(); ++i)
            aux_outputs_[i] = aux_buffer(process->audio_outputs, process->audio_outputs_count, out_base + i,
                                         layout.aux_outputs[i].channels, aux_discard_.data());

        const Transport transport = transport_at(start);
        ProcessContext context{
            transport, std::span<const Event>(events_.data() + piece_first, event_count_ - piece_first),
            *output_, latency_};
        const Buffer main{{main_channels_.data(), main_count}, length};
        std::ranges::fill(aux_piece_silent_, 0);
        status = plugin_->process(main, AuxBuffers{aux_inputs_, aux_outputs_, aux_piece_silent_}, context);
        for (std::size_t i = 0; i < aux_block_silent_.size(); ++i)
            aux_block_silent_[i] &= aux_piece_silent_[i];
        output_->sort_by_time();
        send_events(process->out_events, output_->events(), start);
        output_->clear();
        start = end;
    } while (start < frames);
    // A channel silent in every piece is constant over the block; without a piece, nothing is said.
    for (std::size_t i = 0; i < aux_block_silent_.size(); ++i) {
        if (out_base + i >= process->audio_outputs_count) break;
        clap::clap_audio_buffer& port = process->audio_outputs[out_base + i];
        const std::uint64_t channels =
            port.channel_count >= 64 ? ~std::uint64_t{0} : (std::uint64_t{1} << port.channel_count) - 1;
        port.constant_mask = frames > 0 ? aux_block_silent_[i] & channels : 0;
    }

    if (latency_.take_request()) {
        latency_pending_.store(true);
        if (host_->request_callback != nullptr) host_->request_callback(host_);
    }
    const std::uint32_t tail = status.kind == ProcessStatus::Kind::Tail        ? status.tail
                               : status.kind == ProcessStatus::Kind::KeepAlive ? INFINITE_TAIL
                                                                               : 0;
    if (tail_.exchange(tail) != tail && host_tail_ != nullptr && host_tail_->changed != nullptr)
        host_tail_->changed(host_);
    switch (status.kind) {
        case ProcessStatus::Kind::Normal:
            return clap::PROCESS_CONTINUE_IF_NOT_QUIET;
        case ProcessStatus::Kind::Tail:
            return clap::PROCESS_TAIL;
        case ProcessStatus::Kind::KeepAlive:
            return clap::PROCESS_CONTINUE;
    }
    return clap::PROCESS_CONTINUE;
}

}  // namespace fw::detail
