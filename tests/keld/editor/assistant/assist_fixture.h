#pragma once
// An editor state with a recording host, and requests sent to the assistant one editor frame
// apart, as a user types them.

#include <string>
#include <string_view>

#include <gtest/gtest.h>

#include "editor_fixture.h"
#include "keld/editor/assistant/assist_request.h"

namespace keld::test_editor {

class AssistFixture : public EditorFixture, public ::testing::Test {
  protected:
    // Sends the request in a frame of its own and returns the assistant's answer.
    std::string ask(std::string_view request, const ChainFinder& chains = {}) {
        ++state_->frame_count;
        assist_handle_request(*state_, *setter_, std::string(request), chains);
        return state_->assist_log.back().text;
    }
    [[nodiscard]] float plain(std::string_view id) const { return param(id).param->unmodulated_plain(); }
    void set_plain(std::string_view id, float value) {
        set(id, static_cast<float>(param(id).param->plain_to_normalized(value)));
    }
};

}  // namespace keld::test_editor
