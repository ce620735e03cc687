#include "vst3/run_loop_links.h"

namespace vst3wrap {

namespace {

template <typename Interface>
vst3::tresult answer(Interface* self, const vst3::TUID iid, void** obj) {
    if (obj == nullptr) return vst3::kInvalidArgument;
    if (vst3::uid_equals(iid, vst3::FUnknown::iid) || vst3::uid_equals(iid, Interface::iid)) {
        *obj = self;
        return vst3::kResultOk;
    }
    *obj = nullptr;
    return vst3::kNoInterface;
}

}  // namespace

vst3::tresult TimerLink::queryInterface(const vst3::TUID iid, void** obj) {
    return answer<vst3::Linux::ITimerHandler>(this, iid, obj);
}

vst3::tresult FdLink::queryInterface(const vst3::TUID iid, void** obj) {
    return answer<vst3::Linux::IEventHandler>(this, iid, obj);
}

}  // namespace vst3wrap
