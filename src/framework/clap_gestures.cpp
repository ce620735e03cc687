// Editor gestures on their way to the host: the editor pushes begin, value and end; the next
// process or params flush sends them as output events.
// Threads: begin_gesture, set_parameter and end_gesture run on the main thread; drain_gestures
// on whichever thread runs process or flush.

#include "framework/clap_adapter_impl.h"

namespace fw::detail {

void Adapter::drain_gestures(const clap::clap_output_events* out) noexcept {
    Gesture g;
    while (gestures_.pop(g)) {
        Event e{.kind = g.kind, .param_index = g.index, .value = g.normalized};
        send_events(out, {&e, 1}, 0);
    }
}

void Adapter::begin_gesture(std::uint32_t index) noexcept {
    if (index >= params_.size()) return;
    gestures_.push({EventKind::GestureBegin, index, 0.0});
    if (host_params_ != nullptr && host_params_->request_flush != nullptr) host_params_->request_flush(host_);
}

void Adapter::set_parameter(std::uint32_t index, float normalized) noexcept {
    if (index >= params_.size()) return;
    Param& p = *params_[index].param;
    p.set_normalized(normalized);
    gestures_.push({EventKind::ParamValue, index, p.plain_to_normalized(p.unmodulated_plain())});
    if (host_params_ != nullptr && host_params_->request_flush != nullptr) host_params_->request_flush(host_);
}

void Adapter::end_gesture(std::uint32_t index) noexcept {
    if (index >= params_.size()) return;
    gestures_.push({EventKind::GestureEnd, index, 0.0});
    if (host_params_ != nullptr && host_params_->request_flush != nullptr) host_params_->request_flush(host_);
}

}  // namespace fw::detail
