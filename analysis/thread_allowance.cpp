#include "analysis/thread_allowance.h"

#include <algorithm>

#include "platform/clock.h"

namespace appdu {
namespace {

// Long enough that a few folders were read in it, short against a listing
// people wait for.
constexpr std::int64_t kPeriodMicroseconds = 20000;
// The longest wait, in periods, before a growth is tried again.
constexpr unsigned kLongestHoldOff = 400;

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

bool ThreadAllowance::Decide(std::int64_t cpu, std::int64_t wall, std::uint64_t done) {
  if (wall <= 0) return false;
  // Cores' worth of processor time used in the period, and its pace.
  const double running = static_cast<double>(cpu) / static_cast<double>(wall);
  const double pace = static_cast<double>(done) * 1e6 / static_cast<double>(wall);
  const unsigned allowedBefore = allowed_;

  if (sinceGrowth_ > 0) {
    // The first period after a growth has the new threads starting; the
    // second tells whether they paid.
    if (++sinceGrowth_ <= 2) return false;
    sinceGrowth_ = 0;
    if (pace < paceBefore_ * 1.2) {
      allowed_ = before_;
      holdOff_ = nextHoldOff_;
      nextHoldOff_ = std::min(kLongestHoldOff, nextHoldOff_ * 2);
    }
    waitedBefore_ = false;
    return allowed_ != allowedBefore;
  }
  if (holdOff_ > 0) --holdOff_;

  // Waiting: less than three quarters of the cores' time used, two periods
  // running (one alone is as likely a moment of other programs' load).
  const bool waiting = running < 0.75 * cores_;
  if (waiting && waitedBefore_ && holdOff_ == 0 && allowed_ < most_) {
    before_ = allowed_;
    paceBefore_ = pace;
    allowed_ = std::min(most_, allowed_ * 2);
    sinceGrowth_ = 1;
  } else if (running > 0.9 * cores_ && allowed_ > cores_) {
    allowed_ = std::max(cores_, allowed_ / 2);
  }
  waitedBefore_ = waiting;
  return allowed_ != allowedBefore;
}

}  // namespace appdu
