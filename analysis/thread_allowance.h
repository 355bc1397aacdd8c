#pragma once

// How many threads a measure lets work at once: one per core while the work
// keeps them running, more while they wait for the disk. A cold walk spends
// most of its time waiting for folders to be read, and more reads in flight
// let the disk serve them sooner; a warm one only loses by more threads than
// cores. The process's processor time against the wall time tells whether
// the threads wait; how fast the measure goes on tells whether more threads
// helped: a growth that does not pay (the disk is not the bottleneck, or a
// layer below serializes the reads, as Wine's server does) is taken back, and
// tried again only after a while, a longer one each time.

#include <cstdint>

namespace appdu {

class ThreadAllowance {
 public:
  // `cores` threads at first; never fewer, never more than `most`.
  ThreadAllowance(unsigned cores, unsigned most);

  unsigned Allowed() const { return allowed_; }

  // Called often by the thread that drives a measure, with the number of
  // files and folders the measure has finished so far. Once a period has
  // passed it decides (Decide); true when the number of threads changed.
  bool Review(std::uint64_t done);

  // One period's decision, from its processor time `cpu` and wall time
  // `wall` in microseconds and the files and folders `done` in it (for
  // tests). Mostly waiting two periods running, it doubles the threads; the
  // second period after that compares the pace with the pace before, and a
  // growth that did not bring a fifth more is taken back. Running at the
  // cores' limit with more threads than cores, it halves them.
  bool Decide(std::int64_t cpu, std::int64_t wall, std::uint64_t done);

 private:
  const unsigned cores_;
  const unsigned most_;
  unsigned allowed_;
  bool waitedBefore_ = false;  // the last period was one of waiting
  unsigned sinceGrowth_ = 0;   // periods since a growth being tried; 0: none
  unsigned before_ = 0;        // the threads allowed before it
  double paceBefore_ = 0;      // files and folders per second before it
  unsigned holdOff_ = 0;       // periods before growing may be tried again
  unsigned nextHoldOff_ = 8;   // the wait after the next growth taken back
  std::int64_t periodStart_ = 0;
  std::int64_t cpuAtStart_ = 0;
  std::uint64_t doneAtStart_ = 0;
};

}  // namespace appdu
