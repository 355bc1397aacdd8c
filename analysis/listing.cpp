#include "analysis/listing.h"

#include <new>
#include <string>
#include <string_view>

#include "analysis/enumeration.h"
#include "analysis/folder_measurer.h"
#include "encoding/native_name.h"
#include "platform/path_separator.h"

namespace appdu {
namespace {

// The part of a path up to and including its last separator; empty when it
// has none.
std::string_view ParentPart(std::string_view path) {
  const std::size_t separator = LastSeparator(path);
  return separator == std::string_view::npos ? std::string_view() : path.substr(0, separator + 1);
}

// Holds open the folder that the subfolders being measured are in, so that
// each is opened relative to it rather than by its whole path again.
class OpenParentFolder {
 public:
  OpenParentFolder() = default;
  ~OpenParentFolder() { platform::CloseFolder(open_.handle); }
  OpenParentFolder(const OpenParentFolder&) = delete;
  OpenParentFolder& operator=(const OpenParentFolder&) = delete;

  const OpenedFolder& Of(std::string_view parent) {
    if (!opened_ || parent != parent_) {
      platform::CloseFolder(open_.handle);
      open_ = OpenFolderForMeasuring(NativeFromText(parent.empty() ? std::string_view(".") : parent));
      parent_ = parent;
      opened_ = true;
    }
    return open_;
  }

 private:
  bool opened_ = false;
  Text parent_;
  OpenedFolder open_;
};

}  // namespace

void ListFolder(ListingSession& session, const Text& folder) {
  session.currentFolder = folder;
  // Any listing still running further out sees this and stops.
  ++session.listingsStarted;
  session.controls.SetStatusText(kFolderPane, folder);
  ScanAndFill(session, SubfolderPaths(folder));
}

std::string ListingFailure(const std::function<void()>& listing) {
  try {
    listing();
  } catch (const WalkResourceError& error) {
    return error.what();
  } catch (const std::bad_alloc&) {
    return "out of memory";
  }
  return {};
}

bool ScanAndFill(ListingSession& session, const TextList& subfolders) {
  ListingControls& controls = session.controls;
  const std::uint64_t listing = session.listingsStarted;
  // Whether this listing is still wanted: no later one has started and the
  // front end is not closing. Measuring threads ask it too.
  const auto stillWanted = [&session, listing] {
    return session.listingsStarted.load(std::memory_order_relaxed) == listing &&
           !session.stopRequested.load(std::memory_order_relaxed);
  };
  // Runs after every file and every subfolder measured: lets the front end
  // process its events, then tells whether this listing is still wanted.
  const std::function<bool()> pumpAndContinue = [&session, &stillWanted] {
    session.pump.Pump();
    return stillWanted();
  };

  const std::int64_t count = static_cast<std::int64_t>(subfolders.size());
  controls.RemoveAllRows();
  controls.SetProgressMaximum(ClampProgressValue(2 * count));

  std::vector<FolderEntry> entries;
  entries.reserve(subfolders.size());
  if (count > 0) {
    FolderMeasurer measurer(DefaultWalkThreads(), stillWanted);
    OpenParentFolder parent;
    // Subfolders in the same folder are measured as one sequence, so that
    // the helpers can measure the next ones ahead.
    for (std::size_t first = 0; first < subfolders.size();) {
      const std::string_view parentPart = ParentPart(subfolders[first]);
      std::size_t end = first + 1;
      while (end < subfolders.size() && ParentPart(subfolders[end]) == parentPart) ++end;
      const auto nameOf = [&subfolders, first, skip = parentPart.size()](std::size_t index,
                                                                         std::string& name) {
        name = NativeNameFromText(std::string_view(subfolders[first + index]).substr(skip));
      };
      const auto measured = [&](std::size_t index, const Measurement& figures) {
        // The pump runs after every subfolder too, also one without files.
        if (!pumpAndContinue()) return false;
        const std::size_t row = first + index;
        // The row's age comes from the status the measuring read.
        entries.push_back({subfolders[row], figures.size, figures.lastWrite, figures.below});
        UpdateProgress(controls, ClampProgressValue(static_cast<std::int64_t>(row) + 1));
        return true;
      };
      if (!measurer.MeasureEntries(parent.Of(parentPart), end - first, nameOf, pumpAndContinue, measured)) {
        return false;
      }
      first = end;
    }
  }

  SortEntriesBySize(entries, true);

  for (std::int64_t i = 0; i < count; ++i) {
    const FolderEntry& entry = entries[static_cast<std::size_t>(i)];
    const int row = controls.AppendRow();
    controls.SetCellText(row, kRankColumn, std::to_string(i + 1));
    controls.SetCellText(row, kPathColumn, entry.path);
    controls.SetCellText(row, kAgeColumn, FormatAge(entry.modified, session.clock.Now()));
    controls.SetCellText(row, kSizeColumn, FormatSize(entry.size));
    if (session.rowWritten) session.rowWritten(row, entry, entry.modified);
    UpdateProgress(controls, ClampProgressValue(count + i + 1));
  }
  return true;
}

void UpdateProgress(ListingControls& controls, std::int32_t position) {
  controls.SetProgressPosition(position);
  const std::int32_t stored = controls.ProgressPosition();
  const std::int32_t maximum = controls.ProgressMaximum();
  const int percent =
      maximum == 0 ? 0 : static_cast<int>(static_cast<double>(stored) / static_cast<double>(maximum) * 100.0);
  controls.SetPercentText(std::to_string(percent) + "%");
}

}  // namespace appdu
