#pragma once

#include <cstdint>
#include <functional>
#include <utility>

namespace appdu {

// Lets a front end serve its pending events while a listing runs. The
// listing calls Pump after every file and every subfolder it measures, and
// the files of a folder come in one burst once it is read: hundreds of
// thousands of calls a second, most a few nanoseconds apart, where reading
// the clock would cost more than the rest of the pump. So while calls come
// fast the clock is read at every 16th call only; once such a batch has
// taken longer than a fast one (a slow disk, folders measured one by one) it
// is read at every call again. The front end's events are served at most
// every 8 ms, and at once on the first call.
class EventPump {
 public:
  // A pump that serves nothing (the console has no events).
  EventPump() = default;
  // `dispatch` serves every pending event of the front end and returns.
  explicit EventPump(std::function<void()> dispatch) : dispatch_(std::move(dispatch)) {}
  // Serves the events at every call, for callers that count the calls.
  static EventPump AtEveryCall(std::function<void()> dispatch);

  void Pump();

 private:
  std::function<void()> dispatch_;
  bool atEveryCall_ = false;
  bool served_ = false;
  unsigned callsToRead_ = 0;
  std::int64_t lastRead_ = 0;
  std::int64_t lastRound_ = 0;
};

}  // namespace appdu
