#pragma once
// The word times a LEAD's pitch editor shares over the VOCAL BUS, carried in the link registry's
// peer list as the bit patterns of their seconds.

#include <cstddef>
#include <optional>
#include <vector>

#include "keld/plugin/link_registry.h"

namespace keld {

// Replaces the word times published under slot `index`. Allocates; takes the peer list's mutex.
// [editor-thread]
void vocal_bus_put_words(PeerList& peers, std::size_t index, const std::vector<double>& seconds);
void vocal_bus_put_words(std::size_t index, const std::vector<double>& seconds);  // the process's list

// The word times of the first live lead (other than `own`) that shared any; none when no lead has.
// Allocates; takes the peer list's mutex. [editor-thread]
std::optional<std::vector<double>> vocal_bus_lead_words(const LinkSlots& slots, PeerList& peers,
                                                        std::optional<std::size_t> own, std::uint64_t now);
std::optional<std::vector<double>> vocal_bus_lead_words(std::optional<std::size_t> own);  // the process's

}  // namespace keld
