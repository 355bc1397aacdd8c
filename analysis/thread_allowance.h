#pragma once

// How many threads a measure lets work at once: one per core while that is
// all the work needs, more while more reads in flight make it go faster. A
// cold walk spends its time waiting for folders to be read, and more reads
// in flight let the disk serve them sooner (the reading itself keeps the
// cores busy too: a cold walk can use every core and still go faster with
// more threads); a warm one only loses by more threads than cores. So the
// number is found by trying: threads wait (the process uses less processor
// time than the cores give), twice as many are tried (four times as many
// when they mostly wait), and kept while each growth brings a fifth more
// pace (files and folders finished per second); with more threads than
// cores on busy cores, half as many are tried, and kept unless the pace
// drops by a tenth. A change that does not pay is taken
// back, and tried again only after a while, a longer one each time (where
// more threads never pay, as under Wine, whose server serializes the reads).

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
  // tests). A change is tried after two periods of waiting (growth) or of
  // busy cores with more threads than cores (halving), or at once after a
  // growth that paid, or after the first period when it mostly waited (a
  // cold start); the second period after it compares the pace with the pace
  // before and keeps or takes back the change.
  bool Decide(std::int64_t cpu, std::int64_t wall, std::uint64_t done);

 private:
  // How long to wait before trying a change of one direction again.
  struct HoldOff {
    unsigned periods = 0;  // left before it may be tried
    unsigned next = 8;     // the wait after the next one taken back
  };

  // Starts trying `threads` instead of what is allowed now.
  void Try(unsigned threads, double pace);

  const unsigned cores_;
  const unsigned most_;
  unsigned allowed_;
  bool decided_ = false;       // a period has been judged
  bool waitedBefore_ = false;  // the last period was one of waiting
  bool busyBefore_ = false;    // the last period kept every core busy
  bool climbing_ = false;      // the last change was a doubling that paid
  unsigned sinceChange_ = 0;   // periods since a change being tried; 0: none
  unsigned before_ = 0;        // the threads allowed before it
  double paceBefore_ = 0;      // files and folders per second before it
  HoldOff growth_;
  HoldOff shrinking_;
  std::int64_t periodStart_ = 0;
  std::int64_t cpuAtStart_ = 0;
  std::uint64_t doneAtStart_ = 0;
};

}  // namespace appdu
