#pragma once
// The event lists the host hands to process and flush. Both keep their storage for the
// host's lifetime: filling them on the audio thread allocates nothing once reserved.

#include <array>
#include <cstdint>
#include <span>
#include <vector>

#include "clap/events.h"

namespace testhost {

// Parameter value, note and MIDI events for one call, in time order.
class InputEvents {
  public:
    explicit InputEvents(std::size_t capacity);

    void clear() noexcept { events_.clear(); }
    // False when full. Callers add in time order. [audio-thread or main-thread]
    bool add_param_value(clap::clap_id id, void* cookie, double value, std::uint32_t time) noexcept;
    // A note-on (or note-off) on note port 0. False when full.
    bool add_note(bool on, std::int16_t channel, std::int16_t key, double velocity,
                  std::uint32_t time) noexcept;
    // A MIDI 1.0 message on note port 0. False when full.
    bool add_midi(const std::array<std::uint8_t, 3>& bytes, std::uint32_t time) noexcept;
    [[nodiscard]] const clap::clap_input_events* list() const noexcept { return &list_; }

  private:
    union Event {
        clap::clap_event_header header;
        clap::clap_event_param_value param;
        clap::clap_event_note note;
        clap::clap_event_midi midi;
    };
    std::vector<Event> events_;
    clap::clap_input_events list_;
};

// Copies of what the plug-in pushed during one call, in push order.
class OutputEvents {
  public:
    explicit OutputEvents(std::size_t capacity_bytes);

    void clear() noexcept {
        bytes_.clear();
        offsets_.clear();
    }
    [[nodiscard]] const clap::clap_output_events* list() const noexcept { return &list_; }
    [[nodiscard]] std::size_t size() const noexcept { return offsets_.size(); }
    [[nodiscard]] const clap::clap_event_header& at(std::size_t i) const noexcept;

  private:
    static bool try_push(const clap::clap_output_events* list, const clap::clap_event_header* event);

    std::vector<std::uint64_t> bytes_;  // 8-byte words keep every copied event aligned
    std::vector<std::size_t> offsets_;  // word offset of each event
    clap::clap_output_events list_;
};

}  // namespace testhost
