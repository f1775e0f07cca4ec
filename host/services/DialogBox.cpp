#include "DialogBox.h"

#include <algorithm>
#include <cwchar>
#include <map>

#include "UIRecorder.h"
#include "WindowRegistry.h"

namespace {

struct RunningDialog {
  const DialogTemplate* dialogTemplate = nullptr;
  std::vector<WStr> texts;  // one per control of the template
  std::vector<bool> checked;
  std::vector<bool> visible;
  std::vector<std::vector<WStr>> items;  // a drop-down list's entries
  std::vector<int> selected;             // a drop-down list's selection (-1: none)
  DLGPROC proc = nullptr;
  bool modeless = false;
  bool ended = false;
  INT_PTR result = 0;
};

std::map<HWND, RunningDialog>& Running() {
  static std::map<HWND, RunningDialog> dialogs;
  return dialogs;
}

RunningDialog* FindDialog(HWND hDlg) {
  auto it = Running().find(hDlg);
  return it == Running().end() ? nullptr : &it->second;
}

int ControlIndex(const RunningDialog& d, int id) {
  const auto& controls = d.dialogTemplate->controls;
  for (size_t i = 0; i < controls.size(); ++i)
    if (controls[i].id == id) return static_cast<int>(i);
  return -1;
}

WStr ShownText(const RunningDialog& d) {
  WStr text;
  bool first = true;
  const auto& controls = d.dialogTemplate->controls;
  for (size_t i = 0; i < controls.size(); ++i) {
    DialogControlKind kind = controls[i].kind;
    if (kind == DialogControlKind::Button || kind == DialogControlKind::GroupBox || !d.visible[i]) continue;
    if (!first) text += L"\n";
    if (kind == DialogControlKind::CheckBox) text += d.checked[i] ? L"[x] " : L"[ ] ";
    text += d.texts[i];
    first = false;
  }
  return text;
}

void StartRunning(HWND hDlg, const DialogTemplate* dialogTemplate, DLGPROC proc) {
  RunningDialog& d = Running()[hDlg];
  d.dialogTemplate = dialogTemplate;
  d.proc = proc;
  for (const DialogControlTemplate& c : dialogTemplate->controls) {
    d.texts.push_back(c.text);
    d.checked.push_back(false);
    d.visible.push_back(true);
    d.items.emplace_back();
    d.selected.push_back(-1);
  }
}

}  // namespace

INT_PTR DialogBoxIndirectParamW(HINSTANCE module, const DialogTemplate* dialogTemplate, HWND owner, DLGPROC proc,
                                LPARAM initParam) {
  if (!dialogTemplate || !proc) return -1;
  HWND hDlg = host::OpenWindow(dialogTemplate->caption, L"#32770", owner);
  StartRunning(hDlg, dialogTemplate, proc);

  proc(hDlg, WM_INITDIALOG, 0, initParam);
  WStr caption;
  {
    MCHAR buf[1024];
    int n = GetWindowTextW(hDlg, buf, 1024);
    caption = WStr(std::wstring(buf, static_cast<size_t>(n)));
  }
  // The user's clicks on check boxes, queued by a test; a hidden box
  // cannot be clicked.
  for (int id : host::TakeQueuedDialogChecks()) {
    RunningDialog* running = FindDialog(hDlg);
    int at = ControlIndex(*running, id);
    if (at < 0 || dialogTemplate->controls[static_cast<size_t>(at)].kind != DialogControlKind::CheckBox ||
        !running->visible[static_cast<size_t>(at)])
      continue;
    running->checked[static_cast<size_t>(at)] = !running->checked[static_cast<size_t>(at)];
  }
  int answer = host::RecordDialog(dialogTemplate->id, owner, caption, ShownText(*FindDialog(hDlg)));
  if (!FindDialog(hDlg)->ended) proc(hDlg, WM_COMMAND, static_cast<WPARAM>(answer), 0);
  if (!FindDialog(hDlg)->ended) proc(hDlg, WM_CLOSE, 0, 0);
  RunningDialog* done = FindDialog(hDlg);
  INT_PTR result = done->ended ? done->result : answer;
  Running().erase(hDlg);
  DestroyWindow(hDlg);
  return result;
}

BOOL EndDialog(HWND hDlg, INT_PTR result) {
  RunningDialog* d = FindDialog(hDlg);
  if (!d) return FALSE;
  d->ended = true;
  d->result = result;
  return TRUE;
}

BOOL SetDlgItemTextW(HWND hDlg, int id, const MCHAR* text) {
  RunningDialog* d = FindDialog(hDlg);
  if (!d) return FALSE;
  int at = ControlIndex(*d, id);
  if (at < 0) return FALSE;
  d->texts[static_cast<size_t>(at)] = WStr(text);
  return TRUE;
}

UINT GetDlgItemTextW(HWND hDlg, int id, MCHAR* buf, int maxCount) {
  RunningDialog* d = FindDialog(hDlg);
  if (!d || !buf || maxCount <= 0) return 0;
  int at = ControlIndex(*d, id);
  if (at < 0) {
    buf[0] = L'\0';
    return 0;
  }
  const std::wstring& text = d->texts[static_cast<size_t>(at)].str();
  size_t n = std::min(text.size(), static_cast<size_t>(maxCount - 1));
  std::wmemcpy(buf, text.c_str(), n);
  buf[n] = L'\0';
  return static_cast<UINT>(n);
}

