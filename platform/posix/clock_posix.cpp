#include <time.h>

#include <cstdlib>
#include <string>

#include "platform/clock.h"

namespace appdu::platform {

TimeValue SystemClock::Now() const { return static_cast<TimeValue>(time(nullptr)); }

namespace {

std::int64_t Microseconds(clockid_t clock) {
  struct timespec now;
  if (clock_gettime(clock, &now) != 0) return 0;
  return static_cast<std::int64_t>(now.tv_sec) * 1000000 + now.tv_nsec / 1000;
}

}  // namespace

std::int64_t ProcessCpuMicroseconds() { return Microseconds(CLOCK_PROCESS_CPUTIME_ID); }
std::int64_t SteadyMicroseconds() { return Microseconds(CLOCK_MONOTONIC); }

namespace {

// Writes `value` as `digits` decimal digits, zero-padded (a report writes one
// time per row, so this stays off printf).
void PutDigits(std::string& out, long value, int digits) {
  char buffer[20];
  for (int i = digits - 1; i >= 0; --i, value /= 10) buffer[i] = static_cast<char>('0' + value % 10);
  out.append(buffer, static_cast<std::size_t>(digits));
}

}  // namespace

std::string FormatLocalIso8601(TimeValue value) {
  const time_t seconds = static_cast<time_t>(value);
  struct tm local;
  if (localtime_r(&seconds, &local) == nullptr) return {};
  const long offsetMinutes = std::labs(local.tm_gmtoff / 60);
  std::string text;
  text.reserve(25);
  const long year = local.tm_year + 1900L;
  if (year < 0 || year > 9999) {
    text = std::to_string(year);  // far outside what a file system records
  } else {
    PutDigits(text, year, 4);
  }
  text += '-';
  PutDigits(text, local.tm_mon + 1, 2);
  text += '-';
  PutDigits(text, local.tm_mday, 2);
  text += 'T';
  PutDigits(text, local.tm_hour, 2);
  text += ':';
  PutDigits(text, local.tm_min, 2);
  text += ':';
  PutDigits(text, local.tm_sec, 2);
  text += local.tm_gmtoff < 0 ? '-' : '+';
  PutDigits(text, offsetMinutes / 60, 2);
  text += ':';
  PutDigits(text, offsetMinutes % 60, 2);
  return text;
}

}  // namespace appdu::platform
