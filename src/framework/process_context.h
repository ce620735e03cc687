#pragma once
// What one process call hands the plug-in: the main buffer, the auxiliary buffers, the
// transport, the input events of the piece, the output event queue and the latency report.
// Everything here is sized at activation; nothing allocates during process.
//
// Index
// - [SECTION] Audio buffers
// - [SECTION] Transport
// - [SECTION] Events
// - [SECTION] Latency report
// - [SECTION] ProcessContext

#include <array>
#include <atomic>
#include <cstdint>
#include <optional>
#include <span>

namespace fw {

// [SECTION] Audio buffers

// Channels of one port for one piece of a block: `frames` samples from each pointer.
struct Buffer {
    std::span<float* const> channels;
    std::uint32_t frames = 0;

    [[nodiscard]] std::size_t channel_count() const noexcept { return channels.size(); }
    [[nodiscard]] std::span<float> channel(std::size_t c) const noexcept { return {channels[c], frames}; }
};

// Auxiliary ports in the order of the selected port configuration. Inputs are the host's
// buffers: read them, never write them. A port the host leaves out has no channels and holds
// at most as many as the host gives; every channel it has points at `frames` samples: a
// channel the host gives without memory reads silence (inputs) or writes to a scratch block
// nobody reads (outputs).
struct AuxBuffers {
    std::span<const Buffer> inputs;
    std::span<const Buffer> outputs;
    // One mask per output, all clear on entry (or none): the plug-in sets bit c where it wrote
    // only zeros to channel c of that output, which the host learns as a constant channel.
    std::span<std::uint64_t> silent_outputs{};
};

// [SECTION] Transport

struct Transport {
    bool playing = false;
    std::optional<double> tempo;             // beats per minute
    std::optional<double> song_pos_beats;    // at the first sample of the piece
    std::optional<double> song_pos_seconds;  // at the first sample of the piece
    std::optional<std::int64_t> song_pos_samples;
    std::optional<std::uint16_t> time_sig_numerator;
    std::optional<std::uint16_t> time_sig_denominator;
    float sample_rate = 48000.0f;
};

// [SECTION] Events

enum class EventKind : std::uint8_t {
    NoteOn,
    NoteOff,
    NoteChoke,
    NoteEnd,
    NoteExpression,
    ParamValue,    // already applied to the parameter by the framework when the plug-in sees it
    ParamMod,      // informational: no parameter is offered for host modulation
    GestureBegin,  // a host or editor gesture on a parameter begins
    GestureEnd,
    Midi,  // three bytes
    MidiSysex,
};

// One event, flat: the fields a kind does not use keep their defaults. -1 is a wildcard for
// note id, port, channel and key, as in CLAP.
struct Event {
    std::uint32_t time = 0;  // sample offset from the start of the piece
    EventKind kind = EventKind::NoteOn;
    std::int32_t note_id = -1;
    std::int16_t port = -1;
    std::int16_t channel = -1;
    std::int16_t key = -1;
    std::int32_t expression = 0;    // NoteExpression: the CLAP expression id
    std::uint32_t param_index = 0;  // Param*: position in the plug-in's parameter list
    double value = 0.0;             // velocity, expression value, parameter value (normalised), mod amount
    std::array<std::uint8_t, 3> midi{};
    std::span<const std::uint8_t> sysex;  // valid during the call that carries the event
};

// Fixed-capacity event list of a block. [one thread at a time; audio-thread during process]
template <std::size_t CAPACITY>
class EventQueue {
  public:
    // False, and the event is dropped, when full.
    bool push(const Event& event) noexcept {
        if (size_ == CAPACITY) return false;
        events_[size_++] = event;
        return true;
    }
    void clear() noexcept { size_ = 0; }
    // Orders the events by time, keeping the push order of equal times: CLAP's output queue takes
    // events in sample order, and a plug-in pushes its own changes after those of the input it
    // answers. Insertion sort: in place, and nearly linear on the nearly sorted lists blocks make.
    void sort_by_time() noexcept {
        for (std::size_t i = 1; i < size_; ++i) {
            const Event e = events_[i];
            std::size_t j = i;
            for (; j > 0 && events_[j - 1].time > e.time; --j) events_[j] = events_[j - 1];
            events_[j] = e;
        }
    }
    [[nodiscard]] std::span<const Event> events() const noexcept { return {events_.data(), size_}; }
    [[nodiscard]] std::size_t size() const noexcept { return size_; }

  private:
    std::array<Event, CAPACITY> events_{};
    std::size_t size_ = 0;
};

// Room for the output events of one block: notes, MIDI, parameter values and gestures.
inline constexpr std::size_t OUTPUT_EVENT_CAPACITY = 1024;
using OutputEvents = EventQueue<OUTPUT_EVENT_CAPACITY>;

// [SECTION] Latency report

// The latency the host is told, in samples, and the requests to tell it or to restart the
// instance (CLAP applies both at the next activation), or to call the plug-in on the main thread.
class LatencyReport {
  public:
    // Stores `samples` and returns the previous value. [thread-safe]
    std::uint32_t exchange(std::uint32_t samples) noexcept { return samples_.exchange(samples); }
    [[nodiscard]] std::uint32_t load() const noexcept { return samples_.load(); }
    // Asks the framework to tell the host, from its main thread; carries no value: the
    // framework reads the atomic then. [thread-safe; audio-thread ok]
    void request_host_update() noexcept { requested_.store(true); }
    // Exchange, and request when the value changed. [thread-safe; audio-thread ok]
    void report(std::uint32_t samples) noexcept {
        if (exchange(samples) != samples) request_host_update();
    }
    // Asks the framework to have the host deactivate and activate the instance, whose next
    // `initialize` applies what the running one cannot. [thread-safe; audio-thread ok]
    void request_restart() noexcept {
        restart_.store(true);
        request_host_update();
    }
    // Asks the framework to call the plug-in's `on_main_thread` soon. [thread-safe; audio-thread ok]
    void request_main_thread() noexcept {
        main_thread_.store(true);
        request_host_update();
    }
    // Takes the request. [framework]
    bool take_request() noexcept { return requested_.exchange(false); }
    // Takes the main-thread call request. [framework]
    bool take_main_thread() noexcept { return main_thread_.exchange(false); }
    // Takes the restart request. [framework]
    bool take_restart() noexcept { return restart_.exchange(false); }

  private:
    std::atomic<std::uint32_t> samples_{0};
    std::atomic<bool> requested_{false};
    std::atomic<bool> restart_{false};
    std::atomic<bool> main_thread_{false};
};

// [SECTION] ProcessContext

struct ProcessContext {
    const Transport& transport;
    std::span<const Event> events;  // this piece's input events, in sample order
    OutputEvents& output;           // pushed in time order, relative to the piece like the input
    LatencyReport& latency;
};

}  // namespace fw
