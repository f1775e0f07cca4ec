// Every setting goes through a script text run quietly with errors logged.
// Keys and values are put into the text as escaped string literals, so a
// value holding a quote or a backslash is stored exactly as given and can
// never end the literal; for ordinary keys and folders the text reads the
// same as with the characters pasted in.
#include "core/Settings.h"

#include <climits>
#include <cwctype>

#include "FunctionPublishing.h"
#include "core/ScriptRunner.h"
#include "core/StringLoader.h"

namespace {

constexpr int kPrintTimesStringId = 133;  // "PrintTimes"
const MCHAR* const kHideDuplicatedNamesWarningKey = L"HideDuplicatedNamesWarning";

bool mustReadPrintTimes = true;
int cachedPrintTimes = 0;

WStr GetSettingScript(const WStr& key) {
  return WStr(L"GetINISetting (getMAXIniFile()) \"Vantorel\" ") + ScriptStringLiteral(key) + L";";
}

WStr SetSettingScript(const WStr& key, const WStr& valueLiteral) {
  return WStr(L"SetINISetting (getMAXIniFile()) \"Vantorel\" ") + ScriptStringLiteral(key) + L" " + valueLiteral + L";";
}

// A non-empty string result of the reading script, else false.
bool ReadSetting(const WStr& key, WStr& text) {
  FPValue result;
  WStr script = GetSettingScript(key);
  if (!RunScript(script, TRUE, &result, TRUE)) return false;
  if (FPBaseType(result.type) != TYPE_STRING && FPBaseType(result.type) != TYPE_TSTR) return false;
  WStr value = result.GetText();
  if (value.isNull()) return false;
  text = value;
  return true;
}

// Base 10 from the start of the text: leading white space skipped, an
// optional sign, then digits up to the first other character. Out-of-range
// numbers stop at the int limits instead of overflowing.
int ParseLeadingInt(const WStr& text) {
  const std::wstring& s = text.str();
  size_t i = 0;
  while (i < s.size() && std::iswspace(static_cast<wint_t>(s[i]))) ++i;
  bool negative = false;
  if (i < s.size() && (s[i] == L'+' || s[i] == L'-')) negative = s[i++] == L'-';
  long long value = 0;
  for (; i < s.size() && s[i] >= L'0' && s[i] <= L'9'; ++i) {
    value = value * 10 + (s[i] - L'0');
    if (value > static_cast<long long>(INT_MAX) + 1) break;
  }
  if (negative) value = -value;
  if (value > INT_MAX) return INT_MAX;
  if (value < INT_MIN) return INT_MIN;
  return static_cast<int>(value);
}

WStr PrintTimesKey() {
  const MCHAR* text = GetString(kPrintTimesStringId);
  return WStr(text ? text : L"PrintTimes");
}

}  // namespace

bool GetIniInt(const WStr& key, int& value) {
  WStr text;
  if (!ReadSetting(key, text)) return false;
  value = ParseLeadingInt(text);
  return true;
}

bool GetIniString(const WStr& key, WStr& value) { return ReadSetting(key, value); }

void SetIniInt(const WStr& key, int value) {
  WStr number;
  number.printf(L"\"%d\"", value);
  RunScript(SetSettingScript(key, number), TRUE, nullptr, TRUE);
}

void SetIniString(const WStr& key, const WStr& value) {
  RunScript(SetSettingScript(key, ScriptStringLiteral(value)), TRUE, nullptr, TRUE);
}

int GetPrintTimes() {
  if (!mustReadPrintTimes) return cachedPrintTimes;
  mustReadPrintTimes = false;
  WStr key = PrintTimesKey();
  int value = 0;
  if (GetIniInt(key, value)) {
    cachedPrintTimes = value;
    return value;
  }
  SetIniInt(key, 0);
  cachedPrintTimes = 0;
  return 0;
}

void SetPrintTimes(int value) {
  cachedPrintTimes = value;
  SetIniInt(PrintTimesKey(), value);
  mustReadPrintTimes = false;
}

void ForgetCachedPrintTimes() {
  mustReadPrintTimes = true;
  cachedPrintTimes = 0;
}

BOOL GetShowDuplicatedNamesWarning() {
  int hide = 0;
  if (!GetIniInt(kHideDuplicatedNamesWarningKey, hide)) return TRUE;
  return hide == 0 ? TRUE : FALSE;
}

void SetShowDuplicatedNamesWarning(BOOL show) { SetIniInt(kHideDuplicatedNamesWarningKey, show ? 0 : 1); }

int ReadMergeForNetworkRender() {
  FPValue result;
  BOOL ok = RunScript(
      L"VTMFNR=(GetINISetting (getMAXIniFile()) \"Vantorel\" \"MergeForNetworkRender\");"
      L"if VTMFNR==\"\" then -1 else VTMFNR as integer",
      TRUE, &result, TRUE);
  if (!ok || FPBaseType(result.type) != TYPE_INT) return 0;
  return result.i >= 0 ? result.i : 0;
}

void WriteMergeForNetworkRender(BOOL on) {
  RunScript(on ? L"SetINISetting (getMAXIniFile()) \"Vantorel\" \"MergeForNetworkRender\" \"1\""
               : L"SetINISetting (getMAXIniFile()) \"Vantorel\" \"MergeForNetworkRender\" \"0\"",
            TRUE, nullptr, TRUE);
}
