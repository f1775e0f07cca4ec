// The open-file dialog for reference files.
#pragma once

#include "core/StringTabUtils.h"

// Asks for one or more .max files, starting in folder. Fills result with
// the full path of one file, or a folder followed by file names; FALSE
// when cancelled.
BOOL BrowseReferenceFile(const WStr& folder, const WStr& title, StringTab& result);
