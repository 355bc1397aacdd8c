/*
 * Turns listed rows into report text: one JSON object per line, an aligned table, and the
 * standard-error line about unreadable folders. AppendJsonString walks native bytes, copies plain
 * ASCII runs and escapes the rest; AppendJsonLine builds each row's object with it. Table collects
 * every cell first, then measures each column with DisplayWidth and pads with PadLeft or PadRight,
 * so widths count terminal columns, not bytes.
 */
#include "ui/report/report_output.h"

#include <algorithm>
#include <array>
#include <cstdio>

#include "encoding/native_name.h"
#include "encoding/utf8.h"
#include "platform/clock.h"
#include "platform/native_path.h"
#include "ui/report/terminal_text.h"
#include "ui/window_texts.h"

namespace appdu {
namespace {

// Decodes one UTF-8 character; 0 length when the bytes there are not one.
char32_t DecodeOne(std::string_view text, std::size_t at, std::size_t& length) {
  // A NUL also decodes to 0, so callers test `length`, never the returned character.
  const std::optional<char32_t> value = DecodeUtf8(text, at, length);
  if (!value) length = 0;
  return value.value_or(0);
}

// The unpaired surrogate that WTF-8 writes as three bytes at `at` (ED A0..BF
// 80..BF), where native names are WTF-8; 0 otherwise. JSON can say it
// exactly as \uXXXX.
char32_t LoneSurrogateAt(std::string_view native, std::size_t at) {
  if (!platform::kNativeNamesAreWtf8 || at + 3 > native.size()) return 0;
  const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(native[at + k]); };
  if (byte(0) != 0xED || byte(1) < 0xA0 || byte(1) > 0xBF || (byte(2) & 0xC0) != 0x80) return 0;
  // Worked: ED A0 80 gives 0xD000 | (0x20 << 6) | 0 = 0xD800, and ED BF BF gives 0xDFFF, so a
  // match always lies in the surrogate range and is never 0.
  return 0xD000 | ((byte(1) & 0x3F) << 6) | (byte(2) & 0x3F);
}

bool IsWide(char32_t c) {
  // Code points in these ranges take two terminal columns; every other decoded character counts as
  // one.
  return (c >= 0x1100 && c <= 0x115F) || (c >= 0x2E80 && c <= 0xA4CF) || (c >= 0xAC00 && c <= 0xD7A3) ||
         (c >= 0xF900 && c <= 0xFAFF) || (c >= 0xFE30 && c <= 0xFE4F) || (c >= 0xFF00 && c <= 0xFF60) ||
         (c >= 0xFFE0 && c <= 0xFFE6) || (c >= 0x1F300 && c <= 0x1FAFF) || (c >= 0x20000 && c <= 0x3FFFD);
}

std::string PadRight(const std::string& text, std::size_t width) {
  const std::size_t used = DisplayWidth(text);
  // Widths are display columns: "数据" (6 bytes, 4 columns) padded to 6 gains 2 spaces, while a text
  // already at or past the width comes back unchanged, never cut.
  return used >= width ? text : text + std::string(width - used, ' ');
}

std::string PadLeft(const std::string& text, std::size_t width) {
  const std::size_t used = DisplayWidth(text);
  return used >= width ? text : std::string(width - used, ' ') + text;
}

}  // namespace

std::string JsonString(std::string_view native) {
  std::string out;
  AppendJsonString(native, out);
  return out;
}

void AppendJsonString(std::string_view native, std::string& out) {
  out += '"';
  char escape[8];
  for (std::size_t i = 0; i < native.size();) {
    // Runs of printable ASCII, by far the most of any path, go in whole.
    std::size_t plain = i;
    while (plain < native.size()) {
      const auto byte = static_cast<unsigned char>(native[plain]);
      // Quote, backslash, control bytes and every byte from 0x7F up end the run and go through the
      // decoding below.
      if (byte < 0x20 || byte >= 0x7F || byte == '"' || byte == '\\') break;
      ++plain;
    }
    out.append(native, i, plain - i);
    i = plain;
    if (i == native.size()) break;

    std::size_t length = 0;
    const char32_t c = DecodeOne(native, i, length);
    if (length == 0) {
      if (const char32_t surrogate = LoneSurrogateAt(native, i); surrogate != 0) {
        std::snprintf(escape, sizeof escape, "\\u%04x", static_cast<unsigned>(surrogate));
        out += escape;
        i += 3;
        continue;
      }
      std::snprintf(escape, sizeof escape, "\\udc%02x", static_cast<unsigned char>(native[i]));
      out += escape;
      ++i;
      continue;
    }
    if (c == '"' || c == '\\') {
      out += '\\';
      out += static_cast<char>(c);
    } else if (c < 0x20 || c == 0x7F) {
      std::snprintf(escape, sizeof escape, "\\u%04x", static_cast<unsigned>(c));
      out += escape;
    } else {
      out.append(native, i, length);
    }
    i += length;
  }
  out += '"';
}

