/*
 * Checks the platform clock on Windows. Each text from FormatLocalIso8601 is parsed back to
 * seconds through a separate civil-date calculation, and it must name the same instant, also past
 * 2038 and before 1970. Values the calendar cannot hold must give empty text. SystemClock's Now
 * must fall between two reads of the runtime's _time64.
 */
#include "platform/clock.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <ctime>

namespace appdu::platform {
namespace {

// Days from 1970-01-01 to a civil date (proleptic Gregorian).
std::int64_t DaysFromCivil(std::int64_t year, unsigned month, unsigned day) {
  // Counts years from March, so the leap day falls at the end of its year; 1970-01-01 is handled
  // as the eleventh month of 1969.
  year -= month <= 2;
  // Floors to 400-year eras for negative years too; each era holds 146097 days.
  const std::int64_t era = (year >= 0 ? year : year - 399) / 400;
  const unsigned yearOfEra = static_cast<unsigned>(year - era * 400);
  // Maps March to February onto 0 to 11, then to a day of the year; January (index 10) gives
  // (153*10+2)/5 = 306, plus day - 1.
  const unsigned dayOfYear = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
  const unsigned dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
  // 719468 is the day count from 0000-03-01 to 1970-01-01; for 1970-01-01, era 4 and yearOfEra 369
  // give 584388 + 135080 = 719468, so the result is 0.
  return era * 146097 + static_cast<std::int64_t>(dayOfEra) - 719468;
}

// The instant a local ISO 8601 text with its offset names.
std::optional<TimeValue> InstantOf(const std::string& text) {
  int year, month, day, hour, minute, second, offsetHours, offsetMinutes;
  char sign;
  // Needs all nine fields, a real sign and exactly 25 characters, as in
  // "1970-01-01T08:00:00+08:00", so extra or short text is refused.
  if (std::sscanf(text.c_str(), "%4d-%2d-%2dT%2d:%2d:%2d%c%2d:%2d", &year, &month, &day, &hour, &minute,
                  &second, &sign, &offsetHours, &offsetMinutes) != 9 ||
      (sign != '+' && sign != '-') || text.size() != 25) {
    return std::nullopt;
  }
  // Local time minus the offset is UTC: 08:00:00 at +08:00 gives 0.
  const std::int64_t offset = (sign == '-' ? -1 : 1) * (offsetHours * 3600 + offsetMinutes * 60);
  return DaysFromCivil(year, static_cast<unsigned>(month), static_cast<unsigned>(day)) * 86400 + hour * 3600 +
         minute * 60 + second - offset;
}

TEST(Clock, LocalTimesNameTheSameInstantAlsoPast2038) {
  // Includes 2^31 + 5, just past the signed 32-bit limit, and 253402300799, the last second of
  // 9999.
  const TimeValue values[] = {
      0, 1'000'000'000, (TimeValue{1} << 31) + 5, 4'102'444'800, 253'402'300'799, -100'000'000};
  for (const TimeValue value : values) {
    SCOPED_TRACE(value);
    const std::string text = FormatLocalIso8601(value);
    EXPECT_EQ(InstantOf(text), value) << text;
  }
}

TEST(Clock, TimesTheCalendarCannotHoldGiveNoText) {
  EXPECT_EQ(FormatLocalIso8601(-20'000'000'000), "");  // before 1601
  EXPECT_EQ(FormatLocalIso8601(TimeValue{1} << 62), "");
}

TEST(Clock, NowIsTheRuntimesClock) {
  // Now is bracketed by two reads of _time64, so it must count the same seconds.
  const TimeValue before = static_cast<TimeValue>(_time64(nullptr));
  const TimeValue now = SystemClock().Now();
  const TimeValue after = static_cast<TimeValue>(_time64(nullptr));
  EXPECT_LE(before, now);
  EXPECT_LE(now, after);
}

}  // namespace
}  // namespace appdu::platform
