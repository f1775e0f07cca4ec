// Dialog resource 131, "Duplicated Names Warning": the duplicated node names
// of a reference in a read-only text box, with a check box that stops the
// warning after loads.
#pragma once

#include "DialogBox.h"

constexpr int IDD_DUPLICATED_NAMES = 131;
constexpr int IDC_DUPLICATED_NAMES_OK = 1;
constexpr int IDC_DUPLICATED_NAMES_HEADLINE = 3227;
constexpr int IDC_DUPLICATED_NAMES_DONT_SHOW = 1008;
constexpr int IDC_DUPLICATED_NAMES_TEXT = 1023;

const DialogTemplate* GetDuplicatedNamesDialogTemplate();
