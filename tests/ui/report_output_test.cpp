// What the console report writes for rows whose figures the test sets: the
// JSON fields, the table's columns and marks, the summary of folders not read.
#include "ui/report/report_output.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "encoding/native_name.h"

namespace appdu {
namespace {

constexpr platform::TimeValue kNow = 1'800'000'000;

struct RowTexts {
  Text rank, path, age, sizeText;
};

ReportRow Row(const RowTexts& texts, std::int64_t size, TreeFigures figures) {
  return ReportRow{texts.rank, texts.path, texts.age, texts.sizeText, size, kNow - 60, figures};
}

TEST(ReportJson, EachRowCarriesTheFiguresBelowIt) {
  const RowTexts texts{"1", "/home/me/.cache", FormatAge(kNow - 60, kNow), FormatSize(2000)};
  const std::string modified = platform::FormatLocalIso8601(kNow - 60);
  const std::string head =
      R"({"rank":1,"path":"/home/me/.cache","size":2000,"size_text":"1.95KB","modified":")" + modified +
      R"(","age":"1分",)";
  struct Case {
    TreeFigures figures;
    std::string tail;
  };
  const Case cases[] = {
      {{12288, kNow - 3600, 7, 2, 0},
       R"("allocated":12288,"newest":")" + platform::FormatLocalIso8601(kNow - 3600) +
           R"(","files":7,"folders":2,"unreadable":0})"},
      // Nothing read: no newest time, and the folders not read counted.
      {{4096, std::nullopt, 0, 0, 1},
       R"("allocated":4096,"newest":null,"files":0,"folders":0,"unreadable":1})"},
      {{kLargestTotal, kNow, 18446744073709551615ull, 3, 2},
       R"("allocated":9223372036854775807,"newest":")" + platform::FormatLocalIso8601(kNow) +
           R"(","files":18446744073709551615,"folders":3,"unreadable":2})"},
  };
  for (const Case& c : cases) {
    std::string line;
    AppendJsonLine(Row(texts, 2000, c.figures), line);
    EXPECT_EQ(line, head + c.tail + "\n");
  }
}

// One cell of the table: its text and the terminal columns where it starts
// and ends.
struct Cell {
  std::string text;
  std::size_t start, end;
};

// The table's lines, split into cells at runs of two or more spaces.
std::vector<std::vector<Cell>> Cells(const std::string& table) {
  std::vector<std::vector<Cell>> lines;
  for (std::size_t start = 0; start < table.size();) {
    const std::size_t end = table.find('\n', start);
    const std::string line = table.substr(start, end - start);
    EXPECT_FALSE(line.empty() || line.back() == ' ') << "a line ends in spaces: " << line;
    std::vector<Cell> cells;
    for (std::size_t at = 0; at < line.size();) {
      while (at < line.size() && line[at] == ' ') ++at;
      const std::size_t stop = std::min(line.find("  ", at), line.size());
      if (stop > at)
        cells.push_back({line.substr(at, stop - at), DisplayWidth(line.substr(0, at)),
                         DisplayWidth(line.substr(0, stop))});
      at = stop;
    }
    lines.push_back(cells);
    start = end + 1;
  }
  return lines;
}

TEST(ReportTable, ShowsSpaceOnDiskAndTheNewestChangeAndMarksLowerBounds) {
  const std::vector<RowTexts> texts = {
      {"1", "/t/huge", "", FormatSize(kLargestTotal)},
      {"2", "/t/locked", "", FormatSize(1536)},
      {"3", "/t/plain", "", FormatSize(1000)},
      {"4", "/t/empty", "", FormatSize(0)},
  };
  const std::vector<ReportRow> rows = {
      // Held at the largest total: a lower bound without any folder unread.
      Row(texts[0], kLargestTotal, {kLargestTotal, kNow - 86400, 2, 0, 0}),
      // A folder below not read: both sizes are lower bounds.
      Row(texts[1], 1536, {1572864, kNow - 61, 3, 2, 1}),
      Row(texts[2], 1000, {4096, kNow - 3600, 1, 0, 0}),
      // Nothing read: no age for the newest change.
      Row(texts[3], 0, {4096, std::nullopt, 0, 0, 0}),
  };
  const std::vector<std::vector<std::string>> expected = {
      {"索引", "路径", "修改时间", "大小", "占用空间", "最新改动"},
      {"1", "/t/huge", ">=8589934592GB", ">=8589934592GB", "1天"},
      {"2", "/t/locked", ">=1.5KB", ">=1.5MB", "1分1秒"},
      {"3", "/t/plain", "1000B", "4KB", "1时"},
      {"4", "/t/empty", "0B", "4KB"},
  };
  const std::string table = Table(rows, kNow);
  const std::vector<std::vector<Cell>> lines = Cells(table);
  ASSERT_EQ(lines.size(), expected.size()) << table;
  const std::vector<Cell>& header = lines[0];
  for (std::size_t i = 0; i < lines.size(); ++i) {
    std::vector<std::string> shown;
    for (const Cell& cell : lines[i]) shown.push_back(cell.text);
    EXPECT_EQ(shown, expected[i]) << table;
    if (i == 0) continue;
    // The rows' age column is empty here: the sizes are columns 2 and 3, the
    // newest change column 4. Paths start under their header, sizes end
    // under theirs, the newest change starts under its header.
    ASSERT_GE(lines[i].size(), 4u) << table;
    EXPECT_EQ(lines[i][1].start, header[1].start) << table;
    EXPECT_EQ(lines[i][2].end, header[3].end) << table;
    EXPECT_EQ(lines[i][3].end, header[4].end) << table;
    if (lines[i].size() > 4) {
      EXPECT_EQ(lines[i][4].start, header[5].start) << table;
    }
  }
}

TEST(ReportSummary, CountsTheFoldersNotReadAndSaysHowTheRowsShowIt) {
  EXPECT_EQ(UnreadableSummary(0, false), "");
  EXPECT_EQ(UnreadableSummary(0, true), "");
  EXPECT_EQ(UnreadableSummary(1, false),
            "appdu-report: 1 folder could not be read; the sizes marked >= are lower bounds\n");
  EXPECT_EQ(
      UnreadableSummary(3, true),
      "appdu-report: 3 folders could not be read; the sizes and counts of the rows whose \"unreadable\" is "
      "above 0 are lower bounds\n");
}

}  // namespace
}  // namespace appdu
