// The libcurl fetcher against a local HTTPS server started by the test with a certificate made
// for it: trusted and untrusted certificates, error status, size cap, timeout, and no way out
// to plain HTTP. Nothing leaves the machine.
#include <gtest/gtest.h>

#include <signal.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

#include "support/temp_folder.h"
#include "support/temp_user_folders.h"
#include "update/https_fetch.h"
#include "update/update_check.h"

namespace {

using namespace update;
namespace fs = std::filesystem;

class LocalServer : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        dir_.emplace("zt_https");
        const std::string make_cert =
            "openssl req -x509 -newkey rsa:2048 -nodes -days 2 -subj /CN=localhost"
            " -addext subjectAltName=IP:127.0.0.1,DNS:localhost -keyout '" +
            (dir_->path() / "key.pem").string() + "' -out '" + (dir_->path() / "cert.pem").string() +
            "' 2>/dev/null";
        ASSERT_EQ(std::system(make_cert.c_str()), 0) << "openssl could not make a test certificate";
        const std::string serve = "exec python3 '" ZT_HTTPS_TEST_SERVER "' '" +
                                  (dir_->path() / "cert.pem").string() + "' '" +
                                  (dir_->path() / "key.pem").string() + "'";
        server_ = ::popen(serve.c_str(), "r");
        ASSERT_NE(server_, nullptr);
        ASSERT_EQ(std::fscanf(server_, "%d %d", &port_, &pid_), 2) << "the test server did not start";
    }
    static void TearDownTestSuite() {
        if (pid_ > 0) ::kill(pid_, SIGTERM);
        if (server_) ::pclose(server_);
        dir_.reset();
    }

    static UpdateSettings settings() {
        UpdateSettings s = default_update_settings();
        s.server_host = "127.0.0.1:" + std::to_string(port_);
        s.ca_file = dir_->path() / "cert.pem";
        s.request_timeout = std::chrono::seconds(2);
        return s;
    }
    static std::string url(const char* path) { return "https://127.0.0.1:" + std::to_string(port_) + path; }

    static inline std::optional<test::TempFolder> dir_;
    static inline FILE* server_ = nullptr;
    static inline int port_ = 0, pid_ = 0;
    std::atomic<bool> cancel_{false};
};

TEST_F(LocalServer, FetchesFromATrustedServer) {
    const auto body = https_fetcher(settings())(url("/version.json"), cancel_);
    ASSERT_TRUE(body) << body.error();
    EXPECT_NE(body->find("\"zttarn\""), std::string::npos);
}

TEST_F(LocalServer, RefusesWhatTheCheckMustNotTake) {
    struct Case {
        const char* what;
        UpdateSettings settings;
        const char* path;
    };
    UpdateSettings untrusted = settings();
    untrusted.ca_file = fs::path(dir_->path() / "nothing-trusted.pem");
    UpdateSettings small = settings();
    small.max_response_bytes = 1000;
    const std::array cases{
        Case{"a certificate nobody trusts", untrusted, "/version.json"},
        Case{"an error status", settings(), "/missing"},
        Case{"a body above the cap", small, "/big"},
        Case{"a redirect to plain HTTP", settings(), "/to-http"},
        Case{"a server slower than the timeout", settings(), "/slow"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_FALSE(https_fetcher(c.settings)(url(c.path), cancel_));
    }
    EXPECT_FALSE(
        https_fetcher(settings())("http://127.0.0.1:" + std::to_string(port_) + "/version.json", cancel_));
}

TEST_F(LocalServer, TheBackgroundCheckStoresTheServersAnswer) {
    test::TempUserFolders folders("https_check");
    folders.unset("LOCALAPPDATA");
    const Product tarn{"zttarn", "1.2.0"};
    BackgroundCheck(tarn, default_check_context(settings())).join();
    EXPECT_EQ(pending_update(tarn), (PendingUpdate{"1.3.0", "Faster fit"}));
}

}  // namespace