void AppendJsonLine(const ReportRow& row, std::string& out) {
  out += "{\"rank\":";
  // The rank cell goes in unquoted, as a JSON number.
  out += row.rank;
  out += ",\"path\":";
  // The path is turned back into native bytes so the escaping works on the name's bytes rather
  // than on its display text.
  AppendJsonString(NativeFromText(row.path).bytes(), out);
  out += ",\"size\":";
  out += std::to_string(row.size);
  out += ",\"size_text\":";
  AppendJsonString(DisplayUtf8FromText(row.sizeText), out);
  out += ",\"modified\":";
  if (row.modified) {
    AppendJsonString(platform::FormatLocalIso8601(*row.modified), out);
  } else {
    out += "null";
  }
  out += ",\"age\":";
  AppendJsonString(DisplayUtf8FromText(row.age), out);
  out += ",\"allocated\":";
  out += std::to_string(row.figures.allocated);
  out += ",\"newest\":";
  if (row.figures.newest) {
    AppendJsonString(platform::FormatLocalIso8601(*row.figures.newest), out);
  } else {
    out += "null";
  }
  out += ",\"files\":";
  out += std::to_string(row.figures.files);
  out += ",\"folders\":";
  out += std::to_string(row.figures.folders);
  out += ",\"unreadable\":";
  out += std::to_string(row.figures.unreadable);
  out += "}\n";
}

std::string Table(const std::vector<ReportRow>& rows, platform::TimeValue now) {
  constexpr std::size_t kColumns = 6;
  // Sizes are right-aligned, the other columns left-aligned.
  constexpr bool kRightAligned[kColumns] = {true, false, false, true, true, false};
  // Row 0 holds the headers, so the widths below cover them too.
  std::vector<std::array<std::string, kColumns>> cells;
  cells.push_back({std::string(kColumnHeadersUtf8[kRankColumn]), std::string(kColumnHeadersUtf8[kPathColumn]),
                   std::string(kColumnHeadersUtf8[kAgeColumn]), std::string(kColumnHeadersUtf8[kSizeColumn]),
                   std::string(kAllocatedHeaderUtf8), std::string(kNewestHeaderUtf8)});
  for (const ReportRow& row : rows) {
    const bool incomplete = row.figures.unreadable > 0;
    const auto sizeText = [incomplete](std::string text, std::int64_t bytes) {
      // Size and space on disk are tested separately, each against its own byte count: marked when
      // a folder below was unreadable or when it equals kLargestTotal.
      return incomplete || bytes == kLargestTotal ? kLowerBoundMark + text : text;
    };
    cells.push_back({DisplayUtf8FromText(row.rank), TerminalSafe(NativeFromText(row.path).bytes()),
                     DisplayUtf8FromText(row.age), sizeText(DisplayUtf8FromText(row.sizeText), row.size),
                     sizeText(DisplayUtf8FromText(FormatSize(row.figures.allocated)), row.figures.allocated),
                     DisplayUtf8FromText(FormatAge(row.figures.newest, now))});
  }
  std::size_t widths[kColumns] = {};
  for (const auto& line : cells)
    for (std::size_t c = 0; c < kColumns; ++c) widths[c] = std::max(widths[c], DisplayWidth(line[c]));

  std::string out;
  for (const auto& line : cells) {
    std::string text;
    for (std::size_t c = 0; c < kColumns; ++c) {
      // With widths 3 and 5, rank "1" and path "ab" make "  1  ab   " before the trailing spaces
      // are cut.
      if (c > 0) text += "  ";
      text += kRightAligned[c] ? PadLeft(line[c], widths[c]) : PadRight(line[c], widths[c]);
    }
    // No spaces after the last column's text.
    while (!text.empty() && text.back() == ' ') text.pop_back();
    out += text + "\n";
  }
  return out;
}

std::string UnreadableSummary(std::uint64_t unreadable, bool json) {
  if (unreadable == 0) return {};
  // For 1 the text reads "1 folder could not be read", for 3 "3 folders could not be read".
  std::string line = "appdu-report: " + std::to_string(unreadable) +
                     (unreadable == 1 ? " folder could not be read" : " folders could not be read");
  line += json ? "; the sizes and counts of the rows whose \"unreadable\" is above 0 are lower bounds\n"
               : "; the sizes marked " + std::string(kLowerBoundMark) + " are lower bounds\n";
  return line;
}

std::size_t DisplayWidth(std::string_view utf8) {
  std::size_t width = 0;
  for (std::size_t i = 0; i < utf8.size();) {
    std::size_t length = 0;
    const char32_t c = DecodeOne(utf8, i, length);
    if (length == 0) {
      // A byte that does not start valid UTF-8 counts one column and is skipped alone, so the scan
      // always moves forward.
      ++width;
      ++i;
      continue;
    }
    width += IsWide(c) ? 2 : 1;
    i += length;
  }
  return width;
}

}  // namespace appdu
