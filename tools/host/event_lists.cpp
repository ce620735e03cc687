#include "host/event_lists.h"

#include <algorithm>
#include <cstring>

namespace testhost {

InputEvents::InputEvents(std::size_t capacity) {
    events_.reserve(capacity);
    list_.ctx = this;
    list_.size = [](const clap::clap_input_events* l) {
        return static_cast<std::uint32_t>(static_cast<const InputEvents*>(l->ctx)->events_.size());
    };
    list_.get = [](const clap::clap_input_events* l, std::uint32_t i) -> const clap::clap_event_header* {
        const auto& events = static_cast<const InputEvents*>(l->ctx)->events_;
        return i < events.size() ? &events[i].header : nullptr;
    };
}

bool InputEvents::add_param_value(clap::clap_id id, void* cookie, double value, std::uint32_t time) noexcept {
    if (events_.size() == events_.capacity()) return false;
    clap::clap_event_param_value e{};
    e.header = {sizeof(e), time, clap::CORE_EVENT_SPACE_ID, clap::EVENT_PARAM_VALUE, 0};
    e.param_id = id;
    e.cookie = cookie;
    e.note_id = e.port_index = e.channel = e.key = -1;  // -1: the parameter as a whole
    e.value = value;
    events_.push_back({.param = e});
    return true;
}

bool InputEvents::add_note(bool on, std::int16_t channel, std::int16_t key, double velocity,
                           std::uint32_t time) noexcept {
    if (events_.size() == events_.capacity()) return false;
    clap::clap_event_note e{};
    e.header = {sizeof(e), time, clap::CORE_EVENT_SPACE_ID, on ? clap::EVENT_NOTE_ON : clap::EVENT_NOTE_OFF,
                0};
    e.note_id = -1;
    e.port_index = 0;
    e.channel = channel;
    e.key = key;
    e.velocity = velocity;
    events_.push_back({.note = e});
    return true;
}

bool InputEvents::add_midi(const std::array<std::uint8_t, 3>& bytes, std::uint32_t time) noexcept {
    if (events_.size() == events_.capacity()) return false;
    clap::clap_event_midi e{};
    e.header = {sizeof(e), time, clap::CORE_EVENT_SPACE_ID, clap::EVENT_MIDI, 0};
    e.port_index = 0;
    std::copy(bytes.begin(), bytes.end(), e.data);
    events_.push_back({.midi = e});
    return true;
}

OutputEvents::OutputEvents(std::size_t capacity_bytes) {
    bytes_.reserve(capacity_bytes / sizeof(std::uint64_t));
    offsets_.reserve(capacity_bytes / sizeof(clap::clap_event_header));
    list_.ctx = this;
    list_.try_push = &OutputEvents::try_push;
}

const clap::clap_event_header& OutputEvents::at(std::size_t i) const noexcept {
    return *reinterpret_cast<const clap::clap_event_header*>(bytes_.data() + offsets_[i]);
}

bool OutputEvents::try_push(const clap::clap_output_events* list, const clap::clap_event_header* event) {
    auto& self = *static_cast<OutputEvents*>(list->ctx);
    if (event == nullptr || event->size < sizeof(clap::clap_event_header)) return false;
    const std::size_t words = (event->size + sizeof(std::uint64_t) - 1) / sizeof(std::uint64_t);
    if (self.bytes_.size() + words > self.bytes_.capacity() ||
        self.offsets_.size() == self.offsets_.capacity())
        return false;  // full: refusing is allowed, growing would allocate on the audio thread
    self.offsets_.push_back(self.bytes_.size());
    self.bytes_.resize(self.bytes_.size() + words);
    std::memcpy(self.bytes_.data() + self.offsets_.back(), event, event->size);
    return true;
}

}  // namespace testhost
