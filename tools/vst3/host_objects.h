#pragma once
// The host-side VST3 objects of the test host: the host context with its Linux run loop, the
// component handler that records what the plug-in reports, the parameter changes and event
// list of one block, the editor frame and memory streams. All live inside the host and are
// never freed by a plug-in's release (the host owns them; reference counts are only counted).
//
// Index
// - [SECTION] Run loop and host context
// - [SECTION] Component handler
// - [SECTION] Block inputs: parameter changes, events
// - [SECTION] Streams and frame

#include <array>
#include <cstdint>
#include <functional>
#include <mutex>
#include <span>
#include <string>
#include <thread>
#include <vector>

#include "vst3/abi/vst3.h"

namespace vst3host {

// [SECTION] Run loop and host context

// Timers and file descriptors the plug-in registered, served by `run_due` on the main thread.
class RunLoop final : public vst3::Linux::IRunLoop {
  public:
    vst3::tresult queryInterface(const vst3::TUID iid, void** obj) override;
    vst3::uint32 addRef() override { return 1; }
    vst3::uint32 release() override { return 1; }
    vst3::tresult registerEventHandler(vst3::Linux::IEventHandler* handler,
                                       vst3::Linux::FileDescriptor fd) override;
    vst3::tresult unregisterEventHandler(vst3::Linux::IEventHandler* handler) override;
    vst3::tresult registerTimer(vst3::Linux::ITimerHandler* handler, vst3::Linux::TimerInterval ms) override;
    vst3::tresult unregisterTimer(vst3::Linux::ITimerHandler* handler) override;

    // Fires every due timer and every readable descriptor once. [main-thread]
    void run_due();
    [[nodiscard]] std::size_t timer_count() const noexcept { return timers_.size(); }
    [[nodiscard]] std::size_t fd_count() const noexcept { return fds_.size(); }

  private:
    struct Timer {
        vst3::Linux::ITimerHandler* handler;
        std::int64_t period_ms, due_ms;
    };
    struct Fd {
        vst3::Linux::IEventHandler* handler;
        int fd;
    };
    std::vector<Timer> timers_;
    std::vector<Fd> fds_;
};

// The context given to initialize: IHostApplication, and the run loop as well when given one
// (hosts differ: some offer the run loop only through the editor's frame).
class HostContext final : public vst3::IHostApplication {
  public:
    explicit HostContext(RunLoop* loop) noexcept : loop_(loop) {}
    vst3::tresult queryInterface(const vst3::TUID iid, void** obj) override;
    vst3::uint32 addRef() override { return 1; }
    vst3::uint32 release() override { return 1; }
    vst3::tresult getName(vst3::String128 name) override;
    vst3::tresult createInstance(vst3::TUID cid, vst3::TUID iid, void** obj) override;

  private:
    RunLoop* loop_;
};

// [SECTION] Component handler

struct Edit {
    enum class Kind : std::uint8_t { Begin, Perform, End };
    Kind kind;
    vst3::ParamID id;
    double value;
};

class ComponentHandler final : public vst3::IComponentHandler {
  public:
    vst3::tresult queryInterface(const vst3::TUID iid, void** obj) override;
    vst3::uint32 addRef() override { return 1; }
    vst3::uint32 release() override { return 1; }
    vst3::tresult beginEdit(vst3::ParamID id) override;
    vst3::tresult performEdit(vst3::ParamID id, vst3::ParamValue value) override;
    vst3::tresult endEdit(vst3::ParamID id) override;
    vst3::tresult restartComponent(vst3::int32 flags) override;

    std::vector<Edit> edits;
    std::vector<vst3::int32> restarts;
    bool wrong_thread = false;  // a call came from another thread than the main one
    std::thread::id main_thread;
};

// [SECTION] Block inputs: parameter changes, events

class ValueQueue final : public vst3::IParamValueQueue {
  public:
    vst3::tresult queryInterface(const vst3::TUID iid, void** obj) override;
    vst3::uint32 addRef() override { return 1; }
    vst3::uint32 release() override { return 1; }
    vst3::ParamID getParameterId() override { return id; }
    vst3::int32 getPointCount() override { return static_cast<vst3::int32>(count); }
    vst3::tresult getPoint(vst3::int32 index, vst3::int32& offset, vst3::ParamValue& value) override;
    vst3::tresult addPoint(vst3::int32 offset, vst3::ParamValue value, vst3::int32& index) override;

