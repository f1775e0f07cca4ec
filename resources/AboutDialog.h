// Dialog resource 122, "About": the product, its version and year, and a
// link to the maker's site.
#pragma once

#include "DialogBox.h"

constexpr int IDD_ABOUT = 122;
constexpr int IDC_ABOUT_OK = 1;
constexpr int IDC_ABOUT_TITLE = 3227;
constexpr int IDC_ABOUT_VERSION = 1206;
constexpr int IDC_ABOUT_LINK = 1029;
constexpr int IDC_ABOUT_MAKER = 1008;
constexpr int IDC_ABOUT_YEAR_LABEL = 1009;
constexpr int IDC_ABOUT_YEAR = 1010;

const DialogTemplate* GetAboutDialogTemplate();
