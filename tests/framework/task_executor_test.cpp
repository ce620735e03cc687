#include "framework/task_executor.h"

#include <gtest/gtest.h>

#include <stdexcept>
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

}  // namespace
