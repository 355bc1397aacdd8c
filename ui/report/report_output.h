#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "analysis/listing.h"

namespace appdu {

// One listed row with the exact figures behind its cells. The texts are
// views of the cells the listing wrote, which outlive the row.
struct ReportRow {
  std::string_view rank;
  std::string_view path;
  std::string_view age;
  std::string_view sizeText;
  std::int64_t size = 0;
  std::optional<platform::TimeValue> modified;
  // What the measuring found below the row besides its size.
  TreeFigures figures;
};

// The table's mark before a size that is only a lower bound: ASCII, so that
// it takes one column on every terminal (a CJK terminal draws "≥" two wide).
inline constexpr char kLowerBoundMark[] = ">=";

// Appends a JSON string literal for native bytes. Where native names are
// WTF-8 (Windows), an unpaired surrogate is written as itself ("\ud800"), as
// JSON can say exactly. Other bytes that are not valid UTF-8 are written as
// "\udcXX" (the surrogate-escape convention), so a reader such as Python's
// json + os.fsencode gets the original name back.
void AppendJsonString(std::string_view native, std::string& out);
std::string JsonString(std::string_view native);

// Appends one JSON object for the row, and a line feed: rank, path, size,
// size_text, modified, age, allocated, newest, files, folders, unreadable.
void AppendJsonLine(const ReportRow& row, std::string& out);

// The rows as an aligned table with a header line, in UTF-8, paths made
// terminal-safe: rank, path, age, size, space on disk, and how long before
// `now` the newest change inside was. A size or space on disk that is only a
// lower bound (a folder below could not be read, or the total is held at the
// largest) carries kLowerBoundMark.
std::string Table(const std::vector<ReportRow>& rows, platform::TimeValue now);

// The line for standard error after the rows when `unreadable` folders
// could not be read, naming how the rows say it (the table's mark, or the
// JSON's "unreadable"); empty when every folder was read.
std::string UnreadableSummary(std::uint64_t unreadable, bool json);

// Columns a UTF-8 text takes on a terminal (wide CJK characters count two).
std::size_t DisplayWidth(std::string_view utf8);

}  // namespace appdu
