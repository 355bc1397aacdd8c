/*
 * Reads the system clock, the process's CPU time and the performance counter, and formats a time
 * as local ISO 8601 text with its UTC offset. Every FILETIME goes through the shared win32
 * helpers, so values here are seconds since 1970 or microseconds. A time outside the range the
 * conversion accepts, or one the OS cannot convert, formats as empty text.
 */
#include <windows.h>

#include <cstdio>
#include <cstdlib>

#include "platform/clock.h"
#include "platform/win32/file_time_win32.h"

namespace appdu::platform {
namespace {

std::uint64_t Ticks(const FILETIME& time) {
  return win32::JoinHalves(time.dwHighDateTime, time.dwLowDateTime);
}

FILETIME AsFileTime(std::uint64_t ticks) {
  FILETIME time;
  time.dwLowDateTime = static_cast<DWORD>(ticks & 0xFFFFFFFFu);
  time.dwHighDateTime = static_cast<DWORD>(ticks >> 32);
  return time;
}

// FILETIME counts from 1601; FileTimeToSystemTime takes ticks below 2^63.
constexpr TimeValue kEarliest = -win32::kFileTimeUnixEpochSeconds;
constexpr TimeValue kLatest = 910'692'730'000;

}  // namespace

TimeValue SystemClock::Now() const {
  FILETIME now;
  GetSystemTimeAsFileTime(&now);
  return win32::SecondsFromFileTime(Ticks(now));
}

std::int64_t ProcessCpuMicroseconds() {
  FILETIME created, exited, kernel, user;
  if (!GetProcessTimes(GetCurrentProcess(), &created, &exited, &kernel, &user)) return 0;
  // Kernel plus user time in 100-nanosecond ticks, divided by 10 for microseconds; 0 when the
  // process times cannot be read.
  return static_cast<std::int64_t>((Ticks(kernel) + Ticks(user)) / 10);
}

std::int64_t SteadyMicroseconds() {
  static const LONGLONG frequency = [] {
    LARGE_INTEGER value;
    QueryPerformanceFrequency(&value);
    return value.QuadPart;
  }();
  LARGE_INTEGER now;
  QueryPerformanceCounter(&now);
  // Whole seconds and the remainder are scaled apart, because the count times 1000000 could
  // overflow. With frequency 10000000 and count 25000001: 2 * 1000000 + 5000001 * 1000000 /
  // 10000000 = 2500000.
  return static_cast<std::int64_t>(now.QuadPart / frequency * 1000000 +
                                   now.QuadPart % frequency * 1000000 / frequency);
}

std::string FormatLocalIso8601(TimeValue value) {
  if (value < kEarliest || value > kLatest) return {};
  const FILETIME utcTime = AsFileTime(win32::FileTimeFromSeconds(value));
  SYSTEMTIME utc;
  SYSTEMTIME local;
  FILETIME localTime;
  // The time zone's rules for that date, daylight saving time included.
  if (!FileTimeToSystemTime(&utcTime, &utc) || !SystemTimeToTzSpecificLocalTime(nullptr, &utc, &local) ||
      !SystemTimeToFileTime(&local, &localTime)) {
    return {};
  }
  // The local wall time read back as if it were UTC, minus the real UTC time, gives the offset.
  // For example, 28800 seconds ahead is 480 minutes, "+08:00"; -330 minutes prints "-05:30".
  const long long offsetMinutes = (win32::SecondsFromFileTime(Ticks(localTime)) - value) / 60;
  char text[64];
  std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d%c%02lld:%02lld", local.wYear, local.wMonth,
                local.wDay, local.wHour, local.wMinute, local.wSecond, offsetMinutes < 0 ? '-' : '+',
                std::llabs(offsetMinutes) / 60, std::llabs(offsetMinutes) % 60);
  return text;
}

}  // namespace appdu::platform
