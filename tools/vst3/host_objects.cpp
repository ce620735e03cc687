#include "vst3/host_objects.h"

#include <poll.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <thread>

namespace vst3host {

namespace {

std::int64_t now_ms() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

// Answers queryInterface for an object that is FUnknown and the listed interfaces.
template <typename... Interfaces, typename Self>
vst3::tresult answer(Self* self, const vst3::TUID iid, void** obj) {
    if (obj == nullptr) return vst3::kInvalidArgument;
    *obj = nullptr;
    if (vst3::uid_equals(iid, vst3::FUnknown::iid)) {
        *obj = static_cast<vst3::FUnknown*>(self);
        return vst3::kResultOk;
    }
    ((*obj == nullptr && vst3::uid_equals(iid, Interfaces::iid) ? void(*obj = static_cast<Interfaces*>(self))
                                                                : void()),
     ...);
    return *obj != nullptr ? vst3::kResultOk : vst3::kNoInterface;
}

}  // namespace

// [SECTION] Run loop and host context

vst3::tresult RunLoop::queryInterface(const vst3::TUID iid, void** obj) {
    return answer<vst3::Linux::IRunLoop>(this, iid, obj);
}

vst3::tresult RunLoop::registerEventHandler(vst3::Linux::IEventHandler* handler,
                                            vst3::Linux::FileDescriptor fd) {
    if (handler == nullptr || fd < 0) return vst3::kInvalidArgument;
    fds_.push_back({handler, fd});
    return vst3::kResultOk;
}

vst3::tresult RunLoop::unregisterEventHandler(vst3::Linux::IEventHandler* handler) {
    const auto n = std::erase_if(fds_, [&](const Fd& f) { return f.handler == handler; });
    return n > 0 ? vst3::kResultOk : vst3::kInvalidArgument;
}

vst3::tresult RunLoop::registerTimer(vst3::Linux::ITimerHandler* handler, vst3::Linux::TimerInterval ms) {
    if (handler == nullptr || ms == 0) return vst3::kInvalidArgument;
    const auto period = static_cast<std::int64_t>(ms);
    timers_.push_back({handler, period, now_ms() + period});
    return vst3::kResultOk;
}

vst3::tresult RunLoop::unregisterTimer(vst3::Linux::ITimerHandler* handler) {
    const auto n = std::erase_if(timers_, [&](const Timer& t) { return t.handler == handler; });
    return n > 0 ? vst3::kResultOk : vst3::kInvalidArgument;
}

void RunLoop::run_due() {
    const std::int64_t now = now_ms();
    // A handler may register or unregister while it runs: fire from a copy, skipping the gone.
    const std::vector<Timer> timers = timers_;
    for (const Timer& t : timers) {
        const auto it = std::ranges::find(timers_, t.handler, &Timer::handler);
        if (it == timers_.end() || it->due_ms > now) continue;
        it->due_ms = now + it->period_ms;
        t.handler->onTimer();
    }
    const std::vector<Fd> fds = fds_;
    for (const Fd& f : fds) {
        pollfd p{f.fd, POLLIN, 0};
        if (poll(&p, 1, 0) > 0 && (p.revents & POLLIN) &&
            std::ranges::find(fds_, f.handler, &Fd::handler) != fds_.end())
            f.handler->onFDIsSet(f.fd);
    }
}

vst3::tresult HostContext::queryInterface(const vst3::TUID iid, void** obj) {
    if (loop_ != nullptr && vst3::uid_equals(iid, vst3::Linux::IRunLoop::iid))
        return loop_->queryInterface(iid, obj);
    return answer<vst3::IHostApplication>(this, iid, obj);
}

vst3::tresult HostContext::getName(vst3::String128 name) {
    constexpr char16_t NAME[] = u"zt-vst3-host";
    std::copy(std::begin(NAME), std::end(NAME), name);
    return vst3::kResultOk;
}

vst3::tresult HostContext::createInstance(vst3::TUID, vst3::TUID, void** obj) {
    if (obj != nullptr) *obj = nullptr;
    return vst3::kNotImplemented;
}

// [SECTION] Component handler

vst3::tresult ComponentHandler::queryInterface(const vst3::TUID iid, void** obj) {
    return answer<vst3::IComponentHandler>(this, iid, obj);
}

vst3::tresult ComponentHandler::beginEdit(vst3::ParamID id) {
    wrong_thread |= std::this_thread::get_id() != main_thread;
    edits.push_back({Edit::Kind::Begin, id, 0});
    return vst3::kResultOk;
}

vst3::tresult ComponentHandler::performEdit(vst3::ParamID id, vst3::ParamValue value) {
    wrong_thread |= std::this_thread::get_id() != main_thread;
    edits.push_back({Edit::Kind::Perform, id, value});
    return vst3::kResultOk;
}

vst3::tresult ComponentHandler::endEdit(vst3::ParamID id) {
    wrong_thread |= std::this_thread::get_id() != main_thread;
    edits.push_back({Edit::Kind::End, id, 0});
    return vst3::kResultOk;
}

vst3::tresult ComponentHandler::restartComponent(vst3::int32 flags) {
    wrong_thread |= std::this_thread::get_id() != main_thread;
    restarts.push_back(flags);
    return vst3::kResultOk;
}

// [SECTION] Block inputs: parameter changes, events

vst3::tresult ValueQueue::queryInterface(const vst3::TUID iid, void** obj) {
    return answer<vst3::IParamValueQueue>(this, iid, obj);
}

vst3::tresult ValueQueue::getPoint(vst3::int32 index, vst3::int32& offset, vst3::ParamValue& value) {
    if (index < 0 || static_cast<std::size_t>(index) >= count) return vst3::kInvalidArgument;
    offset = points[static_cast<std::size_t>(index)].first;
    value = points[static_cast<std::size_t>(index)].second;
    return vst3::kResultOk;
}

vst3::tresult ValueQueue::addPoint(vst3::int32 offset, vst3::ParamValue value, vst3::int32& index) {
    if (count >= CAPACITY) return vst3::kResultFalse;
    points[count] = {offset, value};
    index = static_cast<vst3::int32>(count++);
    return vst3::kResultOk;
}

ParameterChanges::ParameterChanges() : queues_(256) {}

vst3::tresult ParameterChanges::queryInterface(const vst3::TUID iid, void** obj) {
    return answer<vst3::IParameterChanges>(this, iid, obj);
}

vst3::IParamValueQueue* ParameterChanges::getParameterData(vst3::int32 index) {
    return index >= 0 && static_cast<std::size_t>(index) < used_ ? &queues_[static_cast<std::size_t>(index)]
                                                                 : nullptr;
}

vst3::IParamValueQueue* ParameterChanges::addParameterData(const vst3::ParamID& id, vst3::int32& index) {
    for (std::size_t i = 0; i < used_; ++i)
        if (queues_[i].id == id) {
            index = static_cast<vst3::int32>(i);
            return &queues_[i];
        }
    if (used_ >= queues_.size()) return nullptr;
    queues_[used_].id = id;
    queues_[used_].count = 0;
    index = static_cast<vst3::int32>(used_);
    return &queues_[used_++];
}

bool ParameterChanges::add(vst3::ParamID id, vst3::int32 offset, double value) noexcept {
    vst3::int32 index = 0;
    vst3::IParamValueQueue* q = addParameterData(id, index);
    return q != nullptr && q->addPoint(offset, value, index) == vst3::kResultOk;
}

EventList::EventList() : events_(1024) {}

vst3::tresult EventList::queryInterface(const vst3::TUID iid, void** obj) {
    return answer<vst3::IEventList>(this, iid, obj);
}

vst3::tresult EventList::getEvent(vst3::int32 index, vst3::Event& e) {
    if (index < 0 || static_cast<std::size_t>(index) >= used_) return vst3::kInvalidArgument;
    e = events_[static_cast<std::size_t>(index)];
    return vst3::kResultOk;
}

vst3::tresult EventList::addEvent(vst3::Event& e) {
    if (used_ >= events_.size()) return vst3::kResultFalse;
    events_[used_++] = e;
    return vst3::kResultOk;
}

// [SECTION] Streams and frame

vst3::tresult MemoryStream::queryInterface(const vst3::TUID iid, void** obj) {
    return answer<vst3::IBStream>(this, iid, obj);
}

std::size_t MemoryStream::limit(vst3::int32 n) const noexcept {
    std::size_t m = n > 0 ? static_cast<std::size_t>(n) : 0;
    if (chunk_ > 0) m = std::min(m, chunk_);
    return m;
}

vst3::tresult MemoryStream::read(void* buffer, vst3::int32 n, vst3::int32* done) {
    if (buffer == nullptr || n < 0) return vst3::kInvalidArgument;
    if (pos_ >= fail_after) return vst3::kResultFalse;
    const std::size_t m =
        std::min({limit(n), bytes_.size() - std::min(pos_, bytes_.size()), fail_after - pos_});
    if (m > 0) std::memcpy(buffer, bytes_.data() + pos_, m);
    pos_ += m;
    if (done != nullptr) *done = static_cast<vst3::int32>(m);
    return vst3::kResultOk;
}

vst3::tresult MemoryStream::write(void* buffer, vst3::int32 n, vst3::int32* done) {
    if (buffer == nullptr || n < 0) return vst3::kInvalidArgument;
    if (pos_ >= fail_after) return vst3::kResultFalse;
    const std::size_t m = std::min(limit(n), fail_after - pos_);
    if (bytes_.size() < pos_ + m) bytes_.resize(pos_ + m);
    std::memcpy(bytes_.data() + pos_, buffer, m);
    pos_ += m;
    if (done != nullptr) *done = static_cast<vst3::int32>(m);
    return vst3::kResultOk;
}

vst3::tresult MemoryStream::seek(vst3::int64 pos, vst3::int32 mode, vst3::int64* result) {
    const auto base = mode == kIBSeekSet   ? std::int64_t{0}
                      : mode == kIBSeekCur ? static_cast<std::int64_t>(pos_)
                                           : static_cast<std::int64_t>(bytes_.size());
    if (base + pos < 0) return vst3::kInvalidArgument;
    pos_ = static_cast<std::size_t>(base + pos);
    if (result != nullptr) *result = static_cast<vst3::int64>(pos_);
    return vst3::kResultOk;
}

vst3::tresult MemoryStream::tell(vst3::int64* pos) {
    if (pos == nullptr) return vst3::kInvalidArgument;
    *pos = static_cast<vst3::int64>(pos_);
    return vst3::kResultOk;
}

vst3::tresult PlugFrame::queryInterface(const vst3::TUID iid, void** obj) {
    if (vst3::uid_equals(iid, vst3::Linux::IRunLoop::iid)) return loop_.queryInterface(iid, obj);
    return answer<vst3::IPlugFrame>(this, iid, obj);
}

vst3::tresult PlugFrame::resizeView(vst3::IPlugView* view, vst3::ViewRect* rect) {
    if (view == nullptr || rect == nullptr) return vst3::kInvalidArgument;
    resizes.push_back(*rect);
    return view->onSize(rect);
}

}  // namespace vst3host
