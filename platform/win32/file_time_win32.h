#pragma once

// FILETIME values (100-nanosecond steps since 1601-01-01 UTC) as the seconds
// since 1970-01-01 UTC that the rest of the system counts in, 64-bit on every
// architecture.

#include <cstdint>

namespace appdu::platform::win32 {

inline constexpr std::int64_t kFileTimeTicksPerSecond = 10'000'000;
inline constexpr std::int64_t kFileTimeUnixEpochSeconds = 11'644'473'600;

// Rounds down, so a time before 1970 keeps its whole second.
inline constexpr std::int64_t SecondsFromFileTime(std::uint64_t ticks) {
  return static_cast<std::int64_t>(ticks / kFileTimeTicksPerSecond) - kFileTimeUnixEpochSeconds;
}

inline constexpr std::uint64_t FileTimeFromSeconds(std::int64_t seconds) {
  return static_cast<std::uint64_t>(seconds + kFileTimeUnixEpochSeconds) * kFileTimeTicksPerSecond;
}

inline constexpr std::uint64_t JoinHalves(std::uint32_t high, std::uint32_t low) {
  return (static_cast<std::uint64_t>(high) << 32) | low;
}

}  // namespace appdu::platform::win32
