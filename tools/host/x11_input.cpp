#include "host/x11_input.h"

#include <X11/XKBlib.h>
#include <fmt/format.h>

namespace testhost {

X11Input::X11Input(Display* display, Window target) : display_(display), target_(target) {
    int min = 0, max = 0, per = 0;
    XDisplayKeycodes(display_, &min, &max);
    KeySym* map = XGetKeyboardMapping(display_, static_cast<KeyCode>(min), max - min + 1, &per);
    if (map == nullptr) return;
    for (int code = min; code <= max; ++code) {
        bool empty = true;
        for (int level = 0; level < per; ++level)
            empty = empty && map[(code - min) * per + level] == NoSymbol;
        if (empty) spare_.push_back(static_cast<KeyCode>(code));
    }
    XFree(map);
}

X11Input::~X11Input() {
    KeySym none = NoSymbol;
    for (const auto& [sym, code] : borrowed_) XChangeKeyboardMapping(display_, code, 1, &none, 1);
    if (!borrowed_.empty()) XSync(display_, False);
}

std::expected<X11Input::KeyPlace, std::string> X11Input::place_of(KeySym sym) {
    if (const auto it = borrowed_.find(sym); it != borrowed_.end()) return KeyPlace{it->second, 0};
    if (const KeyCode code = XKeysymToKeycode(display_, sym); code != 0) {
        const bool shifted = XkbKeycodeToKeysym(display_, code, 0, 0) != sym &&
                             XkbKeycodeToKeysym(display_, code, 0, 1) == sym;
        return KeyPlace{code, shifted ? static_cast<unsigned>(ShiftMask) : 0u};
    }
    if (spare_.empty())
        return std::unexpected(
            fmt::format("no key code left for key symbol {:#x}", static_cast<unsigned long>(sym)));
    const KeyCode code = spare_.back();
    spare_.pop_back();
    XChangeKeyboardMapping(display_, code, 1, &sym, 1);
    XSync(display_, False);  // the mapping is the server's before the key event reaches it
    borrowed_.emplace(sym, code);
    return KeyPlace{code, 0};
}

std::expected<void, std::string> X11Input::send(const ScriptStep& step) {
    XEvent e{};
    switch (step.kind) {
        case ScriptStep::Kind::Pointer:
            e.xmotion.type = MotionNotify;
            e.xmotion.display = display_;
            e.xmotion.window = target_;
            e.xmotion.root = DefaultRootWindow(display_);
            e.xmotion.x = step.x;
            e.xmotion.y = step.y;
            e.xmotion.same_screen = True;
            break;
        case ScriptStep::Kind::Button:
            e.xbutton.type = step.down ? ButtonPress : ButtonRelease;
            e.xbutton.display = display_;
            e.xbutton.window = target_;
            e.xbutton.root = DefaultRootWindow(display_);
            e.xbutton.x = step.x;
            e.xbutton.y = step.y;
            e.xbutton.button = step.button;
            e.xbutton.same_screen = True;
            break;
        case ScriptStep::Kind::Key: {
            const auto place = place_of(step.keysym);
            if (!place) return std::unexpected("script: " + place.error());
            e.xkey.type = step.down ? KeyPress : KeyRelease;
            e.xkey.display = display_;
            e.xkey.window = target_;
            e.xkey.root = DefaultRootWindow(display_);
            e.xkey.keycode = place->code;
            e.xkey.state = step.modifiers | place->shift;
            e.xkey.same_screen = True;
            break;
        }
        default:
            return std::unexpected("script: not an X input step");
    }
    XSendEvent(display_, target_, False, 0, &e);
    return {};
}

}  // namespace testhost
