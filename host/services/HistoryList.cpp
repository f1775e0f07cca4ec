/*
 * Keeps a newest-first folder list for a file dialog, stored in the host's INI file under a
 * section named from the title and shown in a drop-down list. LoadItems and SaveList move the
 * entries and mode between memory and the file, and NewPath edits only the in-memory list.
 * SetDlgInfo must bind the controls before LoadList or SetPath, which message the bound drop-down.
 */
#include "HistoryList.h"

#include <algorithm>
#include <filesystem>
#include <string>

#include "FileDialog.h"
#include "IniFile.h"

namespace {

constexpr const MCHAR* kSectionSuffix = L" History";
constexpr const MCHAR* kItemKeyPrefix = L"Dir";
constexpr const MCHAR* kModeKey = L"Mode";

WStr IniFile() { return WStr::FromUTF8(host::IniFilePath()); }

// Keys are 1-based: index 0 gives "Dir1" and index 19 gives "Dir20".
WStr ItemKey(int i) { return WStr(kItemKeyPrefix) + WStr(std::to_wstring(i + 1).c_str()); }

WStr WithoutTrailingSeparator(const WStr& path) {
  std::wstring text = path.str();
  while (text.size() > 1 && text.back() == L'/') text.pop_back();
  return WStr(text.c_str());
}

}  // namespace

WStr HistoryList::Section() const { return title_ + kSectionSuffix; }

void HistoryList::Init(const MCHAR* title) {
  title_ = WStr(title ? title : L"");
  items_.clear();
  mode_ = kDefaultMode;
}

void HistoryList::LoadItems() {
  items_.clear();
  const WStr file = IniFile();
  for (int i = 0; i < kMaxItems; ++i) {
    WStr item = WithoutTrailingSeparator(host::GetINISetting(file, Section(), ItemKey(i)));
    // Duplicates are compared after stripping, so stored "/a/" and "/a" load as one entry.
    if (item.Length() == 0 || std::find(items_.begin(), items_.end(), item) != items_.end()) continue;
    items_.push_back(item);
  }
  const std::string mode = host::GetINISetting(file, Section(), kModeKey).ToUTF8();
  // Only the exact text "0" turns the mode off; a missing or other value gives kDefaultMode.
  mode_ = mode == "0" ? 0 : kDefaultMode;
}

BOOL HistoryList::SaveList() {
  const WStr file = IniFile();
  bool saved = host::SetINISetting(file, Section(), kModeKey, mode_ == 0 ? WStr(L"0") : WStr(L"1"));
  for (int i = 0; i < kMaxItems; ++i) {
    // Slots past NumItems are written empty, which clears entries left by a longer list.
    const WStr item = i < NumItems() ? Item(i) : WStr();
    // An entry the file cannot hold as one line is left out rather than
    // leaving an older entry in its place.
    if (!host::SetINISetting(file, Section(), ItemKey(i), item))
      saved = host::SetINISetting(file, Section(), ItemKey(i), WStr()) && saved;
  }
  return saved ? TRUE : FALSE;
}

void HistoryList::NewPath(const MCHAR* path) {
  if (!path || !*path) return;
  const WStr item = WithoutTrailingSeparator(WStr(path));
  // Removing an equal entry first keeps entries unique: [b, a] with NewPath("a/") becomes [a, b].
  items_.erase(std::remove(items_.begin(), items_.end(), item), items_.end());
  items_.insert(items_.begin(), item);
  if (items_.size() > static_cast<size_t>(kMaxItems)) items_.resize(kMaxItems);
}

void HistoryList::SetDlgInfo(HWND dialog, HWND child, int listId) {
  dialog_ = dialog;
  child_ = child;
  listId_ = listId;
}

void HistoryList::LoadList() {
  SendDlgItemMessageW(child_, listId_, CB_RESETCONTENT, 0, 0);
  for (const WStr& item : items_)
    SendDlgItemMessageW(child_, listId_, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(item.data()));
}

void HistoryList::SetPath(BOOL changeDir) {
  const LRESULT chosen = SendDlgItemMessageW(child_, listId_, CB_GETCURSEL, 0, 0);
  if (chosen < 0) return;
  const LRESULT length = SendDlgItemMessageW(child_, listId_, CB_GETLBTEXTLEN, static_cast<WPARAM>(chosen), 0);
  if (length < 0) return;
  // One extra character holds the terminator that CB_GETLBTEXT writes; the resize then drops it.
  std::wstring folder(static_cast<size_t>(length) + 1, L'\0');
  SendDlgItemMessageW(child_, listId_, CB_GETLBTEXT, static_cast<WPARAM>(chosen),
                      reinterpret_cast<LPARAM>(folder.data()));
  folder.resize(static_cast<size_t>(length));
  if (!host::SetOpenFileDialogFolder(dialog_, WStr(folder.c_str()))) return;
  if (changeDir) {
    std::error_code ec;
    // The error-code overload keeps a failed folder change from throwing.
    std::filesystem::current_path(std::filesystem::path(WStr(folder.c_str()).ToUTF8()), ec);
  }
}
