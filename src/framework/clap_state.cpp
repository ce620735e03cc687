// The state extension: the plug-in's bytes to and from the host's streams, at most
// MAX_STATE_BYTES in.
// Threads: main thread; a load waits for the block in process to let go of the instance.

#include "framework/clap_adapter_impl.h"

#include <array>

#include "framework/flush_to_zero.h"
#include "framework/state_limit.h"

namespace fw::detail {

namespace {

constexpr std::size_t STREAM_CHUNK = 64 * 1024;

}  // namespace

bool Adapter::save(const clap::clap_ostream* stream) {
    if (stream == nullptr || stream->write == nullptr) return false;
    const std::vector<std::uint8_t> bytes = plugin_->save_state();
    std::size_t done = 0;
    // A stream may take fewer bytes than offered; 0 bytes taken means it cannot take more.
    while (done < bytes.size()) {
        const std::int64_t n = stream->write(stream, bytes.data() + done, bytes.size() - done);
        if (n <= 0 || static_cast<std::uint64_t>(n) > bytes.size() - done) return false;
        done += static_cast<std::size_t>(n);
    }
    return true;
}

bool Adapter::load(const clap::clap_istream* stream) {
    if (stream == nullptr || stream->read == nullptr) return false;
    std::vector<std::uint8_t> bytes;
    std::array<std::uint8_t, STREAM_CHUNK> chunk{};
    // A stream may give fewer bytes than asked: read until it reports the end (0) or an error.
    for (;;) {
        const std::int64_t n = stream->read(stream, chunk.data(), chunk.size());
        if (n == 0) break;
        if (n < 0 || static_cast<std::uint64_t>(n) > chunk.size()) return false;
        if (bytes.size() + static_cast<std::size_t>(n) > MAX_STATE_BYTES) return false;
        bytes.insert(bytes.end(), chunk.begin(), chunk.begin() + n);
    }
    {
        const InstanceHold::Guard hold = instance_hold_.hold();
        if (!plugin_->load_state(bytes)) return false;
        if (active_ && prepare()) {
            const ScopedFlushToZero ftz;
            plugin_->reset();
        }
    }
    latency_.take_request();
    tell_latency();
    if (host_params_ != nullptr && host_params_->rescan != nullptr)
        host_params_->rescan(host_, clap::PARAM_RESCAN_VALUES | clap::PARAM_RESCAN_TEXT);
    if (active_ && !prepared_) {
        // The new state is in but cannot run: silent until the host restarts the instance.
        if (host_->request_restart != nullptr) host_->request_restart(host_);
        return false;
    }
    return true;
}

constexpr clap::clap_plugin_state STATE{[](const clap::clap_plugin* p, const clap::clap_ostream* s) noexcept {
                                            return guarded(false, [&] { return Adapter::of(p).save(s); });
                                        },
                                        [](const clap::clap_plugin* p, const clap::clap_istream* s) noexcept {
                                            return guarded(false, [&] { return Adapter::of(p).load(s); });
                                        }};

}  // namespace fw::detail
