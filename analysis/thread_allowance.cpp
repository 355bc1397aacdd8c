#include "analysis/thread_allowance.h"

#include <algorithm>

#include "platform/clock.h"

namespace appdu {
namespace {

// Long enough that a few folders were read in it, short against a listing
// people wait for.
constexpr std::int64_t kPeriodMicroseconds = 20000;

}  // namespace

ThreadAllowance::ThreadAllowance(unsigned cores, unsigned most)
    : cores_(std::max(1u, std::min(cores, most))), most_(std::max(1u, most)), allowed_(cores_) {}

bool ThreadAllowance::Review() {
  if (most_ <= cores_) return false;
  const std::int64_t now = platform::SteadyMicroseconds();
  if (periodStart_ == 0) {
    periodStart_ = now;
    cpuAtStart_ = platform::ProcessCpuMicroseconds();
    return false;
  }
  if (now - periodStart_ < kPeriodMicroseconds) return false;
  const std::int64_t cpu = platform::ProcessCpuMicroseconds();
  const bool changed = Decide(cpu - cpuAtStart_, now - periodStart_);
  periodStart_ = now;
  cpuAtStart_ = cpu;
  return changed;
}

bool ThreadAllowance::Decide(std::int64_t cpu, std::int64_t wall) {
  if (wall <= 0) return false;
  // Cores' worth of processor time used in the period.
  const double running = static_cast<double>(cpu) / static_cast<double>(wall);
  const unsigned before = allowed_;
  // Waiting: less than three quarters of the cores' time used, two periods
  // running (one alone is as likely a moment of other programs' load). A
  // cold walk leaves its threads waiting for the disk a good part of the
  // time; a warm one keeps nearly all the cores busy.
  const bool waiting = running < 0.75 * cores_;
  if (waiting && waitedBefore_) {
    allowed_ = std::min(most_, allowed_ * 2);
  } else if (running > 0.9 * cores_ && allowed_ > cores_) {
    allowed_ = std::max(cores_, allowed_ / 2);
  }
  waitedBefore_ = waiting;
  return allowed_ != before;
}

}  // namespace appdu
