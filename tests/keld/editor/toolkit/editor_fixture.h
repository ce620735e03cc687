#pragma once
// A whole instance's parameter set and shared state under an editor state, with a host that
// records every gesture and sets the value at once, as the framework does. The user's folders
// point at a fresh temporary folder while it lives, in which the tour at start is off.

#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

#include "framework/plugin.h"
#include "keld/editor/core/editor_state.h"
#include "keld/editor/core/param_change.h"
#include "support/temp_user_folders.h"

namespace keld::test_editor {

struct Gesture {
    enum Kind : std::uint8_t { Begin, Set, End } kind;
    std::uint32_t index;
    float value;
    bool operator==(const Gesture&) const = default;
};

class RecordingHost final : public fw::EditorHost {
  public:
    explicit RecordingHost(const EditorParamList& list) : list_(list) {}
    bool is_main_thread() const noexcept override { return true; }
    bool is_audio_thread() const noexcept override { return false; }
    void log(fw::LogSeverity, std::string_view) const noexcept override {}
    void begin_gesture(std::uint32_t index) noexcept override {
        gestures.push_back({Gesture::Begin, index, 0.0f});
    }
    void set_parameter(std::uint32_t index, float normalized) noexcept override {
        gestures.push_back({Gesture::Set, index, normalized});
        list_.entries[index].ref.param->set_normalized(normalized);
    }
    void end_gesture(std::uint32_t index) noexcept override {
        gestures.push_back({Gesture::End, index, 0.0f});
    }
    bool request_resize(std::uint32_t, std::uint32_t) noexcept override { return false; }
    fw::TaskExecutor& tasks() noexcept override { std::abort(); }

    std::vector<Gesture> gestures;

  private:
    const EditorParamList& list_;
};

class EditorFixture {
  protected:
    EditorFixture();

    // The parameter with this exact id; fails the test when absent.
    [[nodiscard]] ParamRef param(std::string_view id) const;
    // Sets a parameter through the change path, without recording the gestures.
    void set(std::string_view id, float normalized);

    ::test::TempUserFolders folders_{"keld_editor_toolkit_test"};
    std::unique_ptr<EditorState> state_;
    std::unique_ptr<RecordingHost> host_;
    std::unique_ptr<HostSetter> setter_;
};

}  // namespace keld::test_editor
