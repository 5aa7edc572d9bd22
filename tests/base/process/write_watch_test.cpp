#include "base/process/write_watch.hpp"

#include <gtest/gtest.h>
#include <poll.h>

#include <cstdio>
#include <utility>

namespace qw::base {
namespace {

bool Readable(const WriteWatch& watch) {
    pollfd ready{watch.Fd(), POLLIN, 0};
    return poll(&ready, 1, 0) == 1;
}

void Write(std::FILE* file) {
    std::fputs("x", file);
    std::fflush(file);
}

// The watches share one instance: each must be woken by its own file's writes, and one
// that is gone must wake nobody, for every watch of the run.
TEST(WriteWatch, WatchesOneAfterAnotherWakeForTheirOwnFileOnly) {
    std::FILE* first = std::tmpfile();
    std::FILE* second = std::tmpfile();
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    const WriteWatches run;
    ASSERT_TRUE(run.Valid());
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        WriteWatch watch(run, fileno(first));
        ASSERT_TRUE(watch.Valid());
        EXPECT_FALSE(Readable(watch)) << "woken before any write";
        Write(second);
        EXPECT_FALSE(Readable(watch)) << "woken by another file";
        Write(first);
        EXPECT_TRUE(Readable(watch));
        watch.Drain();
        EXPECT_FALSE(Readable(watch));
        const int shared = watch.Fd();
        EXPECT_EQ(shared, run.Fd());
        watch.Reset();
        EXPECT_FALSE(watch.Valid());
        Write(first);
        pollfd ready{shared, POLLIN, 0};
        EXPECT_EQ(poll(&ready, 1, 0), 0) << "a removed watch still wakes";
        std::swap(first, second);
    }
    std::fclose(first);
    std::fclose(second);
}

}  // namespace
}  // namespace qw::base
