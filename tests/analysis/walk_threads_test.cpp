// The threads of a measure: how many work at once, and that a stop ends
// them all.
#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <set>
#include <thread>
#include <tuple>

#include "analysis/folder_measurer.h"
#include "analysis/thread_allowance.h"
#include "support/temp_tree.h"
#include "support/thread_count.h"

namespace appdu {
namespace {

using platform::NativePath;

TEST(ThreadAllowance, MoreThreadsWhileTheyPayOnePerCoreOtherwise) {
  // Two cores, at most sixteen threads; each step is one period of 20 ms:
  // the processor time used in cores' worth, the files and folders finished,
  // and the threads allowed after it.
  const struct {
    double running;
    std::uint64_t done;
    unsigned allowed;
  } steps[] = {
      {1.9, 1000, 2},                    // warm: the cores are busy, one thread per core
      {0.5, 1000, 2},                    // one period of waiting is as likely other programs' load
      {1.7, 1000, 2},                    // neither busy nor waiting: as it is
      {1.2, 100, 2},                     // waiting
      {1.2, 100, 4},                     // and waiting again: twice as many are tried
      {1.3, 130, 4},                     // the new threads start
      {1.4, 200, 4},                     // they paid: twice the pace
      {1.6, 200, 8},                     // so twice as many again, waiting or not
      {1.6, 210, 8},   {1.6, 300, 8},    // paid
      {1.6, 300, 16},  {1.6, 300, 16},   // tried
      {1.6, 310, 8},                     // a thirtieth more does not pay: taken back
      {0.4, 300, 8},   {0.4, 300, 8},    // and not tried again for a while
      {1.95, 2000, 8}, {1.95, 2000, 4},  // the cores are busy: half as many are tried
      {1.95, 2000, 4}, {1.95, 1900, 4},  // and kept, the pace barely lower
      {1.95, 2000, 4}, {1.95, 2000, 2},  // tried again
      {1.95, 1990, 2}, {1.95, 1000, 4},  // the pace halved: taken back (a cold walk on busy cores)
      {1.95, 2000, 4}, {1.95, 2000, 4},  // and not tried again for a while
  };
  ThreadAllowance allowance(2, 16);
  EXPECT_EQ(allowance.Allowed(), 2u);
  int period = 0;
  for (const auto& step : steps) {
    allowance.Decide(static_cast<std::int64_t>(step.running * 20000), 20000, step.done);
    EXPECT_EQ(allowance.Allowed(), step.allowed) << "period " << period;
    ++period;
  }

  // A cold start: the first period mostly waits, and four times as many
  // threads are tried at once.
  ThreadAllowance cold(2, 16);
  for (const auto& [running, done, allowed] : {std::tuple{0.6, 50, 8u},
                                               {1.8, 400, 8u},
                                               {1.9, 500, 8u},
                                               {1.9, 500, 16u},
                                               {1.9, 520, 16u},
                                               {1.9, 510, 8u}}) {
    cold.Decide(static_cast<std::int64_t>(running * 20000), 20000, static_cast<std::uint64_t>(done));
    EXPECT_EQ(cold.Allowed(), allowed) << "cold, " << done << " done";
  }

  // Where more threads never pay (reads serialized below the walk), growth
  // is tried less and less often.
  ThreadAllowance serialized(2, 16);
  int tries = 0;
  for (int i = 0; i < 400; ++i) {
    const unsigned before = serialized.Allowed();
    serialized.Decide(10000, 20000, 100);
    if (serialized.Allowed() > before) ++tries;
  }
  EXPECT_GE(tries, 2);
  EXPECT_LE(tries, 6);

  ThreadAllowance one(4, 1);
  one.Decide(0, 20000, 0);
  one.Decide(0, 20000, 0);
  EXPECT_EQ(one.Allowed(), 1u);
}

class MeasureThreads : public ::testing::Test {
 protected:
  void SetUp() override {
    for (int i = 0; i < 300; ++i) {
      dir.MakeFile(
          "t/a" + std::to_string(i % 5) + "/b" + std::to_string(i % 17) + "/c" + std::to_string(i) + "/f",
          static_cast<std::uint64_t>(i));
    }
    expected = testing::TotalWithoutFollowingLinks(dir / "t");
  }
  testing::TempDir dir;
  std::int64_t expected = 0;
};

// The threads of the process when no measure runs, once whatever a first
// thread start brings along (a sanitizer's own thread) is there.
int ThreadsAtRest() {
  { FolderMeasurer first(2); }
  return testing::ThreadCount();
}

// The threads of the process once those that were joined have left it: a
// joined thread can still be counted for a moment while the system
// finishes it.
int ThreadsOnceSettled(int expected) {
  int count = testing::ThreadCount();
  for (int i = 0; i < 200 && count > expected; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
    count = testing::ThreadCount();
  }
  return count;
}

TEST_F(MeasureThreads, NoMoreThreadsWorkThanAllowedAndAStopEndsThemAll) {
  const int before = ThreadsAtRest();
  for (const unsigned threads : {1u, 2u, 4u, 16u}) {
    // Every thread that works asks whether the measure is still wanted.
    std::mutex mutex;
    std::set<std::thread::id> working;
    int most = 0;
    const auto stillWanted = [&] {
      std::lock_guard lock(mutex);
      working.insert(std::this_thread::get_id());
      return true;
    };
    {
      FolderMeasurer measurer(threads, stillWanted, {}, threads);
      const auto sample = [&] {
        most = std::max(most, testing::ThreadCount());
        return true;
      };
      const std::optional<Measurement> measured = measurer.MeasurePath(NativePath(dir / "t"), sample);
      ASSERT_TRUE(measured);
      EXPECT_EQ(measured->size, expected) << threads;
    }
    EXPECT_LE(working.size(), threads);
    EXPECT_LE(most, before + static_cast<int>(threads) - 1) << threads;
    EXPECT_EQ(ThreadsOnceSettled(before), before) << threads;
  }

  // At most one per core while nothing waits, however many may.
  std::mutex mutex;
  std::set<std::thread::id> working;
  const auto stillWanted = [&] {
    std::lock_guard lock(mutex);
    working.insert(std::this_thread::get_id());
    return true;
  };
  FolderMeasurer measurer(16, stillWanted, {}, 1);
  ASSERT_TRUE(measurer.MeasurePath(NativePath(dir / "t"), nullptr));
  EXPECT_LE(working.size(), 16u);
}

TEST_F(MeasureThreads, AStopEndsTheMeasureOnEveryThread) {
  const int before = ThreadsAtRest();
  for (const unsigned threads : {1u, 2u, 4u, 16u}) {
    std::atomic<int> asked = 0;
    const auto stillWanted = [&] { return ++asked < 40; };
    {
      FolderMeasurer measurer(threads, stillWanted, {}, threads);
      EXPECT_FALSE(measurer.MeasurePath(NativePath(dir / "t"), nullptr)) << threads;
      const int askedAtStop = asked;
      // Once it returned, no thread walks on: nothing asks any more.
      std::this_thread::sleep_for(std::chrono::milliseconds(30));
      EXPECT_EQ(asked, askedAtStop) << threads;
    }
    EXPECT_EQ(ThreadsOnceSettled(before), before) << threads;
  }
}

}  // namespace
}  // namespace appdu
