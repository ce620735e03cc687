#include "platform/shared_file.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>

#include <fmt/format.h>

#include "platform/atomic_file.h"

namespace platform {
namespace {

// flock, not fcntl locks: those belong to the process, so two editors in one host would not
// exclude each other; flock belongs to the open file, which each rewrite opens for itself.
class LockBeside {
  public:
    explicit LockBeside(const std::filesystem::path& file) {
        auto lock = file;
        lock += ".lock";
        fd_ = ::open(lock.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
        if (fd_ < 0) {
            error_ = errno;
            return;
        }
        while (::flock(fd_, LOCK_EX) != 0) {
            if (errno == EINTR) continue;
            error_ = errno;
            return;
        }
    }
    ~LockBeside() {
        if (fd_ >= 0) ::close(fd_);  // closing lets the lock go
    }
    LockBeside(const LockBeside&) = delete;
    LockBeside& operator=(const LockBeside&) = delete;

    [[nodiscard]] int error() const { return error_; }

  private:
    int fd_ = -1;
    int error_ = 0;
};

std::string file_name(const std::filesystem::path& file) {
    return file.filename().string();
}

}  // namespace

std::filesystem::path aside_path(const std::filesystem::path& file) {
    std::filesystem::path oldest;
    std::filesystem::file_time_type oldest_time = std::filesystem::file_time_type::max();
    for (int k = 0; k < ASIDE_COPIES; ++k) {
        auto name = file;
        name += k == 0 ? std::string(".bad") : fmt::format(".bad.{}", k);
        std::error_code ec;
        const auto time = std::filesystem::last_write_time(name, ec);
        if (ec) return name;  // free (or unreadable as a copy: replacing it loses nothing readable)
        if (time < oldest_time) {
            oldest_time = time;
            oldest = name;
        }
    }
    return oldest;
}

std::expected<SharedFileWrite, std::string> rewrite_shared_file(const std::filesystem::path& file,
                                                                const SharedFileChange& change,
                                                                Oversized oversized) {
    std::error_code ec;
    if (const auto folder = file.parent_path(); !folder.empty()) {
        std::filesystem::create_directories(folder, ec);
        if (ec)
            return std::unexpected(fmt::format("{} was not written: its folder could not be made ({})",
                                               file.string(), ec.message()));
    }
    const LockBeside lock(file);
    if (lock.error() != 0)
        return std::unexpected(fmt::format("{} was not written: it could not be locked ({})", file.string(),
                                           std::error_code(lock.error(), std::generic_category()).message()));

    const bool exists = std::filesystem::exists(file, ec);
    if (ec)
        return std::unexpected(
            fmt::format("{} was not replaced: it could not be read ({})", file.string(), ec.message()));
    bool too_large = false;
    std::optional<std::string> current;
    if (exists) {
        const auto size = std::filesystem::file_size(file, ec);
        too_large = !ec && size > SHARED_FILE_MAX_BYTES;
        if (too_large && oversized == Oversized::keep)
            return std::unexpected(fmt::format("{} is larger than {} MB: not changed", file_name(file),
                                               SHARED_FILE_MAX_BYTES >> 20));
        if (!too_large) {
            auto bytes = read_file(file, SHARED_FILE_MAX_BYTES);
            if (!bytes)
                return std::unexpected(fmt::format("{} was not replaced: it could not be read ({})",
                                                   file.string(), bytes.error()));
            current = *std::move(bytes);
        }
    }

    SharedFileWrite write;
    std::optional<std::string> text;
    if (!too_large) text = change(current ? std::optional<std::string_view>(*current) : std::nullopt);
    if (!text && exists) {
        const auto kept = aside_path(file);
        std::filesystem::rename(file, kept, ec);
        if (ec)
            return std::unexpected(
                fmt::format("{} was not replaced: it could not be read and could not be kept "
                            "as {} ({})",
                            file.string(), file_name(kept), ec.message()));
        write.kept_as = kept;
        text = change(std::nullopt);
    }
    if (!text) return std::unexpected(fmt::format("{} was not written: nothing to write", file.string()));
    if (auto written = write_file_atomic(file, *text); !written) return std::unexpected(written.error());
    return write;
}

}  // namespace platform
