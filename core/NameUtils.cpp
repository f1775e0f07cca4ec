/*
 * Edits names as plain wide-character text: stripping a prefix, raising a trailing number, cutting
 * at a colon, and searching for a free helper name by raising the number until no helper node
 * matches.
 */
#include "core/NameUtils.h"

#include "core/NodeCollections.h"

int StripNamePrefix(const WStr& prefix, WStr& name) {
  if (prefix.isNull()) return 0;
  const std::wstring& n = name.str();
  const std::wstring& p = prefix.str();
  // A name that is only the prefix is left alone and answers 1.
  if (n.size() > p.size() && n.compare(0, p.size(), p) == 0 && n[p.size()] == L'_') {
    name = WStr(n.substr(p.size() + 1));
    return 0;
  }
  return 1;
}

void IncrementNameNumber(WStr& name) {
  std::wstring n = name.str();
  size_t start = n.size();
  while (start > 0 && n[start - 1] >= L'0' && n[start - 1] <= L'9') --start;
  if (start == n.size()) {
    name = WStr(n + L"001");
    return;
  }
  // Add one to the digit run with decimal carry; a carry out of the first
  // digit lengthens the run ("999" -> "1000").
  std::wstring digits = n.substr(start);
  size_t i = digits.size();
  for (;;) {
    if (i == 0) {
      digits.insert(digits.begin(), L'1');
      break;
    }
    --i;
    if (digits[i] == L'9') {
      digits[i] = L'0';
      continue;
    }
    ++digits[i];
    break;
  }
  // Example: "A12" gives the run "12", which becomes "13" and is padded to "013", so the result is
  // "A013".
  if (digits.size() < 3) digits.insert(0, 3 - digits.size(), L'0');
  name = WStr(n.substr(0, start) + digits);
}

WStr GetTextBeforeColon(const WStr& text) {
  int colon = text.first(L':');
  if (colon < 0) return text;
  return WStr(text.str().substr(0, static_cast<size_t>(colon)));
}

WStr MakeUniqueHelperName(const WStr& name) {
  constexpr long kMaxRenames = 10000000;
  INodeTab helpers = CollectHelperNodes();
  WStr candidate = name;
  long renames = 0;
  // After each rename the scan starts over from the first helper, since an earlier helper may hold
  // the new name; the rename count bounds the loop.
  for (int i = 0; i < helpers.Count() && renames < kMaxRenames;) {
    if (candidate == helpers[i]->GetName()) {
      IncrementNameNumber(candidate);
      ++renames;
      i = 0;
    } else {
      ++i;
    }
  }
  return candidate;
}
