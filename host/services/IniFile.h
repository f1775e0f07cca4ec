// The host's INI file and INI files in general (the script functions
// GetINISetting/SetINISetting work on any file they are given).
//
// Location of the host's own file: the path set by SetIniFilePath, else
// the environment variable VANTOREL_HOST_INI, else a per-user default
// ($XDG_CONFIG_HOME, else ~/.config, then vantorel-host/3dsmax.ini).
//
// Format: UTF-8 text (a leading byte-order mark is skipped, and kept when
// the file is written), "[section]"
// lines and "key=value" lines; lines starting with ';' or '#' are comments.
// Sections and keys are matched without regard to ASCII letter case, as
// Windows INI files are; the first match wins. A value is kept verbatim:
// everything after the first '=' up to the end of the line. Writes keep
// the bytes of every other line (and of the key's own spelling) exactly as
// they were, valid UTF-8 or not, and go to a temporary file in the same folder
// that is renamed over the target, so an interrupted write never leaves a
// damaged file.
#pragma once

#include <string>

#include "WStr.h"

namespace host {

// "" goes back to the environment variable / per-user default.
HOST_API void SetIniFilePath(const std::string& path);
HOST_API std::string IniFilePath();
// "" when the file, the section or the key is missing (or the file is
// larger than an INI file can sensibly be, 16 MiB).
HOST_API WStr GetINISetting(const WStr& file, const WStr& section, const WStr& key);
HOST_API bool HasINISetting(const WStr& file, const WStr& section, const WStr& key);
// Creates the file (and its folder) when missing. Answers false, changing
// nothing, when the file cannot be written or the setting cannot be stored
// as one line: an empty section or key, a line break anywhere, ']' in the
// section, '=' in the key or blanks around it, or a text UTF-8 cannot carry
// (a lone surrogate half, a code point past U+10FFFF), which would read
// back as something else.
HOST_API bool SetINISetting(const WStr& file, const WStr& section, const WStr& key, const WStr& value);

}  // namespace host
