#pragma once
// Handlers the wrapper registers with a host's Linux run loop: a timer or a file descriptor
// that calls back into the wrapper on the host's main thread. The wrapper owns them and
// unregisters them before they go; a host's references never free them.

#include <functional>

#include "vst3/abi/plug_view.h"

namespace vst3wrap {

class TimerLink final : public vst3::Linux::ITimerHandler {
  public:
    explicit TimerLink(std::function<void()> fire) : fire_(std::move(fire)) {}
    vst3::tresult queryInterface(const vst3::TUID iid, void** obj) override;
    vst3::uint32 addRef() override { return 1; }
    vst3::uint32 release() override { return 1; }
    void onTimer() override { fire_(); }

  private:
    std::function<void()> fire_;
};

class FdLink final : public vst3::Linux::IEventHandler {
  public:
    explicit FdLink(std::function<void(int)> ready) : ready_(std::move(ready)) {}
    vst3::tresult queryInterface(const vst3::TUID iid, void** obj) override;
    vst3::uint32 addRef() override { return 1; }
    vst3::uint32 release() override { return 1; }
    void onFDIsSet(vst3::Linux::FileDescriptor fd) override { ready_(fd); }

  private:
    std::function<void(int)> ready_;
};

}  // namespace vst3wrap
