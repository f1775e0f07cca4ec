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
    if (controls[i].kind == DialogControlKind::Button) continue;
    if (!first) text += L"\n";
    text += d.texts[i];
    first = false;
  }
  return text;
}

}  // namespace

INT_PTR DialogBoxIndirectParamW(HINSTANCE module, const DialogTemplate* dialogTemplate, HWND owner, DLGPROC proc,
                                LPARAM initParam) {
  if (!dialogTemplate || !proc) return -1;
  HWND hDlg = host::OpenWindow(dialogTemplate->caption, L"#32770", owner);
  RunningDialog& d = Running()[hDlg];
  d.dialogTemplate = dialogTemplate;
  for (const DialogControlTemplate& c : dialogTemplate->controls) d.texts.push_back(c.text);

  proc(hDlg, WM_INITDIALOG, 0, initParam);
  WStr caption;
  {
    MCHAR buf[1024];
    int n = GetWindowTextW(hDlg, buf, 1024);
    caption = WStr(std::wstring(buf, static_cast<size_t>(n)));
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

HWND GetParent(HWND hwnd) { return host::WindowOwner(hwnd); }

BOOL CenterWindow(HWND hwnd, HWND parent) { return IsWindow(hwnd) && IsWindow(parent) ? TRUE : FALSE; }
