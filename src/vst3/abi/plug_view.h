// The editor view, its frame in the host, and the Linux run loop that drives it.
#pragma once

#include "vst3/abi/funknown.h"

namespace vst3 {

inline constexpr char kPlatformTypeX11EmbedWindowID[] = "X11EmbedWindowID";

struct ViewRect {
    int32 left;
    int32 top;
    int32 right;
    int32 bottom;
};

class IPlugFrame;

// [main-thread]
class IPlugView : public FUnknown {
  public:
    static constexpr Uid iid = inline_uid(0x5BC32507, 0xD06049EA, 0xA6151B52, 0x2B755B29);
    virtual tresult isPlatformTypeSupported(FIDString type) = 0;
    // Embeds the view into `parent` (an X11 window id on Linux).
    virtual tresult attached(void* parent, FIDString type) = 0;
    virtual tresult removed() = 0;
    virtual tresult onWheel(float distance) = 0;
    virtual tresult onKeyDown(char16 key, int16 keyCode, int16 modifiers) = 0;
    virtual tresult onKeyUp(char16 key, int16 keyCode, int16 modifiers) = 0;
    virtual tresult getSize(ViewRect* size) = 0;
    virtual tresult onSize(ViewRect* newSize) = 0;
    virtual tresult onFocus(TBool state) = 0;
    // Called before attached.
    virtual tresult setFrame(IPlugFrame* frame) = 0;
    virtual tresult canResize() = 0;
    virtual tresult checkSizeConstraint(ViewRect* rect) = 0;
};

// [main-thread]
class IPlugFrame : public FUnknown {
  public:
    static constexpr Uid iid = inline_uid(0x367FAF01, 0xAFA94693, 0x8D4DA2A0, 0xED0882A3);
    virtual tresult resizeView(IPlugView* view, ViewRect* newSize) = 0;
};

// The view's content scale (HiDPI). [main-thread]
class IPlugViewContentScaleSupport : public FUnknown {
  public:
    static constexpr Uid iid = inline_uid(0x65ED9690, 0x8AC44525, 0x8AADEF7A, 0x72EA703F);
    using ScaleFactor = float;
    virtual tresult setContentScaleFactor(ScaleFactor factor) = 0;
};

namespace Linux {

using FileDescriptor = int;
using TimerInterval = uint64;  // milliseconds

// [main-thread]
class IEventHandler : public FUnknown {
  public:
    static constexpr Uid iid = inline_uid(0x561E65C9, 0x13A0496F, 0x813A2C35, 0x654D7983);
    virtual void onFDIsSet(FileDescriptor fd) = 0;
};

// [main-thread]
class ITimerHandler : public FUnknown {
  public:
    static constexpr Uid iid = inline_uid(0x10BDD94F, 0x41424774, 0x821FAD8F, 0xECA72CA9);
    virtual void onTimer() = 0;
};

// The host's main-thread loop, offered by the IPlugFrame. [main-thread]
class IRunLoop : public FUnknown {
  public:
    static constexpr Uid iid = inline_uid(0x18C35366, 0x97764F1A, 0x9C5B8385, 0x7A871389);
    virtual tresult registerEventHandler(IEventHandler* handler, FileDescriptor fd) = 0;
    virtual tresult unregisterEventHandler(IEventHandler* handler) = 0;
    virtual tresult registerTimer(ITimerHandler* handler, TimerInterval milliseconds) = 0;
    virtual tresult unregisterTimer(ITimerHandler* handler) = 0;
};

}  // namespace Linux

}  // namespace vst3
