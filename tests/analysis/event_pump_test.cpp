#include "analysis/event_pump.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

namespace appdu {
namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

// The pump serves the front end's events every few milliseconds whether the
// listing calls it in fast bursts (a folder's files) or slowly (folders on a
// slow disk, one call each), and no more often than that.
TEST(EventPump, ServesEventsEveryFewMillisecondsAtAnyCallRate) {
  struct Case {
    const char* name;
    bool burstFirst;     // 100,000 calls at once before the measured part
    milliseconds pause;  // between two calls of the measured part (0: bursts)
  };
  for (const Case& c : {Case{"bursts", false, milliseconds(0)}, Case{"slow calls", false, milliseconds(3)},
                        Case{"a burst, then slow calls", true, milliseconds(3)}}) {
    SCOPED_TRACE(c.name);
    int rounds = 0;
    EventPump pump([&rounds] { ++rounds; });
    pump.Pump();
    EXPECT_EQ(rounds, 1);  // the first call serves the events at once
    if (c.burstFirst) {
      for (int i = 0; i < 100'000; ++i) pump.Pump();
    }
    rounds = 0;
    const Clock::time_point start = Clock::now();
    while (Clock::now() - start < milliseconds(240)) {
      if (c.pause.count() > 0) {
        std::this_thread::sleep_for(c.pause);
        pump.Pump();
      } else {
        for (int i = 0; i < 10'000; ++i) pump.Pump();
      }
    }
    const double elapsedMs = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
    // A round every 8 ms after the last one ended; a loaded machine may
    // stretch rounds and pauses, so half the ideal count is enough.
    EXPECT_GE(rounds, static_cast<int>(elapsedMs / 9 / 2)) << elapsedMs << " ms";
    EXPECT_LE(rounds, static_cast<int>(elapsedMs / 8) + 1) << elapsedMs << " ms";
  }
}

TEST(EventPump, ServesEveryCallWhenAskedAndNothingWithoutADispatch) {
  int rounds = 0;
  EventPump everyCall = EventPump::AtEveryCall([&rounds] { ++rounds; });
  for (int i = 0; i < 1000; ++i) everyCall.Pump();
  EXPECT_EQ(rounds, 1000);
  EventPump none;
  none.Pump();  // nothing to serve: returns
}

}  // namespace
}  // namespace appdu
