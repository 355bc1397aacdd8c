/*
 * Moves a listing session up to the parent folder or into the selected row's folder, giving each
 * target path to ListFolder.
 */
#include "navigation/navigation.h"

namespace appdu {

Text ParentFolder(const Text& path) {
  std::string_view parent = path;
  // Dropping a trailing separator first makes "/a/b/" and "/a/b" both give "/a/" (separator "/");
  // a path with no separator left gives the empty text.
  if (EndsWithSeparator(parent)) parent.remove_suffix(1);
  const std::size_t last = LastSeparator(parent);
  return last == Text::npos ? Text() : Text(parent.substr(0, last + 1));
}

void ListParentFolder(ListingSession& session) {
  // A copy: the listing replaces the current folder while it runs.
  const Text parent = ParentFolder(session.currentFolder);
  ListFolder(session, parent);
}

void ListSelectedFolder(ListingSession& session) {
  const int row = session.controls.SelectedRow();
  if (row < 0) return;
  const Text folder = session.controls.CellText(row, kPathColumn);
  ListFolder(session, folder);
}

}  // namespace appdu
