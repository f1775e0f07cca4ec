/*
 * Shows the host's open-file dialog with the plug-in's hook template and folder history, in a
 * multi-file and a single-file form, and works out the name the hook's "+" button confirms.
 * ShowReferenceDialog builds the dialog description that both BrowseReferenceFile forms share.
 */
#include "engine/ReferenceFileDialog.h"

#include <cwctype>
#include <vector>

#include "FileDialog.h"
#include "HistoryList.h"
#include "Interface.h"
#include "core/StringLoader.h"
#include "engine/ReferenceFileDialogHook.h"
#include "resources/ReferenceFileHookDialog.h"

namespace {

constexpr int kMaxExtensionLength = 4;
constexpr int kCounterDigits = 2;
constexpr int kHistoryTitleString = 134;

std::vector<WStr> ShowReferenceDialog(const WStr& folder, const WStr& title, bool multiple, BOOL& confirmed) {
  HistoryList history;
  history.Init(GetString(kHistoryTitleString));
  history.LoadItems();
  OpenFileDialog dialog;
  dialog.owner = GetCOREInterface()->GetMAXHWnd();
  dialog.title = title;
  dialog.initialFolder = folder;
  dialog.templateId = kReferenceFileDialogTemplate;
  dialog.hookTemplate = GetReferenceFileHookDialogTemplate();
  dialog.hook = &ReferenceFileDialogHook;
  // The hook reaches the history through this value, and history stays on this stack frame until
  // ShowOpenFileDialog returns.
  dialog.customData = reinterpret_cast<LPARAM>(&history);
  dialog.multipleSelection = multiple;
  dialog.filters = {{WStr(L"3ds Max (*.max)"), WStr(L"*.max")},
                    {WStr(L"3ds Max Characters (*.chr)"), WStr(L"*.chr")},
                    {WStr(L"All files (*.*)"), WStr(L"*.*")}};
  std::vector<WStr> chosen;
  confirmed = ShowOpenFileDialog(dialog, chosen);
  return chosen;
}

}  // namespace

BOOL BrowseReferenceFile(const WStr& folder, const WStr& title, StringTab& result) {
  BOOL confirmed = FALSE;
  std::vector<WStr> chosen = ShowReferenceDialog(folder, title, true, confirmed);
  if (!confirmed) return FALSE;
  for (const WStr& text : chosen) {
    // Each chosen text is appended to result as its own heap copy.
    auto* entry = new WStr(text);
    result.Append(1, &entry);
  }
  return TRUE;
}

BOOL BrowseReferenceFile(WStr& path, const WStr& title) {
  BOOL confirmed = FALSE;
  std::vector<WStr> chosen = ShowReferenceDialog(path, title, false, confirmed);
  if (!confirmed || chosen.empty()) return FALSE;
  path = chosen[0];
  return TRUE;
}

WStr NextNumberedFileName(const WStr& text) {
  std::wstring name(text.data());
  std::wstring extension;
  // The leftmost "." among the last four characters, not the first one.
  const size_t from = name.size() > kMaxExtensionLength ? name.size() - kMaxExtensionLength : 1;
  for (size_t i = from; i < name.size(); ++i) {
    if (name[i] == L'.') {
      extension = name.substr(i, kMaxExtensionLength);
      name.resize(i);
      break;
    }
  }
  // Only an empty input can be empty here, since the split never cuts at index 0.
  if (name.empty()) return WStr();
  const size_t n = name.size();
  // "scene07" gives 7 + 1, printed as "08". "scene99" gives 100, which "%02d" prints in full,
  // giving "scene100". A name of just two digits, such as "07", fails n > 2 and becomes "0701".
  if (n > kCounterDigits && std::iswdigit(name[n - 1]) && std::iswdigit(name[n - 2])) {
    const int value = (name[n - 2] - L'0') * 10 + (name[n - 1] - L'0') + 1;
    WStr counter;
    counter.printf(L"%02d", value);
    name.resize(n - kCounterDigits);
    name += counter.data();
  } else {
    name += L"01";
  }
  return WStr((name + extension).c_str());
}
