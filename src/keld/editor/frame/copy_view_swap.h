#pragma once
// Drawing a section copy: while a copy's panel is drawn, the editor state's parameter set is the
// copy's, its ids carry the copy's prefix and the frozen flag is the copy's. A scope guard puts
// the instance's own set back, also when the panel throws. [editor-thread]

#include <optional>

#include "keld/editor/core/editor_state.h"

namespace keld {

// The copy the section area shows: the copy view when it belongs to the selected tab (a copy
// section index above 6 counts as REVERB's) and its slot has a parameter set.
[[nodiscard]] std::optional<CopyView> copy_to_draw(const EditorState& state);

class CopyViewSwap {
  public:
    CopyViewSwap(EditorState& state, CopyView copy);
    ~CopyViewSwap();
    CopyViewSwap(const CopyViewSwap&) = delete;
    CopyViewSwap& operator=(const CopyViewSwap&) = delete;

  private:
    EditorState& state_;
};

}  // namespace keld
