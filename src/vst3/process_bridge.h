#pragma once
// One VST3 block turned into one CLAP process call: the audio buffers of every CLAP port (the
// host's where it gave them, silent or discarded scratch where not), the input events sorted by
// time, and the transport. Everything is sized in `prepare`; a block allocates nothing.

#include <cstdint>
#include <span>
#include <vector>

#include "clap/events.h"
#include "clap/process.h"
#include "vst3/abi/audio_processor.h"

namespace vst3wrap {

// Channel counts of the CLAP ports, in port order.
struct PortLayout {
    std::vector<std::uint32_t> inputs;
    std::vector<std::uint32_t> outputs;
};

class ProcessBridge {
  public:
    // Input events one block may carry; more are dropped.
    static constexpr std::size_t EVENT_CAPACITY = 8192;

    // Sizes every buffer for this layout and block size. Allocates. [main-thread & !active]
    void prepare(const PortLayout& layout, std::uint32_t max_block, double sample_rate);
    [[nodiscard]] std::uint32_t max_block() const noexcept { return max_block_; }

    // [SECTION] Input events of one block. [audio-thread]
    void clear_events() noexcept { count_ = 0; }
    void add_param_value(std::uint32_t time, clap::clap_id id, void* cookie, double plain) noexcept;
    void add_midi(std::uint32_t time, std::uint16_t port, std::uint8_t status, std::uint8_t data1,
                  std::uint8_t data2) noexcept;
    void add_sysex(std::uint32_t time, std::uint16_t port, const std::uint8_t* bytes,
                   std::uint32_t size) noexcept;
    void add_note(std::uint32_t time, std::uint16_t type, std::int32_t note_id, std::int16_t port,
                  std::int16_t channel, std::int16_t key, double velocity) noexcept;
    void add_note_expression(std::uint32_t time, std::int32_t expression, std::int32_t note_id,
                             std::int16_t port, std::int16_t channel, std::int16_t key,
                             double value) noexcept;
    // The events added since clear_events, stably sorted by time. [audio-thread]
    [[nodiscard]] const clap::clap_input_events* sorted_events() noexcept;

    // [SECTION] Audio and transport. [audio-thread]
    // Points the CLAP buffers at the host's channels; false when the block is larger than
    // prepared. Missing input channels read silence, missing outputs write into scratch.
    [[nodiscard]] bool bind_audio(const vst3::ProcessData& data, clap::clap_process& process) noexcept;
    // The block's transport, or null without a context.
    [[nodiscard]] const clap::clap_event_transport* transport(const vst3::ProcessContext* context) noexcept;

  private:
    union AnyEvent {
        clap::clap_event_header header;
        clap::clap_event_param_value param;
        clap::clap_event_midi midi;
        clap::clap_event_midi_sysex sysex;
        clap::clap_event_note note;
        clap::clap_event_note_expression expression;
    };
    AnyEvent* next_event(std::uint32_t time, std::uint16_t type, std::uint32_t size) noexcept;

    std::uint32_t max_block_ = 0;
    double sample_rate_ = 48000.0;
    std::vector<AnyEvent> events_;
    std::vector<std::uint32_t> order_;
    std::size_t count_ = 0;
    clap::clap_input_events list_{};

    PortLayout layout_;
    std::vector<clap::clap_audio_buffer> in_buffers_, out_buffers_;
    std::vector<float*> in_channels_, out_channels_;  // per port, consecutive
    std::vector<float> silence_;                      // one block, zero
    std::vector<std::vector<float>> discard_;         // one block per output channel
    clap::clap_event_transport transport_{};
};

}  // namespace vst3wrap
