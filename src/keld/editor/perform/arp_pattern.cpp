#include "keld/editor/perform/arp_pattern.h"

namespace keld {

namespace {

// Calls `f` with each character of a UTF-8 text: ASCII as itself; a well-formed multi-byte
// sequence as one non-ASCII character; a byte that starts no sequence as one character of its
// own, so that a broken text still counts every visible mark.
template <class F>
void for_each_scalar(std::string_view text, F&& f) {
    constexpr char32_t OTHER = 0xFFFD;
    std::size_t i = 0;
    while (i < text.size()) {
        const auto lead = static_cast<unsigned char>(text[i]);
        std::size_t length = 1;
        if (lead >= 0xF0 && lead <= 0xF4)
            length = 4;
        else if (lead >= 0xE0)
            length = lead <= 0xEF ? 3 : 1;
        else if (lead >= 0xC2)
            length = 2;
        std::size_t taken = 1;
        while (taken < length && i + taken < text.size() &&
               (static_cast<unsigned char>(text[i + taken]) & 0xC0) == 0x80)
            ++taken;
        f(lead < 0x80 ? static_cast<char32_t>(lead) : OTHER);
        i += taken == length ? length : 1;
    }
}

}  // namespace

ArpStep arp_step_of(char32_t c) noexcept {
    switch (c) {
        case U'.':
            return {.on = false, .vel = ARP_FILLER_LEVEL};
        case U'x':
            return {.on = true, .vel = ARP_ACCENT_LEVEL};
        case U'd':
            return {.on = true, .vel = ARP_OCTAVE_LEVEL, .oct = -1};
        case U'u':
            return {.on = true, .vel = ARP_OCTAVE_LEVEL, .oct = 1};
        case U't':
            return {.on = true, .vel = ARP_FILLER_LEVEL, .tie = true};
        case U'g':
            return {.on = true, .vel = ARP_FILLER_LEVEL, .glide = true};
        default:
            return {.on = true, .vel = ARP_PLAIN_LEVEL};
    }
}

std::size_t arp_pattern_length(std::string_view pattern) noexcept {
    std::size_t n = 0;
    for_each_scalar(pattern, [&](char32_t) { ++n; });
    return n;
}

std::vector<ArpStep> parse_arp_pattern(std::string_view pattern) {
    std::vector<ArpStep> steps;
    steps.reserve(pattern.size());
    for_each_scalar(pattern, [&](char32_t c) { steps.push_back(arp_step_of(c)); });
    return steps;
}

std::vector<ArpStep> arp_grid_from_pattern(std::string_view pattern) {
    std::vector<ArpStep> steps = parse_arp_pattern(pattern);
    if (steps.empty()) return std::vector<ArpStep>(ARP_GRID_STEPS, ARP_FILLER_STEP);
    const std::size_t period = steps.size();
    steps.reserve(ARP_GRID_STEPS);  // the appended copies read from the same list
    for (std::size_t i = period; i < ARP_GRID_STEPS; ++i) steps.push_back(steps[i % period]);
    return steps;
}

}  // namespace keld
