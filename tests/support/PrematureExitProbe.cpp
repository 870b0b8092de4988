#include <gtest/gtest.h>

#include <cstdlib>

// Proves the shared test main: this binary ends the process with exit code 0
// in the middle of its tests, and ctest must count that as a failure.
TEST(PrematureExit, EndsTheProcessBeforeTheLastTest)
{
    std::_Exit(0);
}

TEST(PrematureExit, NeverRuns)
{
}
