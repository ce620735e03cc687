#pragma once
// Script steps as X events sent to the editor's window (XSendEvent): pointer moves, buttons and
// keys. A key goes out on the key code that types its symbol, with Shift added when the symbol
// sits on the shifted level; a symbol no key of the server's map types (most of UTF-8) is put
// on a key code the map leaves empty, as a keyboard layout switch would.

#include <X11/Xlib.h>

#include <expected>
#include <map>
#include <string>
#include <vector>

#include "host/gui_script.h"

namespace testhost {

class X11Input {
  public:
    X11Input(Display* display, Window target);
    ~X11Input();  // gives the borrowed key codes back to the empty map they came from
    X11Input(const X11Input&) = delete;
    X11Input& operator=(const X11Input&) = delete;

    // Sends a Pointer, Button or Key step; the error says which key symbol found no key code.
    std::expected<void, std::string> send(const ScriptStep& step);

  private:
    struct KeyPlace {
        KeyCode code = 0;
        unsigned shift = 0;  // ShiftMask when the symbol is on the shifted level
    };
    std::expected<KeyPlace, std::string> place_of(KeySym sym);

    Display* display_;
    Window target_;
    std::vector<KeyCode> spare_;          // empty key codes not lent yet
    std::map<KeySym, KeyCode> borrowed_;  // symbols put on a spare key code
};

}  // namespace testhost
