/*
 * Checks that runInParallel() runs each index from 0 to count - 1 once and returns after the last
 * piece has ended, also when a piece throws.
 */
#include "platform/ParallelWork.h"

#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>
#include <vector>

namespace {

TEST(ParallelWork, everyPieceRunsOnceAndAllHaveEndedOnReturn)
{
    for (const qsizetype count : {0, 1, 2, 7, 1000}) {
        // Atomic counters, because pieces may run on different threads. With count 0 the vector is
        // empty and no piece may run.
        std::vector<std::atomic<int>> runs(static_cast<size_t>(count));
        runInParallel(count, [&](qsizetype i) { runs[size_t(i)].fetch_add(1); });
        for (qsizetype i = 0; i < count; ++i)
            ASSERT_EQ(runs[size_t(i)].load(), 1) << count << " pieces, piece " << i;
    }
}

TEST(ParallelWork, aFailingPieceIsReportedAfterTheOthersEnded)
{
    std::atomic<int> ended{0};
    EXPECT_THROW(runInParallel(200,
                               [&](qsizetype i) {
                                   if (i == 3)
                                       throw std::runtime_error("piece 3");
                                   ended.fetch_add(1);
                               }),
                 std::runtime_error);
    // 200 pieces less the one that throws: the exception reaches the caller only after the other
    // 199 have ended.
    EXPECT_EQ(ended.load(), 199);
    // The pool still works afterwards.
    std::atomic<int> again{0};
    runInParallel(50, [&](qsizetype) { again.fetch_add(1); });
    EXPECT_EQ(again.load(), 50);
}

} // namespace
