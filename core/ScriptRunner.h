// Runs MAXScript text through the host and hands back its value.
#pragma once

#include "MaxScript.h"
#include "WStr.h"

class FPValue;

// Passes the text to the host's runner as a non-embedded script (source 2)
// with the caller's flags; answers the host's success result unchanged.
BOOL RunScript(const MCHAR* text, BOOL quietErrors, FPValue* result, BOOL logQuietErrors);

// The value as a script string literal, quotes included: backslash, double
// quote and line breaks are escaped, so outside text (a folder name, a
// setting) can never end the string and run as script.
WStr ScriptStringLiteral(const WStr& value);
