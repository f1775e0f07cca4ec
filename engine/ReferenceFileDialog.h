// The open-file dialog for reference files (with the plug-in's history
// template), and the naming rule of its "+" button.
#pragma once

#include "core/StringTabUtils.h"
#include "resources/ReferenceFileHookDialog.h"

// The plug-in's template added to the open-file dialog.
constexpr int kReferenceFileDialogTemplate = IDD_REFERENCE_FILE_HOOK;

// The dialog carries the folder history "Vantorel" (the starting folder and
// each confirmed folder join it) and the "+" button.
// Asks for one or more .max files, starting in folder. Fills result with
// the full path of one file, or a folder followed by file names; FALSE
// when cancelled (result unchanged).
BOOL BrowseReferenceFile(const WStr& folder, const WStr& title, StringTab& result);
// Asks for one file, starting in the folder path names; the chosen file's
// full path replaces path. FALSE when cancelled (path unchanged).
BOOL BrowseReferenceFile(WStr& path, const WStr& title);

// The file name the "+" button confirms: a two-digit number before the
// extension counts up by one ("scene07.max" to "scene08.max", 99 to 100),
// else "01" goes before it ("scene.max" to "scene01.max"). An empty name
// before the extension gives an empty result (nothing to put in).
WStr NextNumberedFileName(const WStr& text);
