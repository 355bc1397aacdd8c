#include "analysis/thread_allowance.h"

#include <algorithm>

#include "platform/clock.h"

namespace appdu {
namespace {

// Long enough that a few folders were read in it, short against a listing
// people wait for.
constexpr std::int64_t kPeriodMicroseconds = 20000;
// The longest wait, in periods, before a change is tried again.
constexpr unsigned kLongestHoldOff = 400;
// The pace a growth of the threads must bring to be kept, and the pace a
// halving may keep and still be kept, against the pace before.
constexpr double kGrowthGain = 1.2;
constexpr double kHalvingLoss = 0.9;

}  // namespace

ThreadAllowance::ThreadAllowance(unsigned cores, unsigned most)
    : cores_(std::max(1u, std::min(cores, most))), most_(std::max(1u, most)), allowed_(cores_) {}

bool ThreadAllowance::Review(std::uint64_t done) {
  if (most_ <= cores_) return false;
  const std::int64_t now = platform::SteadyMicroseconds();
  if (periodStart_ == 0) {
    periodStart_ = now;
    cpuAtStart_ = platform::ProcessCpuMicroseconds();
    doneAtStart_ = done;
    return false;
  }
  if (now - periodStart_ < kPeriodMicroseconds) return false;
  const std::int64_t cpu = platform::ProcessCpuMicroseconds();
  const bool changed = Decide(cpu - cpuAtStart_, now - periodStart_, done - doneAtStart_);
  periodStart_ = now;
  cpuAtStart_ = cpu;
  doneAtStart_ = done;
  return changed;
}

void ThreadAllowance::Try(unsigned threads, double pace) {
  before_ = allowed_;
  paceBefore_ = pace;
  allowed_ = threads;
  sinceChange_ = 1;
}

bool ThreadAllowance::Decide(std::int64_t cpu, std::int64_t wall, std::uint64_t done) {
  if (wall <= 0) return false;
  // Cores' worth of processor time used in the period, and its pace.
  const double running = static_cast<double>(cpu) / static_cast<double>(wall);
  const double pace = static_cast<double>(done) * 1e6 / static_cast<double>(wall);
  const unsigned allowedBefore = allowed_;
  const auto takeBack = [this](HoldOff& holdOff) {
    allowed_ = before_;
    holdOff.periods = holdOff.next;
    holdOff.next = std::min(kLongestHoldOff, holdOff.next * 2);
  };

  if (sinceChange_ > 0) {
    // The first period after a change has threads starting or finishing
    // what they hold; the second tells whether it paid.
    if (++sinceChange_ <= 2) return false;
    sinceChange_ = 0;
    climbing_ = false;
    if (allowed_ > before_) {
      if (pace >= paceBefore_ * kGrowthGain) {
        climbing_ = true;
      } else {
        takeBack(growth_);
      }
    } else if (pace < paceBefore_ * kHalvingLoss) {
      takeBack(shrinking_);
    }
    waitedBefore_ = busyBefore_ = false;
    return allowed_ != allowedBefore;
  }
  if (growth_.periods > 0) --growth_.periods;
  if (shrinking_.periods > 0) --shrinking_.periods;

  // Waiting: less than three quarters of the cores' time used, two periods
  // running (one alone is as likely a moment of other programs' load); busy:
  // more than nine tenths.
  const bool waiting = running < 0.75 * cores_;
  const bool mostlyWaiting = running < 0.5 * cores_;
  const bool busy = running > 0.9 * cores_;
  // The first period has nothing before it: mostly waiting (a cold start),
  // it counts as two.
  if (!decided_) waitedBefore_ = mostlyWaiting;
  decided_ = true;
  if (allowed_ < most_ && growth_.periods == 0 && (climbing_ || (waiting && waitedBefore_))) {
    // Mostly waiting, four times as many are tried at once.
    const unsigned factor = !climbing_ && mostlyWaiting ? 4 : 2;
    Try(std::min(most_, allowed_ * factor), pace);
  } else if (allowed_ > cores_ && shrinking_.periods == 0 && busy && busyBefore_) {
    Try(std::max(cores_, allowed_ / 2), pace);
  }
  climbing_ = false;
  waitedBefore_ = waiting;
  busyBefore_ = busy;
  return allowed_ != allowedBefore;
}

}  // namespace appdu
