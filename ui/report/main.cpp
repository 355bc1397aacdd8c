// appdu-report: lists a folder's subfolders by total size, largest first, on
// a terminal, or as one JSON object per row with --json.

#include <cstdio>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "analysis/listing.h"
#include "analysis/shared_walk.h"
#include "encoding/native_name.h"
#include "navigation/navigation.h"
#include "platform/clock.h"
#include "platform/command_line.h"
#include "platform/console.h"
#include "platform/console_output.h"
#include "ui/report/console_controls.h"
#include "ui/report/folder_argument.h"
#include "ui/report/report_output.h"

namespace {

constexpr char kUsage[] =
    "usage: appdu-report [--json] [FOLDER] | --help | --version\n"
    "Lists the subfolders of FOLDER (by default the home folder) with their total sizes, largest first.\n"
    "  --json      one JSON object per row: rank, path, size, size_text, modified, age, allocated,\n"
    "              newest, files, folders, unreadable\n"
    "  --help      print this text and exit\n"
    "  --version   print the version and exit\n"
    "Exit code 2 when the arguments are wrong or FOLDER is not a folder; a folder that cannot be read lists "
    "as empty.\n"
    "Exit code 3, with no rows, when memory or open files ran out before every folder was measured.\n";

// Exit code of a listing that could not be finished for want of a resource.
constexpr int kRanOut = 3;

int RanOut(const char* what) {
  std::fprintf(stderr, "appdu-report: the folder could not be measured completely (%s); no rows are given\n",
               what);
  return kRanOut;
}

int Usage(const char* problem) {
  std::fprintf(stderr, "appdu-report: %s\n%s", problem, kUsage);
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  bool json = false;
  bool haveFolder = false;
  appdu::platform::NativePath folder;
  bool optionsEnded = false;
  const std::vector<std::string> arguments = appdu::platform::CommandLineArguments(argc, argv);
  for (std::size_t i = 1; i < arguments.size(); ++i) {
    const std::string& argument = arguments[i];
    if (!optionsEnded && argument == "--") {
      optionsEnded = true;
    } else if (!optionsEnded && argument == "--json") {
      json = true;
    } else if (!optionsEnded && (argument == "--help" || argument == "-h")) {
      std::fputs(kUsage, stdout);
      return 0;
    } else if (!optionsEnded && argument == "--version") {
      std::fputs("appdu-report " APPDU_VERSION "\n", stdout);
      return std::fflush(stdout) == 0 ? 0 : 1;
    } else if (!optionsEnded && argument.size() > 1 && argument[0] == '-') {
      return Usage(("unknown option " + argument).c_str());
    } else if (haveFolder) {
      return Usage("give one folder only");
    } else {
      folder = appdu::platform::NativePath(argument);
      haveFolder = true;
    }
  }

  const appdu::platform::NativePath native = haveFolder ? folder : appdu::NativeFromText(appdu::HomeFolder());
  const appdu::FolderArgumentCheck check = appdu::CheckFolderArgument(native);
  if (!check.message.empty()) std::fprintf(stderr, "%s\n", check.message.c_str());
  if (check.refused) return 2;

  appdu::ConsoleControls controls(appdu::platform::StandardErrorIsTerminal());
  appdu::platform::SystemClock clock;
  appdu::ListingSession session(controls, clock);
  // The figures behind each row, for the table; its texts stay in the
  // controls' cells. With --json each row goes out as soon as it is listed:
  // whole lines, handed on a block at a time, so that nothing of a row is
  // kept.
  struct Figures {
    std::int64_t size;
    std::optional<appdu::platform::TimeValue> modified;
    appdu::TreeFigures below;
  };
  std::vector<Figures> figures;
  std::uint64_t unreadable = 0;
  constexpr std::size_t kBlock = 64 * 1024;
  std::string block;
  bool written = true;
  session.rowWritten = [&](int row, const appdu::FolderEntry& entry,
                           std::optional<appdu::platform::TimeValue> modified) {
    unreadable += entry.figures.unreadable;
    if (!json) {
      figures.push_back({entry.size, modified, entry.figures});
      return;
    }
    const auto i = static_cast<std::size_t>(row);
    appdu::AppendJsonLine({controls.Cell(i, appdu::kRankColumn), controls.Cell(i, appdu::kPathColumn),
                           controls.Cell(i, appdu::kAgeColumn), controls.Cell(i, appdu::kSizeColumn),
                           entry.size, modified, entry.figures},
                          block);
    controls.ForgetRows();
    if (block.size() >= kBlock) {
      written = appdu::platform::WriteStandardOutput(block) && written;
      block.clear();
    }
  };
  // The walk gives a listing whole or not at all: when memory or open files
  // run out, nothing is presented as if it were complete.
  try {
    appdu::ListFolder(session, appdu::TextFromNative(native));
  } catch (const appdu::WalkResourceError& error) {
    controls.FinishPercent();
    return RanOut(error.what());
  } catch (const std::bad_alloc&) {
    controls.FinishPercent();
    return RanOut("out of memory");
  }
  controls.FinishPercent();

  if (json) {
    written = appdu::platform::WriteStandardOutput(block) && written;
  } else {
    std::vector<appdu::ReportRow> rows;
    rows.reserve(figures.size());
    for (std::size_t i = 0; i < figures.size(); ++i) {
      rows.push_back({controls.Cell(i, appdu::kRankColumn), controls.Cell(i, appdu::kPathColumn),
                      controls.Cell(i, appdu::kAgeColumn), controls.Cell(i, appdu::kSizeColumn),
                      figures[i].size, figures[i].modified, figures[i].below});
    }
    written = appdu::platform::WriteStandardOutput(appdu::Table(rows, clock.Now()));
  }
  // Rows that hold a folder that could not be read show only part of it.
  const std::string summary = appdu::UnreadableSummary(unreadable, json);
  if (!summary.empty()) std::fputs(summary.c_str(), stderr);
  // A report cut short (a full disk, a closed pipe) is not a success.
  if (!written) {
    std::fputs("appdu-report: the report could not be written\n", stderr);
    return 1;
  }
  return 0;
}
