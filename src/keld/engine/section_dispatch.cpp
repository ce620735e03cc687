#include "keld/engine/section_dispatch.h"

namespace keld {

void dispatch_section(ChainEngine&, SectionId id, SampleRecord&, const SectionContext&) noexcept {
    switch (id) {
        case section::CLEANUP:
        case section::EQ:
        case section::DYNAMICS:
        case section::TUNE:
        case section::TONE:
        case section::FX:
        case section::RACK:
        case section::DOUBLER:
        case section::DELAY:
        case section::REVERB:
        case section::IMAGER:
        case section::PITCH_EDIT:
        case section::ARP:
        default:     // 11 and above 13 never reach the dispatch: orders are normalised
            return;  // stage not built yet: the sample passes unchanged
    }
}

}  // namespace keld
