#pragma once
// A button's pending MIDI-learn request, left in the editor state for the button learn popup to
// open on. Plain data, no Dear ImGui.

#include <cstdint>
#include <string>

namespace keld {

struct LearnRequest {
    std::string name;          // the button's name, without " (button)"
    float x = 0.0f, y = 0.0f;  // the pointer at the request; zeros when there was none
    std::uint64_t frame = 0;   // the editor frame count at the request
    std::uint32_t learn_id = 0;
    bool operator==(const LearnRequest&) const = default;
};

}  // namespace keld
