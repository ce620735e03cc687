#pragma once
// The editor as a VST3 plug-in view on an X11 parent: the CLAP plug-in's gui extension
// underneath, its timers and file descriptors in the frame's run loop. One view per instance
// at a time; it holds a reference to its wrapper.

#include <atomic>

#include "vst3/abi/plug_view.h"

namespace vst3wrap {

class Wrapper;

class PlugView final : public vst3::IPlugView, public vst3::IPlugViewContentScaleSupport {
  public:
    // A view with the CLAP editor created (not yet shown); null when the plug-in cannot embed an
    // X11 editor. [main-thread]
    static PlugView* create(Wrapper& wrapper) noexcept;

    vst3::tresult queryInterface(const vst3::TUID iid, void** obj) override;
    vst3::uint32 addRef() override;
    vst3::uint32 release() override;

    vst3::tresult isPlatformTypeSupported(vst3::FIDString type) override;
    vst3::tresult attached(void* parent, vst3::FIDString type) override;
    vst3::tresult removed() override;
    vst3::tresult onWheel(float distance) override;
    vst3::tresult onKeyDown(vst3::char16 key, vst3::int16 keyCode, vst3::int16 modifiers) override;
    vst3::tresult onKeyUp(vst3::char16 key, vst3::int16 keyCode, vst3::int16 modifiers) override;
    vst3::tresult getSize(vst3::ViewRect* size) override;
    vst3::tresult onSize(vst3::ViewRect* newSize) override;
    vst3::tresult onFocus(vst3::TBool state) override;
    vst3::tresult setFrame(vst3::IPlugFrame* frame) override;
    vst3::tresult canResize() override;
    vst3::tresult checkSizeConstraint(vst3::ViewRect* rect) override;
    vst3::tresult setContentScaleFactor(ScaleFactor factor) override;

    // The plug-in asks for a new size: the frame resizes, then calls onSize. [main-thread]
    bool request_resize(std::uint32_t width, std::uint32_t height) noexcept;
    // The wrapper terminates first: the view closes the editor and forgets it. [main-thread]
    void detach_from_wrapper() noexcept;

  private:
    explicit PlugView(Wrapper& wrapper) noexcept;
    ~PlugView();
    void close_editor() noexcept;

    std::atomic<vst3::uint32> refs_{1};
    Wrapper* wrapper_;  // referenced; null once detached
    vst3::IPlugFrame* frame_ = nullptr;
    bool created_ = false;
    bool attached_ = false;
};

}  // namespace vst3wrap