namespace {

int CheckBoxIndex(HWND hDlg, int id, RunningDialog*& d) {
  d = FindDialog(hDlg);
  if (!d) return -1;
  int at = ControlIndex(*d, id);
  if (at < 0 || d->dialogTemplate->controls[static_cast<size_t>(at)].kind != DialogControlKind::CheckBox) return -1;
  return at;
}

}  // namespace

BOOL CheckDlgButton(HWND hDlg, int id, UINT check) {
  RunningDialog* d = nullptr;
  int at = CheckBoxIndex(hDlg, id, d);
  if (at < 0) return FALSE;
  d->checked[static_cast<size_t>(at)] = check == BST_CHECKED;
  return TRUE;
}

UINT IsDlgButtonChecked(HWND hDlg, int id) {
  RunningDialog* d = nullptr;
  int at = CheckBoxIndex(hDlg, id, d);
  return at >= 0 && d->checked[static_cast<size_t>(at)] ? BST_CHECKED : BST_UNCHECKED;
}

BOOL ShowDlgItem(HWND hDlg, int id, BOOL show) {
  RunningDialog* d = FindDialog(hDlg);
  if (!d) return FALSE;
  int at = ControlIndex(*d, id);
  if (at < 0) return FALSE;
  d->visible[static_cast<size_t>(at)] = show != FALSE;
  return TRUE;
}

HWND GetParent(HWND hwnd) { return host::WindowOwner(hwnd); }

BOOL CenterWindow(HWND hwnd, HWND parent) { return IsWindow(hwnd) && IsWindow(parent) ? TRUE : FALSE; }

namespace {

LRESULT ComboBoxMessage(RunningDialog& d, size_t at, UINT message, WPARAM wParam, LPARAM lParam) {
  std::vector<WStr>& items = d.items[at];
  const bool inRange = wParam < items.size();
  switch (message) {
    case CB_ADDSTRING:
      if (!lParam) return CB_ERR;
      items.emplace_back(reinterpret_cast<const MCHAR*>(lParam));
      return static_cast<LRESULT>(items.size() - 1);
    case CB_GETCOUNT:
      return static_cast<LRESULT>(items.size());
    case CB_GETCURSEL:
      return d.selected[at];
    case CB_SETCURSEL:
      // An index out of range clears the selection, as on the platform.
      d.selected[at] = inRange ? static_cast<int>(wParam) : -1;
      d.texts[at] = inRange ? items[wParam] : WStr();
      return inRange ? static_cast<LRESULT>(wParam) : CB_ERR;
    case CB_GETLBTEXTLEN:
      return inRange ? static_cast<LRESULT>(items[wParam].Length()) : CB_ERR;
    case CB_GETLBTEXT: {
      if (!inRange || !lParam) return CB_ERR;
      const std::wstring& text = items[wParam].str();
      MCHAR* buf = reinterpret_cast<MCHAR*>(lParam);
      std::wmemcpy(buf, text.c_str(), text.size());
      buf[text.size()] = L'\0';
      return static_cast<LRESULT>(text.size());
    }
    case CB_RESETCONTENT:
      items.clear();
      d.selected[at] = -1;
      d.texts[at] = WStr();
      return 0;
    default:
      return 0;
  }
}

}  // namespace

LRESULT SendDlgItemMessageW(HWND hDlg, int id, UINT message, WPARAM wParam, LPARAM lParam) {
  RunningDialog* d = FindDialog(hDlg);
  if (!d) return 0;
  int at = ControlIndex(*d, id);
  if (at < 0) return 0;
  if (d->dialogTemplate->controls[static_cast<size_t>(at)].kind != DialogControlKind::ComboBox) return 0;
  return ComboBoxMessage(*d, static_cast<size_t>(at), message, wParam, lParam);
}

LRESULT SendMessageW(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  RunningDialog* d = FindDialog(hwnd);
  if (!d || !d->proc) return 0;
  return d->proc(hwnd, message, wParam, lParam);
}

HWND CreateDialogIndirectParamW(HINSTANCE /*module*/, const DialogTemplate* dialogTemplate, HWND parent, DLGPROC proc,
                                LPARAM initParam) {
  if (!dialogTemplate || !proc) return nullptr;
  HWND hDlg = host::OpenWindow(dialogTemplate->caption, L"#32770", parent);
  StartRunning(hDlg, dialogTemplate, proc);
  Running()[hDlg].modeless = true;
  proc(hDlg, WM_INITDIALOG, 0, initParam);
  return hDlg;
}

namespace host {

BOOL HasDlgItem(HWND hDlg, int id) {
  RunningDialog* d = FindDialog(hDlg);
  return d && ControlIndex(*d, id) >= 0 ? TRUE : FALSE;
}

BOOL IsDlgItemVisible(HWND hDlg, int id) {
  RunningDialog* d = FindDialog(hDlg);
  if (!d) return FALSE;
  int at = ControlIndex(*d, id);
  return at >= 0 && d->visible[static_cast<size_t>(at)] ? TRUE : FALSE;
}

BOOL DestroyDialogWindow(HWND hDlg) {
  RunningDialog* d = FindDialog(hDlg);
  if (!d || !d->modeless) return FALSE;
  DLGPROC proc = d->proc;
  proc(hDlg, WM_DESTROY, 0, 0);
  Running().erase(hDlg);
  DestroyWindow(hDlg);
  return TRUE;
}

}  // namespace host
