#include "ui/qt/event_pump.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <memory>

#include "analysis/enumeration.h"

namespace appdu::qt {

namespace {

constexpr qint64 kPumpIntervalNs = 8'000'000;
// The listing calls the pump after every file and every subfolder, and the
// files of a folder come in one burst once it is read: hundreds of thousands
// of calls a second, most of them a few nanoseconds apart, where reading the
// clock would cost more than all the rest of the pump. So while calls come
// fast the clock is read at every 16th only; once a batch of calls has taken
// longer than this (a slow disk, folders walked one by one) it is read at
// every call again, so events are still served every interval or so.
constexpr unsigned kFastBatch = 16;
constexpr qint64 kFastBatchNs = 200'000;

struct PumpState {
  QElapsedTimer clock;
  qint64 lastRead = 0;
  qint64 lastRound = -kPumpIntervalNs;
  unsigned callsToRead = 0;
};

}  // namespace

void InstallEventPump() {
  auto state = std::make_shared<PumpState>();
  state->clock.start();
  SetPumpHook([state] {
    if (state->callsToRead > 0) {
      --state->callsToRead;
      return;
    }
    const qint64 now = state->clock.nsecsElapsed();
    state->callsToRead = now - state->lastRead < kFastBatchNs ? kFastBatch - 1 : 0;
    state->lastRead = now;
    if (now - state->lastRound < kPumpIntervalNs) return;
    QCoreApplication::processEvents();
    // Counted from the end, so a long nested listing is not followed by a
    // second round of events straight away.
    state->lastRead = state->lastRound = state->clock.nsecsElapsed();
  });
}

void RemoveEventPump() { SetPumpHook(nullptr); }

}  // namespace appdu::qt
