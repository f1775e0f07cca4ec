// Every setting is read and written through the host's INI service, never
// by running script text: a user may define script functions of any name
// (GetINISetting included), and such a function must not run in the middle
// of a load or an unload that reads a setting. Values are stored exactly
// as given; a value the INI file cannot hold as one line (a line break) is
// not stored.
#include "core/Settings.h"

#include <climits>
#include <cmath>
#include <cwctype>
#include <string>

#include "IniFile.h"
#include "core/StringLoader.h"

namespace {

constexpr int kPrintTimesStringId = 133;  // "PrintTimes"
const MCHAR* const kSection = L"Vantorel";
const MCHAR* const kHideDuplicatedNamesWarningKey = L"HideDuplicatedNamesWarning";
const MCHAR* const kMergeForNetworkRenderKey = L"MergeForNetworkRender";

bool mustReadPrintTimes = true;
int cachedPrintTimes = 0;

WStr HostIniFile() { return WStr::FromUTF8(host::IniFilePath()); }

// A non-empty stored value, else false.
bool ReadSetting(const WStr& key, WStr& text) {
  WStr value = host::GetINISetting(HostIniFile(), kSection, key);
  if (value.Length() == 0) return false;
  text = value;
  return true;
}

void WriteSetting(const WStr& key, const WStr& value) { host::SetINISetting(HostIniFile(), kSection, key, value); }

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

// The whole text (blanks around it aside) as a number: digits with an
// optional sign, fraction and exponent, cut toward zero to an int. False
// for anything else and for a value past the int range.
bool ParseWholeNumber(const WStr& text, int& value) {
  const std::wstring& s = text.str();
  size_t b = 0, e = s.size();
  while (b < e && std::iswspace(static_cast<wint_t>(s[b]))) ++b;
  while (e > b && std::iswspace(static_cast<wint_t>(s[e - 1]))) --e;
  size_t p = b;
  if (p < e && (s[p] == L'-' || s[p] == L'+')) ++p;
  size_t digits = 0;
  while (p < e && std::iswdigit(static_cast<wint_t>(s[p]))) ++p, ++digits;
  if (p < e && s[p] == L'.') {
    ++p;
    while (p < e && std::iswdigit(static_cast<wint_t>(s[p]))) ++p, ++digits;
  }
  if (digits == 0) return false;
  if (p < e && (s[p] == L'e' || s[p] == L'E')) {
    ++p;
    if (p < e && (s[p] == L'-' || s[p] == L'+')) ++p;
    size_t exponentDigits = 0;
    while (p < e && std::iswdigit(static_cast<wint_t>(s[p]))) ++p, ++exponentDigits;
    if (exponentDigits == 0) return false;
  }
  if (p != e) return false;
  const std::wstring number = s.substr(b, e - b);
  const double d = std::trunc(std::wcstod(number.c_str(), nullptr));
  if (!(d >= INT_MIN && d <= INT_MAX)) return false;
  value = static_cast<int>(d);
  return true;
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

void SetIniInt(const WStr& key, int value) { WriteSetting(key, WStr(std::to_wstring(value))); }

void SetIniString(const WStr& key, const WStr& value) { WriteSetting(key, value); }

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
  WStr text;
  if (!ReadSetting(kMergeForNetworkRenderKey, text)) return 0;
  int value = 0;
  if (!ParseWholeNumber(text, value)) return 0;
  return value >= 0 ? value : 0;
}

void WriteMergeForNetworkRender(BOOL on) { WriteSetting(kMergeForNetworkRenderKey, on ? L"1" : L"0"); }
