// Dialog resource 132, "Reference Error": a read-only scrolling text box
// with the whole report and an OK button.
#pragma once

#include "DialogBox.h"

constexpr int IDD_REFERENCE_ERROR = 132;
constexpr int IDC_ERROR_TEXT = 1023;
constexpr int IDC_ERROR_OK = 1;

const DialogTemplate* GetReferenceErrorDialogTemplate();
