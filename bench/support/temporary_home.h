#pragma once
// HOME at a new temporary folder until the end of the scope, for benchmarks that read or write
// the user's files; the folder is removed and HOME restored afterwards. [main-thread]

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <system_error>

namespace bench {

class TemporaryHome {
  public:
    TemporaryHome() {
        if (const char* home = std::getenv("HOME")) old_ = home;
        char name[] = "/tmp/zt_bench_home.XXXXXX";
        if (::mkdtemp(name) != nullptr) folder_ = name;
        ::setenv("HOME", folder_.c_str(), 1);
    }
    ~TemporaryHome() {
        if (old_)
            ::setenv("HOME", old_->c_str(), 1);
        else
            ::unsetenv("HOME");
        std::error_code ec;
        if (!folder_.empty()) std::filesystem::remove_all(folder_, ec);
    }
    TemporaryHome(const TemporaryHome&) = delete;
    TemporaryHome& operator=(const TemporaryHome&) = delete;

  private:
    std::optional<std::string> old_;
    std::filesystem::path folder_;
};

}  // namespace bench
