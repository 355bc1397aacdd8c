#pragma once

// What measuring one entry finds: the figures a listing ranks by and the
// figures a user decides with. Plain records shared by the walk, the listing
// and the front ends.

#include <cstdint>
#include <limits>
#include <optional>

#include "platform/clock.h"

namespace appdu {

inline constexpr std::int64_t kLargestTotal = std::numeric_limits<std::int64_t>::max();

// total + amount, held at kLargestTotal instead of wrapping: a tree of
// sparse files can add up past what a signed 64-bit count holds.
constexpr std::int64_t SaturatingAdd(std::int64_t total, std::uint64_t amount) {
  const auto room = static_cast<std::uint64_t>(kLargestTotal - total);
  return amount >= room ? kLargestTotal : total + static_cast<std::int64_t>(amount);
}

// What a walk finds below an entry besides its size.
struct TreeFigures {
  // Space on disk of the entry and of everything below it, folders
  // included, each name counted once as the size counts it (Linux:
  // st_blocks x 512; Windows: the allocation size). Held at kLargestTotal.
  std::int64_t allocated = 0;
  // The newest last-write time of the entry itself and of every file, link
  // and folder below it; nothing when none could be read.
  std::optional<platform::TimeValue> newest;
  // Entries below it that are not folders (files, links, devices...).
  std::uint64_t files = 0;
  // Folders below it, the entry itself not counted.
  std::uint64_t folders = 0;
  // Folders below it, the entry itself included, that could not be read:
  // the size and the other figures are then lower bounds.
  std::uint64_t unreadable = 0;

  bool operator==(const TreeFigures&) const = default;
};

// What measuring one entry found.
struct Measurement {
  // The recorded sizes of every non-folder entry below it, at any depth; for
  // a link or a file, its own recorded size. Held at kLargestTotal.
  std::int64_t size = 0;
  // The entry's own last-write time.
  std::optional<platform::TimeValue> lastWrite;
  TreeFigures below;
};

}  // namespace appdu
