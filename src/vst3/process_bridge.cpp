#include "vst3/process_bridge.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numeric>

namespace vst3wrap {

void ProcessBridge::prepare(const PortLayout& layout, std::uint32_t max_block, double sample_rate) {
    max_block_ = max_block;
    sample_rate_ = sample_rate;
    events_.assign(EVENT_CAPACITY, AnyEvent{});
    order_.assign(EVENT_CAPACITY, 0);
    count_ = 0;
    layout_ = layout;
    in_buffers_.assign(layout.inputs.size(), clap::clap_audio_buffer{});
    out_buffers_.assign(layout.outputs.size(), clap::clap_audio_buffer{});
    in_channels_.assign(std::accumulate(layout.inputs.begin(), layout.inputs.end(), std::size_t{0}), nullptr);
    out_channels_.assign(std::accumulate(layout.outputs.begin(), layout.outputs.end(), std::size_t{0}),
                         nullptr);
    silence_.assign(max_block, 0.0f);
    discard_.assign(out_channels_.size(), std::vector<float>(max_block, 0.0f));
    list_.ctx = this;
    list_.size = [](const clap::clap_input_events* l) noexcept {
        return static_cast<std::uint32_t>(static_cast<const ProcessBridge*>(l->ctx)->count_);
    };
    list_.get = [](const clap::clap_input_events* l,
                   std::uint32_t i) noexcept -> const clap::clap_event_header* {
        const auto* self = static_cast<const ProcessBridge*>(l->ctx);
        return i < self->count_ ? &self->events_[self->order_[i]].header : nullptr;
    };
}

// [SECTION] Input events

ProcessBridge::AnyEvent* ProcessBridge::next_event(std::uint32_t time, std::uint16_t type,
                                                   std::uint32_t size) noexcept {
    if (count_ >= events_.size()) return nullptr;
    AnyEvent* e = &events_[count_];
    order_[count_] = static_cast<std::uint32_t>(count_);
    ++count_;
    e->header = clap::clap_event_header{size, time, clap::CORE_EVENT_SPACE_ID, type, 0};
    return e;
}

void ProcessBridge::add_param_value(std::uint32_t time, clap::clap_id id, void* cookie,
                                    double plain) noexcept {
    if (AnyEvent* e = next_event(time, clap::EVENT_PARAM_VALUE, sizeof(clap::clap_event_param_value))) {
        e->param.param_id = id;
        e->param.cookie = cookie;
        e->param.note_id = -1;
        e->param.port_index = -1;
        e->param.channel = -1;
        e->param.key = -1;
        e->param.value = plain;
    }
}

void ProcessBridge::add_midi(std::uint32_t time, std::uint16_t port, std::uint8_t status, std::uint8_t data1,
                             std::uint8_t data2) noexcept {
    if (AnyEvent* e = next_event(time, clap::EVENT_MIDI, sizeof(clap::clap_event_midi))) {
        e->midi.port_index = port;
        e->midi.data[0] = status;
        e->midi.data[1] = data1;
        e->midi.data[2] = data2;
    }
}

void ProcessBridge::add_sysex(std::uint32_t time, std::uint16_t port, const std::uint8_t* bytes,
                              std::uint32_t size) noexcept {
    if (bytes == nullptr) return;
    if (AnyEvent* e = next_event(time, clap::EVENT_MIDI_SYSEX, sizeof(clap::clap_event_midi_sysex))) {
        e->sysex.port_index = port;
        e->sysex.buffer = bytes;  // the host's, valid for this block
        e->sysex.size = size;
    }
}

void ProcessBridge::add_note(std::uint32_t time, std::uint16_t type, std::int32_t note_id, std::int16_t port,
                             std::int16_t channel, std::int16_t key, double velocity) noexcept {
    if (AnyEvent* e = next_event(time, type, sizeof(clap::clap_event_note))) {
        e->note.note_id = note_id;
        e->note.port_index = port;
        e->note.channel = channel;
        e->note.key = key;
        e->note.velocity = velocity;
    }
}

void ProcessBridge::add_note_expression(std::uint32_t time, std::int32_t expression, std::int32_t note_id,
                                        std::int16_t port, std::int16_t channel, std::int16_t key,
                                        double value) noexcept {
    if (AnyEvent* e =
            next_event(time, clap::EVENT_NOTE_EXPRESSION, sizeof(clap::clap_event_note_expression))) {
        e->expression.expression_id = expression;
        e->expression.note_id = note_id;
        e->expression.port_index = port;
        e->expression.channel = channel;
        e->expression.key = key;
        e->expression.value = value;
    }
}

const clap::clap_input_events* ProcessBridge::sorted_events() noexcept {
    // Parameter queues and the event list each arrive in time order, not merged: sort by time,
    // keeping the order of arrival among equal times (std::sort sorts in place, no allocation).
    const auto begin = order_.begin();
    std::sort(begin, begin + static_cast<std::ptrdiff_t>(count_), [this](std::uint32_t a, std::uint32_t b) {
        const std::uint32_t ta = events_[a].header.time, tb = events_[b].header.time;
        return ta != tb ? ta < tb : a < b;
    });
    return &list_;
}

// [SECTION] Audio and transport

bool ProcessBridge::bind_audio(const vst3::ProcessData& data, clap::clap_process& process) noexcept {
    if (data.numSamples < 0 || static_cast<std::uint32_t>(data.numSamples) > max_block_) return false;
    const auto frames = static_cast<std::size_t>(data.numSamples);

    // A plug-in must not write its inputs; a wrong one still cannot leave noise for the next block.
    std::fill_n(silence_.begin(), frames, 0.0f);
    std::size_t channel = 0;
    for (std::size_t port = 0; port < layout_.inputs.size(); ++port) {
        const std::uint32_t want = layout_.inputs[port];
        const vst3::AudioBusBuffers* bus =
            port < static_cast<std::size_t>(std::max(data.numInputs, 0)) && data.inputs != nullptr
                ? &data.inputs[port]
                : nullptr;
        float** host = bus != nullptr && bus->numChannels > 0 ? bus->channelBuffers32 : nullptr;
        in_buffers_[port] = clap::clap_audio_buffer{&in_channels_[channel], nullptr, want, 0, 0};
        for (std::uint32_t c = 0; c < want; ++c, ++channel) {
            float* p = host != nullptr && static_cast<std::int32_t>(c) < bus->numChannels ? host[c] : nullptr;
            in_channels_[channel] = p != nullptr ? p : silence_.data();
        }
    }
    channel = 0;
    for (std::size_t port = 0; port < layout_.outputs.size(); ++port) {
        const std::uint32_t want = layout_.outputs[port];
        const vst3::AudioBusBuffers* bus =
            port < static_cast<std::size_t>(std::max(data.numOutputs, 0)) && data.outputs != nullptr
                ? &data.outputs[port]
                : nullptr;
        float** host = bus != nullptr && bus->numChannels > 0 ? bus->channelBuffers32 : nullptr;
        out_buffers_[port] = clap::clap_audio_buffer{&out_channels_[channel], nullptr, want, 0, 0};
        for (std::uint32_t c = 0; c < want; ++c, ++channel) {
            float* p = host != nullptr && static_cast<std::int32_t>(c) < bus->numChannels ? host[c] : nullptr;
            out_channels_[channel] = p != nullptr ? p : discard_[channel].data();
        }
        if (bus != nullptr) data.outputs[port].silenceFlags = 0;
        // Host channels beyond the port's count hear silence rather than stale memory.
        if (host != nullptr)
            for (std::int32_t c = static_cast<std::int32_t>(want); c < bus->numChannels; ++c)
                if (host[c] != nullptr) std::memset(host[c], 0, frames * sizeof(float));
    }

    process.frames_count = static_cast<std::uint32_t>(frames);
    process.audio_inputs = in_buffers_.data();
    process.audio_outputs = out_buffers_.data();
    process.audio_inputs_count = static_cast<std::uint32_t>(in_buffers_.size());
    process.audio_outputs_count = static_cast<std::uint32_t>(out_buffers_.size());
    return true;
}

const clap::clap_event_transport* ProcessBridge::transport(const vst3::ProcessContext* context) noexcept {
    if (context == nullptr) return nullptr;
    using C = vst3::ProcessContext;
    const auto beats = [](double quarters) {
        return static_cast<clap::clap_beattime>(
            std::llround(quarters * static_cast<double>(clap::BEATTIME_FACTOR)));
    };
    clap::clap_event_transport& t = transport_;
    t = clap::clap_event_transport{};
    t.header = clap::clap_event_header{sizeof t, 0, clap::CORE_EVENT_SPACE_ID, clap::EVENT_TRANSPORT, 0};
    const std::uint32_t s = context->state;
    if (s & C::kPlaying) t.flags |= clap::TRANSPORT_IS_PLAYING;
    if (s & C::kRecording) t.flags |= clap::TRANSPORT_IS_RECORDING;
    if (s & C::kCycleActive) t.flags |= clap::TRANSPORT_IS_LOOP_ACTIVE;
    if ((s & C::kTempoValid) && std::isfinite(context->tempo)) {
        t.flags |= clap::TRANSPORT_HAS_TEMPO;
        t.tempo = context->tempo;
    }
    if ((s & C::kProjectTimeMusicValid) && std::isfinite(context->projectTimeMusic)) {
        t.flags |= clap::TRANSPORT_HAS_BEATS_TIMELINE;
        t.song_pos_beats = beats(context->projectTimeMusic);
        if ((s & C::kBarPositionValid) && std::isfinite(context->barPositionMusic))
            t.bar_start = beats(context->barPositionMusic);
        if ((s & C::kCycleValid) && std::isfinite(context->cycleStartMusic) &&
            std::isfinite(context->cycleEndMusic)) {
            t.loop_start_beats = beats(context->cycleStartMusic);
            t.loop_end_beats = beats(context->cycleEndMusic);
        }
    }
    // The project time in samples is always valid.
    const double rate = context->sampleRate > 0.0 ? context->sampleRate : sample_rate_;
    t.flags |= clap::TRANSPORT_HAS_SECONDS_TIMELINE;
    t.song_pos_seconds = static_cast<clap::clap_sectime>(std::llround(
        static_cast<double>(context->projectTimeSamples) / rate * static_cast<double>(clap::SECTIME_FACTOR)));
    if ((s & C::kTimeSigValid) && context->timeSigNumerator > 0 && context->timeSigDenominator > 0) {
        t.flags |= clap::TRANSPORT_HAS_TIME_SIGNATURE;
        t.tsig_num = static_cast<std::uint16_t>(std::min(context->timeSigNumerator, 0xFFFF));
        t.tsig_denom = static_cast<std::uint16_t>(std::min(context->timeSigDenominator, 0xFFFF));
    }
    return &t;
}

}  // namespace vst3wrap
