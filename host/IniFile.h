// The host's INI file. The location comes from SetIniFilePath, else the
// environment variable VANTOREL_HOST_INI, else a per-user default
// ($XDG_CONFIG_HOME or ~/.config, then vantorel-host/3dsmax.ini).
// Writes go to a temporary file that is renamed over the target, so an
// interrupted write never leaves a damaged file.
#pragma once

#include <string>

#include "WStr.h"

namespace host {

HOST_API void SetIniFilePath(const std::string& path);
HOST_API std::string IniFilePath();
// "" when the file, the section or the key is missing.
HOST_API WStr GetINISetting(const WStr& file, const WStr& section, const WStr& key);
// Answers false when the file cannot be written.
HOST_API bool SetINISetting(const WStr& file, const WStr& section, const WStr& key, const WStr& value);

}  // namespace host
