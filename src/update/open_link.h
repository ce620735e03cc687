#pragma once
// Opens a link with the desktop's default handler.

#include <string_view>

namespace update {

// Starts the desktop's opener (xdg-open) with the link as its one argument: an argument
// vector, never a shell, so no character of the link is interpreted. The opener runs detached
// (no zombie is left behind) without the host's open files; nothing is waited for and every
// error is ignored. Links that are not http(s) are refused. [main-thread or editor]
void open_link(std::string_view link);

}  // namespace update
