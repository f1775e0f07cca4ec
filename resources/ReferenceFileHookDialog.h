// Dialog resource 115: the plug-in's part of the reference-file browser,
// shown above the platform's open-file dialog: the folder history and the
// "+" button that confirms the next numbered file name.
#pragma once

#include "WindowGeometry.h"

constexpr int IDD_REFERENCE_FILE_HOOK = 115;
constexpr int IDC_HOOK_PLACEHOLDER = 1119;  // where the standard dialog's controls go
constexpr int IDC_HOOK_HISTORY_LABEL = 3230;
constexpr int IDC_HOOK_HISTORY_LIST = 3229;
constexpr int IDC_HOOK_NEXT_NUMBER = 3231;

const DialogTemplate* GetReferenceFileHookDialogTemplate();
