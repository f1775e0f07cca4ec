// A folder history of the host's file dialogs: the folders a dialog was
// opened in and confirmed in, newest first, shown in a drop-down list of
// the dialog; choosing one moves the dialog there.
//
// A list is stored in the host's INI file in the section "<title>
// History": keys Dir1 to Dir20 (the entries) and Mode. The mode is a user
// setting kept with the entries: 1 (the default, also for a missing or
// unreadable value) lets a dialog offer its quick-confirm button, 0 does
// not.
#pragma once

#include <vector>

#include "DialogBox.h"
#include "WStr.h"

class HOST_API HistoryList {
 public:
  static constexpr int kMaxItems = 20;
  static constexpr int kDefaultMode = 1;

  // Names the list and empties it.
  void Init(const MCHAR* title);
  // Replaces the entries and mode by those stored under the title; empty
  // and repeated entries are skipped.
  void LoadItems();
  // Stores the entries and mode under the title (a stored entry beyond the
  // list's count is cleared). FALSE when the INI file cannot be written.
  BOOL SaveList();
  // Puts a folder first (moving it up when present, dropping the oldest
  // beyond kMaxItems); empty text is ignored. The folder is kept as given,
  // without a trailing separator.
  void NewPath(const MCHAR* path);
  // Binds the list to a dialog: the open-file dialog's standard part, the
  // caller's own part and its drop-down list control.
  void SetDlgInfo(HWND dialog, HWND child, int listId);
  // Fills the bound drop-down list with the entries, nothing selected.
  void LoadList();
  // The entry chosen in the bound drop-down list moves the bound dialog to
  // it (when it is an existing folder); with changeDir also the process's
  // working folder.
  void SetPath(BOOL changeDir);

  int GetMode() const { return mode_; }
  void SetMode(int mode) { mode_ = mode; }
  int NumItems() const { return static_cast<int>(items_.size()); }
  const WStr& Item(int i) const { return items_[static_cast<size_t>(i)]; }
  const WStr& Title() const { return title_; }

 private:
  WStr Section() const;

  WStr title_;
  std::vector<WStr> items_;
  int mode_ = kDefaultMode;
  HWND dialog_ = nullptr;
  HWND child_ = nullptr;
  int listId_ = 0;
};
