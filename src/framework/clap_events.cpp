// Conversion between CLAP events and the framework's: input events into Event records and
// parameter values, the transport, and Event records back into CLAP output events.
// Threads: the audio thread, in process or in a params flush while active; the main thread in
// a flush while inactive. CLAP never runs a flush during process. Nothing here allocates or
// waits.

#include "framework/clap_adapter_impl.h"

#include <cmath>

namespace fw::detail {

namespace {

double beats_of(clap::clap_beattime t) {
    return static_cast<double>(t) / static_cast<double>(clap::BEATTIME_FACTOR);
}
double seconds_of(clap::clap_sectime t) {
    return static_cast<double>(t) / static_cast<double>(clap::SECTIME_FACTOR);
}

}  // namespace

void Adapter::apply_param_event(const clap::clap_event_header* header) noexcept {
    if (header->space_id != clap::CORE_EVENT_SPACE_ID || header->type != clap::EVENT_PARAM_VALUE) return;
    const auto* e = reinterpret_cast<const clap::clap_event_param_value*>(header);
    const ParamEntry* entry = entry_of(e->param_id);
    if (entry == nullptr) return;
    if (const std::optional<float> plain = plain_of_host_value(*entry, e->value))
        entry->param->set_plain(*plain);
}

bool Adapter::convert_event(const clap::clap_event_header* header, Event& out) const noexcept {
    if (header->space_id != clap::CORE_EVENT_SPACE_ID) return false;
    out = Event{};
    out.time = header->time;
    switch (header->type) {
        case clap::EVENT_NOTE_ON:
        case clap::EVENT_NOTE_OFF:
        case clap::EVENT_NOTE_CHOKE:
        case clap::EVENT_NOTE_END: {
            constexpr std::array KINDS{EventKind::NoteOn, EventKind::NoteOff, EventKind::NoteChoke,
                                       EventKind::NoteEnd};
            const auto* e = reinterpret_cast<const clap::clap_event_note*>(header);
            out.kind = KINDS[header->type - clap::EVENT_NOTE_ON];
            out.note_id = e->note_id;
            out.port = e->port_index;
            out.channel = e->channel;
            out.key = e->key;
            out.value = e->velocity;
            return true;
        }
        case clap::EVENT_NOTE_EXPRESSION: {
            const auto* e = reinterpret_cast<const clap::clap_event_note_expression*>(header);
            out.kind = EventKind::NoteExpression;
            out.expression = e->expression_id;
            out.note_id = e->note_id;
            out.port = e->port_index;
            out.channel = e->channel;
            out.key = e->key;
            out.value = e->value;
            return true;
        }
        case clap::EVENT_PARAM_VALUE: {
            const auto* e = reinterpret_cast<const clap::clap_event_param_value*>(header);
            const ParamEntry* entry = entry_of(e->param_id, &out.param_index);
            if (entry == nullptr) return false;
            out.kind = EventKind::ParamValue;
            out.value = entry->param->unmodulated_normalized();
            return true;
        }
        case clap::EVENT_PARAM_MOD: {
            const auto* e = reinterpret_cast<const clap::clap_event_param_mod*>(header);
            if (entry_of(e->param_id, &out.param_index) == nullptr) return false;
            out.kind = EventKind::ParamMod;
            out.value = e->amount;
            return true;
        }
        case clap::EVENT_PARAM_GESTURE_BEGIN:
        case clap::EVENT_PARAM_GESTURE_END: {
            const auto* e = reinterpret_cast<const clap::clap_event_param_gesture*>(header);
            if (entry_of(e->param_id, &out.param_index) == nullptr) return false;
            out.kind = header->type == clap::EVENT_PARAM_GESTURE_BEGIN ? EventKind::GestureBegin
                                                                       : EventKind::GestureEnd;
            return true;
        }
        case clap::EVENT_MIDI: {
            const auto* e = reinterpret_cast<const clap::clap_event_midi*>(header);
            out.kind = EventKind::Midi;
            out.port = static_cast<std::int16_t>(e->port_index);
            std::copy_n(e->data, 3, out.midi.begin());
            return true;
        }
        case clap::EVENT_MIDI_SYSEX: {
            const auto* e = reinterpret_cast<const clap::clap_event_midi_sysex*>(header);
            if (e->buffer == nullptr) return false;
            out.kind = EventKind::MidiSysex;
            out.port = static_cast<std::int16_t>(e->port_index);
            out.sysex = {e->buffer, e->size};
            return true;
        }
        default:
            return false;
    }
}

void Adapter::read_transport(const clap::clap_event_transport& t) noexcept {
    Transport& out = block_transport_;
    out = Transport{.sample_rate = config_.sample_rate};
    out.playing = (t.flags & clap::TRANSPORT_IS_PLAYING) != 0;
    if (t.flags & clap::TRANSPORT_HAS_TEMPO) out.tempo = t.tempo;
    if (t.flags & clap::TRANSPORT_HAS_BEATS_TIMELINE) out.song_pos_beats = beats_of(t.song_pos_beats);
    if (t.flags & clap::TRANSPORT_HAS_SECONDS_TIMELINE) {
        out.song_pos_seconds = seconds_of(t.song_pos_seconds);
        out.song_pos_samples = std::llround(*out.song_pos_seconds * config_.sample_rate);
    }
    if (t.flags & clap::TRANSPORT_HAS_TIME_SIGNATURE) {
        out.time_sig_numerator = t.tsig_num;
        out.time_sig_denominator = t.tsig_denom;
    }
}

// The block's transport moved on to `time`, for pieces that start between transport events.
Transport Adapter::transport_at(std::uint32_t time) const noexcept {
    Transport t = block_transport_;
    if (time <= block_transport_time_ || !t.playing) return t;
    const double seconds = static_cast<double>(time - block_transport_time_) / config_.sample_rate;
    if (t.song_pos_seconds) *t.song_pos_seconds += seconds;
    if (t.song_pos_samples) *t.song_pos_samples += time - block_transport_time_;
    if (t.song_pos_beats && t.tempo) *t.song_pos_beats += seconds * *t.tempo / 60.0;
    return t;
}

void Adapter::send_events(const clap::clap_output_events* out, std::span<const Event> events,
                          std::uint32_t offset) const noexcept {
    if (out == nullptr || out->try_push == nullptr) return;
    for (const Event& e : events) {
        const clap::clap_event_header header{0, e.time + offset, clap::CORE_EVENT_SPACE_ID, 0, 0};
        switch (e.kind) {
            case EventKind::NoteOn:
            case EventKind::NoteOff:
            case EventKind::NoteChoke:
            case EventKind::NoteEnd: {
                clap::clap_event_note n{header, e.note_id, e.port, e.channel, e.key, e.value};
                n.header.size = sizeof n;
                n.header.type = static_cast<std::uint16_t>(clap::EVENT_NOTE_ON + static_cast<int>(e.kind) -
                                                           static_cast<int>(EventKind::NoteOn));
                out->try_push(out, &n.header);
                break;
            }
            case EventKind::NoteExpression: {
                clap::clap_event_note_expression n{header,    e.expression, e.note_id, e.port,
                                                   e.channel, e.key,        e.value};
                n.header.size = sizeof n;
                n.header.type = clap::EVENT_NOTE_EXPRESSION;
                out->try_push(out, &n.header);
                break;
            }
            case EventKind::ParamValue: {
                if (e.param_index >= params_.size()) break;
                const ParamEntry& entry = params_[e.param_index];
                clap::clap_event_param_value v{header, param_clap_id(entry.id), nullptr, -1, -1, -1,
                                               -1,     to_host(entry, e.value)};
                v.header.size = sizeof v;
                v.header.type = clap::EVENT_PARAM_VALUE;
                out->try_push(out, &v.header);
                break;
            }
            case EventKind::GestureBegin:
            case EventKind::GestureEnd: {
                if (e.param_index >= params_.size()) break;
                clap::clap_event_param_gesture g{header, param_clap_id(params_[e.param_index].id)};
                g.header.size = sizeof g;
                g.header.type = e.kind == EventKind::GestureBegin ? clap::EVENT_PARAM_GESTURE_BEGIN
                                                                  : clap::EVENT_PARAM_GESTURE_END;
                out->try_push(out, &g.header);
                break;
            }
            case EventKind::Midi: {
                clap::clap_event_midi m{
                    header, static_cast<std::uint16_t>(std::max<std::int16_t>(e.port, 0)), {}};
                std::copy_n(e.midi.begin(), 3, m.data);
                m.header.size = sizeof m;
                m.header.type = clap::EVENT_MIDI;
                out->try_push(out, &m.header);
                break;
            }
            case EventKind::MidiSysex: {
                clap::clap_event_midi_sysex s{header,
                                              static_cast<std::uint16_t>(std::max<std::int16_t>(e.port, 0)),
                                              e.sysex.data(), static_cast<std::uint32_t>(e.sysex.size())};
                s.header.size = sizeof s;
                s.header.type = clap::EVENT_MIDI_SYSEX;
                out->try_push(out, &s.header);
                break;
            }
            case EventKind::ParamMod:
                break;  // the host offers no parameter for modulation
        }
    }
}

}  // namespace fw::detail
