#include "platform/atomic_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <system_error>

#include <fmt/format.h>

namespace platform {
namespace {

std::string cause(int err) {
    return std::error_code(err, std::generic_category()).message();
}

std::unexpected<std::string> failure(const std::filesystem::path& path, std::string_view what, int err) {
    return std::unexpected(fmt::format("{}: {}: {}", path.string(), what, cause(err)));
}

// Closes on every path out; close errors after a successful fsync are not data loss.
struct FileDescriptor {
    int fd = -1;
    ~FileDescriptor() {
        if (fd >= 0) ::close(fd);
    }
};

bool write_all(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t n = ::write(fd, bytes.data(), bytes.size());
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
}

// Hidden and unique per process and call, so two writers of one file never share a temporary file.
std::filesystem::path temp_path_for(const std::filesystem::path& path) {
    static std::atomic<std::uint64_t> counter{0};
    const std::string name = fmt::format(".{}.{}.{}.tmp", path.filename().string(), ::getpid(),
                                         counter.fetch_add(1, std::memory_order_relaxed));
    return path.parent_path() / name;
}

}  // namespace

std::expected<void, std::string> write_file_atomic(const std::filesystem::path& path, std::string_view bytes,
                                                   bool create_dirs) {
    if (path.filename().empty()) return failure(path, "not a file name", EISDIR);
    const std::filesystem::path folder = path.parent_path();
    if (create_dirs && !folder.empty()) {
        std::error_code ec;
        std::filesystem::create_directories(folder, ec);
        if (ec) return failure(path, "cannot create folder", ec.value());
    }

    std::filesystem::path temp;
    FileDescriptor file;
    for (int attempt = 0; attempt < 100 && file.fd < 0; ++attempt) {
        temp = temp_path_for(path);
        file.fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (file.fd < 0 && errno != EEXIST) break;
    }
    if (file.fd < 0) return failure(path, "cannot create temporary file", errno);

    const auto abandon = [&](std::string_view what, int err) {
        ::unlink(temp.c_str());
        return failure(path, what, err);
    };
    struct stat old {};
    if (::stat(path.c_str(), &old) == 0 && S_ISREG(old.st_mode)) ::fchmod(file.fd, old.st_mode & 07777);
    if (!write_all(file.fd, bytes)) return abandon("cannot write", errno);
    if (::fsync(file.fd) != 0) return abandon("cannot flush", errno);
    const int fd = file.fd;
    file.fd = -1;
    if (::close(fd) != 0) return abandon("cannot close", errno);
    if (::rename(temp.c_str(), path.c_str()) != 0) return abandon("cannot replace", errno);

    // The rename itself is durable only once the folder is flushed too; a failure here loses nothing.
    FileDescriptor dir{::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)};
    if (dir.fd >= 0) ::fsync(dir.fd);
    return {};
}

std::expected<std::string, std::string> read_file(const std::filesystem::path& path, std::size_t max_bytes) {
    FileDescriptor file{::open(path.c_str(), O_RDONLY | O_CLOEXEC)};
    if (file.fd < 0) return failure(path, "cannot open", errno);
    struct stat info {};
    if (::fstat(file.fd, &info) != 0) return failure(path, "cannot read", errno);
    if (S_ISDIR(info.st_mode)) return failure(path, "cannot read", EISDIR);
    const auto too_large = [&] {
        return std::unexpected(fmt::format("{}: larger than {} bytes", path.string(), max_bytes));
    };
    if (info.st_size > 0 && static_cast<std::uint64_t>(info.st_size) > max_bytes) return too_large();

    // The size is only a hint (files of /proc report 0, a file may grow meanwhile): read to the end.
    std::string content;
    content.reserve(static_cast<std::size_t>(info.st_size > 0 ? info.st_size : 0));
    char chunk[16 * 1024];
    for (;;) {
        const ssize_t n = ::read(file.fd, chunk, sizeof chunk);
        if (n < 0) {
            if (errno == EINTR) continue;
            return failure(path, "cannot read", errno);
        }
        if (n == 0) return content;
        if (content.size() + static_cast<std::size_t>(n) > max_bytes) return too_large();
        content.append(chunk, static_cast<std::size_t>(n));
    }
}

}  // namespace platform
