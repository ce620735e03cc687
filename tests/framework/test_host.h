#pragma once
// A minimal in-process CLAP host for framework tests: counts the host calls a plug-in makes,
// feeds input events and records output events without allocating during process.

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <span>
#include <string>
#include <vector>

#include "clap/clap.h"

namespace test {

struct RecordedEvent {
    std::uint16_t type = 0;
    std::uint32_t time = 0;
    clap::clap_id param_id = 0;
    double value = 0.0;
    std::int16_t key = -1;
};

class TestHost {
  public:
    TestHost() {
        host_.clap_version = clap::VERSION;
        host_.host_data = this;
        host_.name = "test host";
        host_.vendor = "";
        host_.url = "";
        host_.version = "1";
        host_.get_extension = [](const clap::clap_host* h, const char* id) -> const void* {
            if (std::strcmp(id, clap::EXT_LATENCY) == 0) return &self(h).latency_;
            if (std::strcmp(id, clap::EXT_PARAMS) == 0) return &self(h).params_;
            if (std::strcmp(id, clap::EXT_TAIL) == 0) return &self(h).tail_;
            if (std::strcmp(id, clap::EXT_LOG) == 0) return &self(h).log_;
            return nullptr;
        };
        host_.request_restart = [](const clap::clap_host* h) { ++self(h).restarts; };
        host_.request_process = [](const clap::clap_host*) {};
        host_.request_callback = [](const clap::clap_host* h) { ++self(h).callbacks; };
        latency_.changed = [](const clap::clap_host* h) { ++self(h).latency_changes; };
        params_.rescan = [](const clap::clap_host* h, clap::clap_param_rescan_flags) { ++self(h).rescans; };
        params_.clear = [](const clap::clap_host*, clap::clap_id, clap::clap_param_clear_flags) {};
        params_.request_flush = [](const clap::clap_host* h) { ++self(h).flush_requests; };
        tail_.changed = [](const clap::clap_host* h) { ++self(h).tail_changes; };
        log_.log = [](const clap::clap_host* h, clap::clap_log_severity severity, const char* msg) {
            self(h).log_lines.push_back({severity, msg});
        };
        out_.ctx = this;
        out_.try_push = [](const clap::clap_output_events* list, const clap::clap_event_header* e) {
            auto& host = *static_cast<TestHost*>(list->ctx);
            if (host.recorded_count == host.recorded.size()) return false;
            RecordedEvent r{e->type, e->time};
            if (e->type == clap::EVENT_PARAM_VALUE) {
                const auto* v = reinterpret_cast<const clap::clap_event_param_value*>(e);
                r.param_id = v->param_id;
                r.value = v->value;
            } else if (e->type == clap::EVENT_PARAM_GESTURE_BEGIN ||
                       e->type == clap::EVENT_PARAM_GESTURE_END) {
                r.param_id = reinterpret_cast<const clap::clap_event_param_gesture*>(e)->param_id;
            } else if (e->type <= clap::EVENT_NOTE_END) {
                r.key = reinterpret_cast<const clap::clap_event_note*>(e)->key;
            }
            host.recorded[host.recorded_count++] = r;
            return true;
        };
        in_.ctx = this;
        in_.size = [](const clap::clap_input_events* list) {
            return static_cast<std::uint32_t>(static_cast<TestHost*>(list->ctx)->input.size());
        };
        in_.get = [](const clap::clap_input_events* list, std::uint32_t i) -> const clap::clap_event_header* {
            auto& in = static_cast<TestHost*>(list->ctx)->input;
            return i < in.size() ? in[i] : nullptr;
        };
    }
    TestHost(const TestHost&) = delete;
    TestHost& operator=(const TestHost&) = delete;

    const clap::clap_host* host() const { return &host_; }
    const clap::clap_input_events* in() const { return &in_; }
    const clap::clap_output_events* out() const { return &out_; }
    std::span<const RecordedEvent> out_events() const { return {recorded.data(), recorded_count}; }

    // Events of the next process call; each must stay alive until then.
    std::vector<const clap::clap_event_header*> input;
    std::array<RecordedEvent, 256> recorded{};
    std::size_t recorded_count = 0;

