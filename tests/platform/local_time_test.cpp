// A binary of its own: it changes the process's time zone.
#include <gtest/gtest.h>
#include <time.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "platform/clock.h"

namespace appdu::platform {
namespace {

// The C library's answer, formatted the long way.
std::string Reference(time_t seconds) {
  struct tm local;
  if (localtime_r(&seconds, &local) == nullptr) return {};
  const long offset = local.tm_gmtoff;
  const long minutes = (offset < 0 ? -offset : offset) / 60;
  char text[64];
  std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d%c%02ld:%02ld", local.tm_year + 1900,
                local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec,
                offset < 0 ? '-' : '+', minutes / 60, minutes % 60);
  return text;
}

// Times around each zone's offset changes, each several times over and in
// the same hours as each other, as the rows of a report have them.
std::vector<time_t> Times() {
  std::vector<time_t> times;
  const time_t starts[] = {
      0,          -1,           -86400 * 365,  // the epoch, before it
      1711846800, 1711843200,                  // Europe: 2024-03-31 01:00 UTC
      1710054000, 1730613600,                  // America/New_York: 2024-03-10 07:00, 2024-11-03 06:00 UTC
      1712417400, 1728142200,    // Lord Howe's half hour: 2024-04-06 15:00, 2024-10-05 15:30 UTC
      1483228800, 1483228799,    // the leap second at the end of 2016
      1765444869, 253402300799,  // now, the end of 9999
  };
  for (const time_t start : starts) {
    for (const time_t step : {-3601, -3600, -1800, -1, 0, 1, 59, 1799, 1800, 3599, 3600}) {
      for (int again = 0; again < 3; ++again) times.push_back(start + step + again);
    }
  }
  return times;
}

TEST(FormatLocalIso8601, GivesWhatTheCLibraryGivesInEveryZone) {
  const char* zones[] = {"UTC",
                         "Asia/Shanghai",
                         "Europe/Berlin",
                         "America/New_York",
                         "Australia/Lord_Howe",
                         "Asia/Kathmandu",
                         "right/UTC",
                         "right/Europe/Berlin"};
  const char* before = std::getenv("TZ");
  const std::string kept = before != nullptr ? before : "";
  for (const char* zone : zones) {
    setenv("TZ", zone, 1);
    tzset();
    // A new thread for each zone: what a thread has formatted holds its zone.
    std::thread([zone] {
      for (const time_t seconds : Times()) {
        ASSERT_EQ(FormatLocalIso8601(seconds), Reference(seconds)) << zone << ", " << seconds;
      }
    }).join();
  }
  if (before != nullptr) {
    setenv("TZ", kept.c_str(), 1);
  } else {
    unsetenv("TZ");
  }
  tzset();
}

}  // namespace
}  // namespace appdu::platform
