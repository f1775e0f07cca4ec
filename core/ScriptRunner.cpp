/*
 * Runs script text through the host and quotes outside text as script string literals.
 */
#include "core/ScriptRunner.h"

BOOL RunScript(const MCHAR* text, BOOL quietErrors, FPValue* result, BOOL logQuietErrors) {
  return ExecuteMAXScriptScript(text, MAXScript::ScriptSource::NonEmbedded, quietErrors, result, logQuietErrors);
}

WStr ScriptStringLiteral(const WStr& value) {
  std::wstring out;
  // Reserves the text length plus the two quotes; escapes grow the string further as needed.
  out.reserve(static_cast<size_t>(value.Length()) + 2);
  out += L'"';
  for (wchar_t c : value.str()) {
    switch (c) {
      case L'\\': out += L"\\\\"; break;
      case L'"': out += L"\\\""; break;
      case L'\n': out += L"\\n"; break;
      case L'\r': out += L"\\r"; break;
      // Other characters, tabs included, are copied unchanged.
      default: out += c; break;
    }
  }
  out += L'"';
  return WStr(std::move(out));
}
