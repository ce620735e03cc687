#pragma once
// A small plug-in with an editor, for the VST3 view path: one parameter ("level"), stereo
// pass-through, and an editor of type E made at construction. RecordingEditor records what the
// host asks of it (no window); DrawingEditor opens a real X11 child window and paints it on
// every timer tick.

#include <cstdint>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "framework/plugin.h"

namespace editorfixture {

inline constexpr std::uint32_t EDITOR_WIDTH = 320;
inline constexpr std::uint32_t EDITOR_HEIGHT = 200;

// What a RecordingEditor saw, and the process mode of the plug-in's last activation; one per
// process, reset by the test that reads it.
struct EditorLog {
    int opens = 0, closes = 0, shows = 0, timers = 0;
    unsigned long parent = 0;
    std::vector<std::pair<std::uint32_t, std::uint32_t>> sizes;
    fw::EditorHost* host = nullptr;
    std::optional<fw::ProcessMode> activated_mode;
};
EditorLog& editor_log();

class RecordingEditor final : public fw::Editor {
  public:
    explicit RecordingEditor(fw::EditorHost& host) { editor_log().host = &host; }
    std::uint32_t width() const noexcept override { return width_; }
    std::uint32_t height() const noexcept override { return height_; }
    bool set_scale(double) noexcept override { return true; }
    bool can_resize() const noexcept override { return true; }
    bool set_size(std::uint32_t w, std::uint32_t h) noexcept override;
    bool open(unsigned long parent) noexcept override;
    void close() noexcept override { ++editor_log().closes; }
    bool show() noexcept override { return ++editor_log().shows > 0; }
    bool hide() noexcept override { return true; }
    std::uint32_t timer_period_ms() const noexcept override { return 10; }
    void on_timer() noexcept override { ++editor_log().timers; }

  private:
    std::uint32_t width_ = EDITOR_WIDTH, height_ = EDITOR_HEIGHT;
};

class DrawingEditor final : public fw::Editor {
  public:
    explicit DrawingEditor(fw::EditorHost&) {}
    ~DrawingEditor() override { close(); }
    std::uint32_t width() const noexcept override { return EDITOR_WIDTH; }
    std::uint32_t height() const noexcept override { return EDITOR_HEIGHT; }
    bool set_scale(double) noexcept override { return false; }
    bool can_resize() const noexcept override { return false; }
    bool set_size(std::uint32_t, std::uint32_t) noexcept override { return false; }
    bool open(unsigned long parent) noexcept override;
    void close() noexcept override;
    bool show() noexcept override { return true; }
    bool hide() noexcept override { return true; }
    std::uint32_t timer_period_ms() const noexcept override { return 16; }
    void on_timer() noexcept override;

  private:
    void* display_ = nullptr;  // Display*
    unsigned long window_ = 0;
    unsigned frame_ = 0;
};

struct EditorParams {
    fw::FloatParam level;
    EditorParams();
};

template <typename E>
class EditorPlugin final : public fw::Plugin {
  public:
    static fw::PluginDescriptor descriptor() {
        return {.id = "com.quillmoorrecords.fixture-editor",
                .name = "Fixture Editor",
                .vendor = "",
                .version = "0.1.0",
                .description = "Test fixture: an editor",
                .features = {"audio-effect", "stereo"}};
    }
    std::span<const fw::AudioPortConfig> audio_port_configs() const noexcept override;
    fw::ParamList param_list() override { return {{"level", &params_.level, ""}}; }
    std::unique_ptr<fw::Editor> create_editor(fw::EditorHost& host) override {
        return std::make_unique<E>(host);
    }
    bool initialize(const fw::AudioLayout&, const fw::BufferConfig& config, fw::InitContext&) override {
        editor_log().activated_mode = config.process_mode;
        return true;
    }
    fw::ProcessStatus process(const fw::Buffer&, const fw::AuxBuffers&,
                              fw::ProcessContext&) noexcept override {
        return fw::ProcessStatus::normal();
    }
    std::vector<std::uint8_t> save_state() override { return {1}; }
    bool load_state(std::span<const std::uint8_t> bytes) override { return bytes.size() == 1; }

  private:
    EditorParams params_;
};

std::span<const fw::AudioPortConfig> stereo_config() noexcept;

template <typename E>
std::span<const fw::AudioPortConfig> EditorPlugin<E>::audio_port_configs() const noexcept {
    return stereo_config();
}

}  // namespace editorfixture
