/*
 * Converts between lists of seconds and the 64-bit words that the link registry calls take and
 * return. Each double is bit-cast rather than converted, so fractions survive exactly and order is
 * kept. The shorter overloads supply the process's own registry state.
 */
#include "keld/plugin/vocal_bus_words.h"

#include <bit>

namespace keld {

void vocal_bus_put_words(PeerList& peers, std::size_t index, const std::vector<double>& seconds) {
    std::vector<std::uint64_t> bits;
    bits.reserve(seconds.size());
    for (const double s : seconds) bits.push_back(std::bit_cast<std::uint64_t>(s));
    link_registry_remove(peers, index, std::move(bits));
}

void vocal_bus_put_words(std::size_t index, const std::vector<double>& seconds) {
    vocal_bus_put_words(link_registry_peer_list(), index, seconds);
}

std::optional<std::vector<double>> vocal_bus_lead_words(const LinkSlots& slots, PeerList& peers,
                                                        std::optional<std::size_t> own, std::uint64_t now) {
    const auto bits = link_registry_peers(slots, peers, own, now);
    // No list at all gives nullopt, whereas a list that is present but empty would give an empty
    // vector.
    if (!bits) return std::nullopt;
    std::vector<double> seconds;
    seconds.reserve(bits->size());
    for (const std::uint64_t b : *bits) seconds.push_back(std::bit_cast<double>(b));
    return seconds;
}

std::optional<std::vector<double>> vocal_bus_lead_words(std::optional<std::size_t> own) {
    return vocal_bus_lead_words(link_registry_slots(), link_registry_peer_list(), own, link_registry_now());
}

}  // namespace keld
