// The plug-in's settings in section "Vantorel" of the host's INI file, read
// and written through the host's INI service (no script text runs, so no
// script function a user defined can be called from here). No operation
// reports a failure: a value that cannot be stored is left as it was, and a
// file that cannot be read shows every key as missing.
#pragma once

#include "WStr.h"

// Answers false, leaving value untouched, when the key is missing or empty.
// A text is read as a base-10 integer up to its first non-digit ("12abc"
// gives 12, a text without digits 0).
bool GetIniInt(const WStr& key, int& value);
bool GetIniString(const WStr& key, WStr& value);
void SetIniInt(const WStr& key, int value);
// The value is written verbatim, whatever characters it holds.
void SetIniString(const WStr& key, const WStr& value);

// PrintTimes is read from the INI file once per process and cached; a
// missing key is written as 0. SetPrintTimes writes and caches.
int GetPrintTimes();
void SetPrintTimes(int value);
// Makes the next GetPrintTimes read the INI file again (host reset, tests).
void ForgetCachedPrintTimes();

// TRUE unless HideDuplicatedNamesWarning holds a value other than 0; read
// on every call.
BOOL GetShowDuplicatedNamesWarning();
void SetShowDuplicatedNamesWarning(BOOL show);

// MergeForNetworkRender as a number of 0 or more (a fraction is cut toward
// zero); a missing key, a negative number or a text that is not wholly a
// number reads as 0.
int ReadMergeForNetworkRender();
void WriteMergeForNetworkRender(BOOL on);
