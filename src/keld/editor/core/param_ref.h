#pragma once
// The editor's handles on parameters: `ParamRef` (one parameter object and its host position),
// the editor's parameter list (every host parameter in host order, found by id), the `EditLog`
// of a preset load and the `HostSetter` through which every change reaches the host as a
// gesture. Types only; the operations are in param_change.h. No Dear ImGui here.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "framework/param.h"
#include "framework/param_list.h"
#include "framework/plugin.h"

namespace keld {

// One parameter object of the instance (main set or a section copy) and its position in the
// host's parameter list. Two refs are the same parameter when they name the same object.
struct ParamRef {
    fw::Param* param = nullptr;
    std::uint32_t index = 0;  // host position, the framework's gesture index

    [[nodiscard]] fw::ParamKind kind() const noexcept { return param->kind(); }
    bool operator==(const ParamRef& other) const noexcept { return param == other.param; }
};

struct EditorParam {
    std::string id;
    ParamRef ref;
};

// Every host parameter in host order (the nested groups' "id_n" and the copies' "x2_id" ..
// included), with an index by id for the many lookups of a frame.
struct EditorParamList {
    std::vector<EditorParam> entries;

    struct IdHash {
        using is_transparent = void;
        std::size_t operator()(std::string_view id) const noexcept {
            return std::hash<std::string_view>{}(id);
        }
    };
    std::unordered_map<std::string, std::uint32_t, IdHash, std::equal_to<>> by_id;

    [[nodiscard]] std::size_t size() const noexcept { return entries.size(); }
    // Position of the entry with exactly this id. [editor-thread]
    [[nodiscard]] std::optional<std::size_t> position(std::string_view id) const;
    [[nodiscard]] std::optional<ParamRef> find(std::string_view id) const;
};

// The list over the host's parameter list (which must outlive it). Allocates. [main-thread]
[[nodiscard]] EditorParamList editor_param_list(const fw::ParamList& host_list);

// The changes made while a preset loads: open from the start of the load until the editor frame
// records the preset base. One per editor (not per thread): every editor of a process runs on the
// host's main thread, and one instance's load must never log another instance's changes.
struct EditLogEntry {
    ParamRef param;
    float value = 0.0f;  // normalised, as sent
};
struct EditLog {
    std::optional<std::vector<EditLogEntry>> entries;  // none while closed

    void open() { entries.emplace(); }
    [[nodiscard]] bool is_open() const noexcept { return entries.has_value(); }
    // The entries, closing the log; empty when it was closed.
    [[nodiscard]] std::vector<EditLogEntry> take();
};

// The editor's handle on the host's parameter gestures, handed to every widget each frame: every
// change is begin_set, set_normalized (any number), end_set, and the host hears of each. Changes
// made through the change path are also logged in the editor's EditLog while it is open.
// [editor-thread]
class HostSetter {
  public:
    HostSetter(fw::EditorHost& host, EditLog& log) noexcept : host_(&host), log_(&log) {}

    void begin_set(const ParamRef& param) noexcept { host_->begin_gesture(param.index); }
    void set_normalized(const ParamRef& param, float value) noexcept {
        host_->set_parameter(param.index, value);
    }
    void end_set(const ParamRef& param) noexcept { host_->end_gesture(param.index); }

    [[nodiscard]] EditLog& log() const noexcept { return *log_; }

  private:
    fw::EditorHost* host_;
    EditLog* log_;
};

}  // namespace keld
