#pragma once

#include "encoding/text.h"

namespace appdu {

// The full path of every immediate subfolder of `folder` (folders and links
// to folders), each the folder with one separator followed by its name, in
// directory order; empty when the folder cannot be read. What a listing
// lists: the folder is read once, with no pattern to match.
// (EnumerateSubfolders, in file_api/, is the same list through the wildcard
// search.)
TextList SubfolderPaths(const Text& folder);

// The folder text with one separator at its end ("/" for the empty text).
Text FolderWithSeparator(const Text& folder);

}  // namespace appdu