    // Main-thread log lines only: recording allocates.
    std::vector<std::pair<clap::clap_log_severity, std::string>> log_lines;
    int restarts = 0, callbacks = 0, latency_changes = 0, rescans = 0, flush_requests = 0, tail_changes = 0;

  private:
    static TestHost& self(const clap::clap_host* h) { return *static_cast<TestHost*>(h->host_data); }
    clap::clap_host host_{};
    clap::clap_host_latency latency_{};
    clap::clap_host_params params_{};
    clap::clap_host_tail tail_{};
    clap::clap_host_log log_{};
    clap::clap_input_events in_{};
    clap::clap_output_events out_{};
};

inline clap::clap_event_param_value param_event(std::uint32_t time, clap::clap_id id, double value) {
    return {
        {sizeof(clap::clap_event_param_value), time, clap::CORE_EVENT_SPACE_ID, clap::EVENT_PARAM_VALUE, 0},
        id,
        nullptr,
        -1,
        -1,
        -1,
        -1,
        value};
}

inline clap::clap_event_note note_event(std::uint32_t time, std::uint16_t type, std::int16_t key) {
    return {{sizeof(clap::clap_event_note), time, clap::CORE_EVENT_SPACE_ID, type, 0}, -1, 0, 0, key, 1.0};
}

inline clap::clap_event_transport transport_event(std::uint32_t time, double tempo) {
    clap::clap_event_transport t{};
    t.header = {sizeof(clap::clap_event_transport), time, clap::CORE_EVENT_SPACE_ID, clap::EVENT_TRANSPORT,
                0};
    t.flags = clap::TRANSPORT_HAS_TEMPO | clap::TRANSPORT_IS_PLAYING;
    t.tempo = tempo;
    return t;
}

// Stereo float buffers for one process call.
struct StereoBlock {
    explicit StereoBlock(std::uint32_t frames, std::uint32_t in_channels = 2)
        : in_data(in_channels, std::vector<float>(frames)), out_data(2, std::vector<float>(frames)) {
        for (auto& c : in_data) in_ptrs.push_back(c.data());
        for (auto& c : out_data) out_ptrs.push_back(c.data());
        in_buffer = {in_ptrs.data(), nullptr, in_channels, 0, 0};
        out_buffer = {out_ptrs.data(), nullptr, 2, 0, 0};
    }
    clap::clap_process process(TestHost& host, std::int64_t steady_time = 0) {
        return {steady_time, static_cast<std::uint32_t>(out_data[0].size()),
                nullptr,     &in_buffer,
                &out_buffer, 1,
                1,           host.in(),
                host.out()};
    }
    std::vector<std::vector<float>> in_data, out_data;
    std::vector<float*> in_ptrs, out_ptrs;
    clap::clap_audio_buffer in_buffer{}, out_buffer{};
};

// Streams that move at most `chunk` bytes per call.
struct ByteStreams {
    std::vector<std::uint8_t> bytes;
    std::size_t read_pos = 0;
    std::size_t chunk = 1;

    clap::clap_ostream ostream() {
        return {this, [](const clap::clap_ostream* s, const void* data, std::uint64_t size) -> std::int64_t {
                    auto& self = *static_cast<ByteStreams*>(s->ctx);
                    const std::size_t n = std::min<std::size_t>(size, self.chunk);
                    const auto* p = static_cast<const std::uint8_t*>(data);
                    self.bytes.insert(self.bytes.end(), p, p + n);
                    return static_cast<std::int64_t>(n);
                }};
    }
    clap::clap_istream istream() {
        read_pos = 0;
        return {this, [](const clap::clap_istream* s, void* data, std::uint64_t size) -> std::int64_t {
                    auto& self = *static_cast<ByteStreams*>(s->ctx);
                    const std::size_t n = std::min(
                        {static_cast<std::size_t>(size), self.chunk, self.bytes.size() - self.read_pos});
                    if (n > 0) std::memcpy(data, self.bytes.data() + self.read_pos, n);
                    self.read_pos += n;
                    return static_cast<std::int64_t>(n);
                }};
    }
};

}  // namespace test
