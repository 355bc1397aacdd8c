#pragma once

// How many threads a measure lets work at once: one per core while the work
// keeps them running, more while they wait for the disk. A cold walk spends
// most of its time waiting for folders to be read, and more reads in flight
// let the disk serve them sooner; a warm one only loses by more threads than
// cores. The process's processor time against the wall time tells which it
// is, without asking the disk.

#include <cstdint>

namespace appdu {

class ThreadAllowance {
 public:
  // `cores` threads at first; never fewer, never more than `most`.
  ThreadAllowance(unsigned cores, unsigned most);

  unsigned Allowed() const { return allowed_; }

  // Called often by the thread that drives a measure. Once a period has
  // passed it compares the processor time used with the time the cores
  // had: mostly waiting two periods running, it doubles the threads; running
  // at the cores' limit with more threads than cores, it halves them. True
  // when the number changed.
  bool Review();

  // The same decision from the figures of one period, for tests: `cpu` and
  // `wall` in microseconds.
  bool Decide(std::int64_t cpu, std::int64_t wall);

 private:
  const unsigned cores_;
  const unsigned most_;
  unsigned allowed_;
  bool waitedBefore_ = false;  // the last period was one of waiting
  std::int64_t periodStart_ = 0;
  std::int64_t cpuAtStart_ = 0;
};

}  // namespace appdu
