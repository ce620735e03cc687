#include "framework/task_executor.h"

#include <gtest/gtest.h>
#include <pthread.h>

#include <stdexcept>
#include <string>
#include <vector>

namespace {

TEST(TaskExecutor, RunsTasksInOrderAndSurvivesAFailingOne) {
    std::vector<int> ran;
    {
        fw::TaskExecutor tasks{"test-tasks"};
        tasks.post([&] { ran.push_back(1); });
        tasks.post([] { throw std::runtime_error("task failed"); });
        tasks.post([&] { ran.push_back(2); });
        tasks.wait_idle();
        EXPECT_EQ(ran, (std::vector<int>{1, 2}));
        tasks.post([&] { ran.push_back(3); });
    }  // the destructor runs what is left before joining
    EXPECT_EQ(ran, (std::vector<int>{1, 2, 3}));
}

// The OS shows 15 bytes of a thread name; a cut inside a character would show garbage.
TEST(TaskExecutor, ThreadNameIsCutAtACharacterBoundary) {
    std::string shown;
    {
        fw::TaskExecutor tasks{"fourteen-bytes\xC3\xA9"};
        tasks.post([&] {
            char name[16] = {};
            pthread_getname_np(pthread_self(), name, sizeof name);
            shown = name;
        });
        tasks.wait_idle();
    }
    EXPECT_EQ(shown, "fourteen-bytes");
}

}  // namespace
