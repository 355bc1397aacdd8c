#include "analysis/event_pump.h"

#include <utility>

#include "platform/clock.h"

namespace appdu {

namespace {
constexpr std::int64_t kPumpIntervalUs = 8'000;
constexpr unsigned kFastBatch = 16;
constexpr std::int64_t kFastBatchUs = 200;
}  // namespace

EventPump EventPump::AtEveryCall(std::function<void()> dispatch) {
  EventPump pump(std::move(dispatch));
  pump.atEveryCall_ = true;
  return pump;
}

void EventPump::Pump() {
  if (!dispatch_) return;
  if (atEveryCall_) {
    dispatch_();
    return;
  }
  if (callsToRead_ > 0) {
    --callsToRead_;
    return;
  }
  const std::int64_t now = platform::SteadyMicroseconds();
  callsToRead_ = now - lastRead_ < kFastBatchUs ? kFastBatch - 1 : 0;
  lastRead_ = now;
  if (served_ && now - lastRound_ < kPumpIntervalUs) return;
  served_ = true;
  dispatch_();
  // Counted from the end, so a long nested listing is not followed by a
  // second round of events straight away.
  lastRead_ = lastRound_ = platform::SteadyMicroseconds();
}

}  // namespace appdu
