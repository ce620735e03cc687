/*
 * Condenses one stat call into a comparable stamp, then checks against the clock whether the file
 * has been quiet for long enough.
 */
#include "platform/file_stamp.h"

#include <sys/stat.h>

#include <ctime>

namespace platform {

namespace {

constexpr std::int64_t NS = 1'000'000'000;
// Well above the coarse clock step file times are taken with.
constexpr std::int64_t SETTLE_NS = 100'000'000;

}  // namespace

FileStamp file_stamp(const std::filesystem::path& path) {
    struct stat st {};
    // The default stamp has `exists` false but `settled` true.
    if (::stat(path.c_str(), &st) != 0) return {};
    timespec now{};
    ::clock_gettime(CLOCK_REALTIME, &now);
    FileStamp stamp{true,
                    static_cast<std::uint64_t>(st.st_dev),
                    static_cast<std::uint64_t>(st.st_ino),
                    static_cast<std::uint64_t>(st.st_size),
                    static_cast<std::int64_t>(st.st_mtim.tv_sec) * NS + st.st_mtim.tv_nsec,
                    static_cast<std::int64_t>(st.st_ctim.tv_sec) * NS + st.st_ctim.tv_nsec,
                    true};
    const std::int64_t now_ns = static_cast<std::int64_t>(now.tv_sec) * NS + now.tv_nsec;
    // Both times must lie more than 100 ms back: a change 40 ms ago gives false, one 250 ms ago
    // true. A time in the future gives a negative difference, so false as well.
    stamp.settled = now_ns - stamp.changed_ns > SETTLE_NS && now_ns - stamp.modified_ns > SETTLE_NS;
    return stamp;
}

}  // namespace platform