    static constexpr std::size_t CAPACITY = 64;
    vst3::ParamID id = 0;
    std::size_t count = 0;
    std::array<std::pair<vst3::int32, double>, CAPACITY> points{};
};

// Fixed room: filling it on the audio thread allocates nothing.
class ParameterChanges final : public vst3::IParameterChanges {
  public:
    ParameterChanges();
    vst3::tresult queryInterface(const vst3::TUID iid, void** obj) override;
    vst3::uint32 addRef() override { return 1; }
    vst3::uint32 release() override { return 1; }
    vst3::int32 getParameterCount() override { return static_cast<vst3::int32>(used_); }
    vst3::IParamValueQueue* getParameterData(vst3::int32 index) override;
    vst3::IParamValueQueue* addParameterData(const vst3::ParamID& id, vst3::int32& index) override;

    void clear() noexcept { used_ = 0; }
    // Adds a point, creating the parameter's queue; false when full.
    bool add(vst3::ParamID id, vst3::int32 offset, double value) noexcept;

  private:
    std::vector<ValueQueue> queues_;
    std::size_t used_ = 0;
};

class EventList final : public vst3::IEventList {
  public:
    EventList();
    vst3::tresult queryInterface(const vst3::TUID iid, void** obj) override;
    vst3::uint32 addRef() override { return 1; }
    vst3::uint32 release() override { return 1; }
    vst3::int32 getEventCount() override { return static_cast<vst3::int32>(used_); }
    vst3::tresult getEvent(vst3::int32 index, vst3::Event& e) override;
    vst3::tresult addEvent(vst3::Event& e) override;

    void clear() noexcept { used_ = 0; }
    [[nodiscard]] std::span<const vst3::Event> events() const noexcept { return {events_.data(), used_}; }

  private:
    std::vector<vst3::Event> events_;
    std::size_t used_ = 0;
};

// [SECTION] Streams and frame

// An IBStream over memory. A chunk limit makes every read or write move at most that many
// bytes; `fail_after` makes the stream fail once that many bytes have moved.
class MemoryStream final : public vst3::IBStream {
  public:
    explicit MemoryStream(std::vector<std::uint8_t> bytes = {}, std::size_t chunk = 0) noexcept
        : bytes_(std::move(bytes)), chunk_(chunk) {}
    vst3::tresult queryInterface(const vst3::TUID iid, void** obj) override;
    vst3::uint32 addRef() override { return 1; }
    vst3::uint32 release() override { return 1; }
    vst3::tresult read(void* buffer, vst3::int32 n, vst3::int32* done) override;
    vst3::tresult write(void* buffer, vst3::int32 n, vst3::int32* done) override;
    vst3::tresult seek(vst3::int64 pos, vst3::int32 mode, vst3::int64* result) override;
    vst3::tresult tell(vst3::int64* pos) override;

    [[nodiscard]] const std::vector<std::uint8_t>& bytes() const noexcept { return bytes_; }
    std::size_t fail_after = SIZE_MAX;

  private:
    std::size_t limit(vst3::int32 n) const noexcept;
    std::vector<std::uint8_t> bytes_;
    std::size_t chunk_;
    std::size_t pos_ = 0;
};

// The editor's frame: resizes are recorded and granted; it offers the run loop.
class PlugFrame final : public vst3::IPlugFrame {
  public:
    explicit PlugFrame(RunLoop& loop) noexcept : loop_(loop) {}
    vst3::tresult queryInterface(const vst3::TUID iid, void** obj) override;
    vst3::uint32 addRef() override { return 1; }
    vst3::uint32 release() override { return 1; }
    vst3::tresult resizeView(vst3::IPlugView* view, vst3::ViewRect* rect) override;

    std::vector<vst3::ViewRect> resizes;

  private:
    RunLoop& loop_;
};

}  // namespace vst3host
