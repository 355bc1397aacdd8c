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

// Writes `value` as `digits` decimal digits, zero-padded, at `at` (a report
// writes two times per row, so this stays off printf and off appends).
void PutDigits(char* at, long value, int digits) {
  for (int i = digits - 1; i >= 0; --i, value /= 10) at[i] = static_cast<char>('0' + value % 10);
}

// The civil date of a day counted from 1970-01-01 (proleptic Gregorian).
struct CivilDate {
  long year;
  int month, day;
};
CivilDate CivilFromDays(long days) {
  days += 719468;
  const long era = (days >= 0 ? days : days - 146096) / 146097;
  const long dayOfEra = days - era * 146097;
  const long yearOfEra = (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
  const long dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
  const long monthFromMarch = (5 * dayOfYear + 2) / 153;
  const int day = static_cast<int>(dayOfYear - (153 * monthFromMarch + 2) / 5 + 1);
  const int month = static_cast<int>(monthFromMarch < 10 ? monthFromMarch + 3 : monthFromMarch - 9);
  return {yearOfEra + era * 400 + (month <= 2 ? 1 : 0), month, day};
}

// What localtime_r gives, from the offset alone: exact wherever the zone
// keeps that offset and counts no leap seconds.
struct tm LocalFromOffset(time_t seconds, long offset) {
  const long long local = static_cast<long long>(seconds) + offset;
  long long days = local / 86400;
  long long ofDay = local % 86400;
  if (ofDay < 0) {
    ofDay += 86400;
    --days;
  }
  const CivilDate date = CivilFromDays(static_cast<long>(days));
  struct tm result {};
  result.tm_year = static_cast<int>(date.year - 1900);
  result.tm_mon = date.month - 1;
  result.tm_mday = date.day;
  result.tm_hour = static_cast<int>(ofDay / 3600);
  result.tm_min = static_cast<int>(ofDay % 3600 / 60);
  result.tm_sec = static_cast<int>(ofDay % 60);
  result.tm_gmtoff = offset;
  return result;
}

bool SameFields(const struct tm& a, const struct tm& b) {
  return a.tm_year == b.tm_year && a.tm_mon == b.tm_mon && a.tm_mday == b.tm_mday && a.tm_hour == b.tm_hour &&
         a.tm_min == b.tm_min && a.tm_sec == b.tm_sec && a.tm_gmtoff == b.tm_gmtoff;
}

// The zone's offset through one hour of UTC, kept per thread. localtime_r
// takes the zone's lock and searches its rules on every call, and a report
// formats two times a row, often of the same hour. The first time of an
// hour goes through localtime_r and notes the hour; a second one checks,
// once, that both ends of the hour have that offset and that arithmetic
// gives what localtime_r gives there (a zone that counts leap seconds does
// not), and from then on the hour's times are worked out from the offset.
// A zone changes its offset at most once within an hour, so the two ends
// agreeing means the whole hour has it.
struct HourOffset {
  time_t hour = 0;
  long offset = 0;
  enum { kNone, kSeen, kChecked, kRefused } state = kNone;
};
thread_local HourOffset lastHour;

bool LocalTime(time_t seconds, struct tm& local) {
  const time_t hour = seconds - ((seconds % 3600) + 3600) % 3600;
  HourOffset& known = lastHour;
  if (known.state != HourOffset::kNone && known.hour == hour) {
    if (known.state == HourOffset::kSeen) {
      struct tm start, end;
      const bool agree =
          localtime_r(&hour, &start) != nullptr && SameFields(start, LocalFromOffset(hour, known.offset));
      const time_t last = hour + 3599;
      known.state =
          agree && localtime_r(&last, &end) != nullptr && SameFields(end, LocalFromOffset(last, known.offset))
              ? HourOffset::kChecked
              : HourOffset::kRefused;
    }
    if (known.state == HourOffset::kChecked) {
      local = LocalFromOffset(seconds, known.offset);
      return true;
    }
    return localtime_r(&seconds, &local) != nullptr;
  }
  if (localtime_r(&seconds, &local) == nullptr) return false;
  known = {hour, local.tm_gmtoff, HourOffset::kSeen};
  return true;
}

}  // namespace

std::string FormatLocalIso8601(TimeValue value) {
  const time_t seconds = static_cast<time_t>(value);
  struct tm local;
  if (!LocalTime(seconds, local)) return {};
  const long offsetMinutes = std::labs(local.tm_gmtoff / 60);
  char text[] = "0000-00-00T00:00:00+00:00";
  const long year = local.tm_year + 1900L;
  PutDigits(text + 5, local.tm_mon + 1, 2);
  PutDigits(text + 8, local.tm_mday, 2);
  PutDigits(text + 11, local.tm_hour, 2);
  PutDigits(text + 14, local.tm_min, 2);
  PutDigits(text + 17, local.tm_sec, 2);
  text[19] = local.tm_gmtoff < 0 ? '-' : '+';
  PutDigits(text + 20, offsetMinutes / 60, 2);
  PutDigits(text + 23, offsetMinutes % 60, 2);
  if (year < 0 || year > 9999) {
    // Far outside what a file system records.
    return std::to_string(year) + std::string(text + 4, sizeof text - 5);
  }
  PutDigits(text, year, 4);
  return std::string(text, sizeof text - 1);
}

}  // namespace appdu::platform
