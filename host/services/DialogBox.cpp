/*
 * Keeps every dialog made through these calls in a map from window handle to its running state.
 * That state is built from the template with one text, check, visibility, list, selection and
 * rectangle entry per control, indexed in the order the template lists the controls. A modal
 * dialog is opened, set up by its procedure, given the queued check-box clicks, recorded, answered
 * and then erased. A modeless one stays in the map until host::DestroyDialogWindow. The control
 * calls look up the handle and then the control id and fail quietly when either is missing.
 * Geometry turns dialog units into pixels with the UI scale and adds child origins up the chain to
 * the screen.
 */
#include "DialogBox.h"

#include <algorithm>
#include <cwchar>
#include <map>

#include "UIRecorder.h"
#include "UIScale.h"
#include "WindowGeometry.h"
#include "WindowRegistry.h"

namespace {

// The live state of one dialog. The per-control vectors are parallel, each indexed by the position
// ControlIndex returns for a control id.
struct RunningDialog {
  const DialogTemplate* dialogTemplate = nullptr;
  // Starts as the template text. CB_SETCURSEL and CB_RESETCONTENT overwrite it for a drop-down
  // list, so it then holds the selected entry.
  std::vector<WStr> texts;  // one per control of the template
  std::vector<bool> checked;
  std::vector<bool> visible;
  std::vector<std::vector<WStr>> items;  // a drop-down list's entries
  // Meaningful only for ComboBox controls; SendDlgItemMessageW sends nothing to any other kind.
  std::vector<int> selected;             // a drop-down list's selection (-1: none)
  // Pixels from DialogUnitsRect at start; MoveDlgItem replaces them with pixel values from the
  // caller.
  std::vector<RECT> rects;               // in the dialog's client coordinates
  HWND parent = nullptr;
  // True only when the template has WS_CHILD and the parent is itself a running dialog; it decides
  // whether origin is relative to the parent and whether a frame is counted.
  bool child = false;
  // Where the client area starts: on the screen (top-level) or in the
  // parent's client area (child); and its size.
  POINT origin;
  LONG width = 0;
  LONG height = 0;
  DLGPROC proc = nullptr;
  // Set only by CreateDialogIndirectParamW; host::DestroyDialogWindow refuses any dialog without
  // it.
  bool modeless = false;
  // Set by EndDialog. The modal loop checks it after each message so that it stops sending
  // WM_COMMAND and WM_CLOSE once the procedure has ended the dialog.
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

// Linear search in template order, so with duplicate ids the first control wins; -1 when the id is
// absent.
int ControlIndex(const RunningDialog& d, int id) {
  const auto& controls = d.dialogTemplate->controls;
  for (size_t i = 0; i < controls.size(); ++i)
    if (controls[i].id == id) return static_cast<int>(i);
  return -1;
}

// Builds the recorded text. Buttons, group boxes and hidden controls are skipped, and check boxes
// get a "[x] " or "[ ] " prefix. For example, a visible static "Name" followed by a checked box
// "Keep" gives "Name\n[x] Keep".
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

// The host's dialog font: its average character is 6 by 12 pixels at
// 100 %; a dialog unit is a quarter of its width and an eighth of its height.
constexpr double kBaseUnitX = 6.0;
constexpr double kBaseUnitY = 12.0;
constexpr double kUnitsPerBaseX = 4.0;
constexpr double kUnitsPerBaseY = 8.0;
// Where a top-level dialog's window opens on the screen, and its frame.
constexpr LONG kTopLevelLeft = 160;
constexpr LONG kTopLevelTop = 120;
constexpr double kFrameWidth = 3.0;
constexpr double kCaptionHeight = 22.0;

// Truncates toward zero. At scale 1.0, 10 units give 10*6/4 = 15 pixels; at 1.5 they give 22.5,
// cut to 22.
LONG DialogUnitsX(int units) {
  return static_cast<LONG>(units * kBaseUnitX * GetUIScaleFactor() / kUnitsPerBaseX);
}
// At scale 1.0, 10 vertical units give 10*12/8 = 15 pixels.
LONG DialogUnitsY(int units) {
  return static_cast<LONG>(units * kBaseUnitY * GetUIScaleFactor() / kUnitsPerBaseY);
}
LONG FrameWidth() { return static_cast<LONG>(kFrameWidth * GetUIScaleFactor()); }
LONG CaptionHeight() { return static_cast<LONG>(kCaptionHeight * GetUIScaleFactor()); }

// Converts the far edges from x + cx and y + cy instead of scaling the size, so adjacent controls
// share an edge after truncation.
RECT DialogUnitsRect(int x, int y, int cx, int cy) {
  return RECT{DialogUnitsX(x), DialogUnitsY(y), DialogUnitsX(x + cx), DialogUnitsY(y + cy)};
}

// Creates or reuses the map entry for hDlg and appends one default entry per template control to
// each per-control vector. A dialog is a child only when its parent is already running, so a child
// must be created after its parent.
void StartRunning(HWND hDlg, const DialogTemplate* dialogTemplate, DLGPROC proc, HWND parent) {
  RunningDialog& d = Running()[hDlg];
  d.dialogTemplate = dialogTemplate;
  d.proc = proc;
  d.parent = parent;
  d.child = (dialogTemplate->style & WS_CHILD) != 0 && FindDialog(parent) != nullptr;
  const RECT place = DialogUnitsRect(dialogTemplate->x, dialogTemplate->y, dialogTemplate->cx, dialogTemplate->cy);
  d.width = place.right - place.left;
  d.height = place.bottom - place.top;
  // A child's client area starts at its template position inside the parent. At scale 1.0 a
  // top-level dialog's client area starts at (160+3, 120+3+22) = (163, 145), inside its frame and
  // caption.
  d.origin = d.child ? POINT{place.left, place.top}
                     : POINT{kTopLevelLeft + FrameWidth(), kTopLevelTop + FrameWidth() + CaptionHeight()};
  for (const DialogControlTemplate& c : dialogTemplate->controls) {
    d.texts.push_back(c.text);
    d.checked.push_back(false);
    d.visible.push_back(true);
    d.items.emplace_back();
    d.selected.push_back(-1);
    d.rects.push_back(DialogUnitsRect(c.x, c.y, c.cx, c.cy));
  }
}

// The client area's origin on the screen.
bool ScreenOrigin(HWND hwnd, POINT& origin) {
  // Walks up the chain of child dialogs and adds each parent's origin. It fails when any dialog in
  // the chain is no longer running.
  const RunningDialog* d = FindDialog(hwnd);
  if (!d) return false;
  origin = d->origin;
  if (!d->child) return true;
  POINT parentOrigin;
  if (!ScreenOrigin(d->parent, parentOrigin)) return false;
  origin.x += parentOrigin.x;
  origin.y += parentOrigin.y;
  return true;
}

}  // namespace

// Modal run: open the window, register it, let the procedure initialise, apply queued clicks,
// record, answer, close, and then erase the entry before destroying the window. The answer the
// recorder gives is used as the result only when the procedure never called EndDialog.
INT_PTR DialogBoxIndirectParamW(HINSTANCE module, const DialogTemplate* dialogTemplate, HWND owner, DLGPROC proc,
                                LPARAM initParam) {
  // Nothing is opened or recorded for a missing template or procedure.
  if (!dialogTemplate || !proc) return -1;
  HWND hDlg = host::OpenWindow(dialogTemplate->caption, L"#32770", owner);
  StartRunning(hDlg, dialogTemplate, proc, owner);

  // Sent before the caption is read, so any caption the procedure sets in WM_INITDIALOG is the one
  // recorded.
  proc(hDlg, WM_INITDIALOG, 0, initParam);
  WStr caption;
  {
    // Captions longer than 1023 characters are recorded cut to what GetWindowTextW fits in this
    // buffer.
    MCHAR buf[1024];
    int n = GetWindowTextW(hDlg, buf, 1024);
    caption = WStr(std::wstring(buf, static_cast<size_t>(n)));
  }
  // The user's clicks on check boxes, queued by a test; a hidden box
  // cannot be clicked.
  for (int id : host::TakeQueuedDialogChecks()) {
    RunningDialog* running = FindDialog(hDlg);
    int at = ControlIndex(*running, id);
    // A queued id is ignored when it matches no control, names something other than a check box,
    // or names a box the procedure hid. Each valid click toggles the box, so the same id queued
    // twice leaves it as it was.
    if (at < 0 || dialogTemplate->controls[static_cast<size_t>(at)].kind != DialogControlKind::CheckBox ||
        !running->visible[static_cast<size_t>(at)])
      continue;
    running->checked[static_cast<size_t>(at)] = !running->checked[static_cast<size_t>(at)];
  }
  // The recorded text reflects the state after WM_INITDIALOG and the queued clicks.
  int answer = host::RecordDialog(dialogTemplate->id, owner, caption, ShownText(*FindDialog(hDlg)));
  // The answer goes as the WM_COMMAND wParam with a high word of 0, so a procedure reading
  // LOWORD(wParam) sees the button id.
  if (!FindDialog(hDlg)->ended) proc(hDlg, WM_COMMAND, static_cast<WPARAM>(answer), 0);
  if (!FindDialog(hDlg)->ended) proc(hDlg, WM_CLOSE, 0, 0);
  RunningDialog* done = FindDialog(hDlg);
  // For example, if the recorder answers IDOK but the procedure calls EndDialog(hDlg, 7), the
  // result is 7. A procedure that never ends the dialog yields IDOK.
  INT_PTR result = done->ended ? done->result : answer;
  Running().erase(hDlg);
  DestroyWindow(hDlg);
  return result;
}

// Only marks the dialog. The modal loop, or nothing for a modeless dialog, acts on the mark
// afterwards.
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

// A missing dialog, null buffer or non-positive maxCount leaves buf untouched and answers 0. An
// unknown id writes an empty string.
UINT GetDlgItemTextW(HWND hDlg, int id, MCHAR* buf, int maxCount) {
  RunningDialog* d = FindDialog(hDlg);
  if (!d || !buf || maxCount <= 0) return 0;
  int at = ControlIndex(*d, id);
  if (at < 0) {
    buf[0] = L'\0';
    return 0;
  }
  const std::wstring& text = d->texts[static_cast<size_t>(at)].str();
  // Leaves room for the terminator. With maxCount 4 and the text "Hello", it copies "Hel" and
  // answers 3.
  size_t n = std::min(text.size(), static_cast<size_t>(maxCount - 1));
  std::wmemcpy(buf, text.c_str(), n);
  buf[n] = L'\0';
  return static_cast<UINT>(n);
}

namespace {

// Yields the index only for an existing check-box control; d is set whenever the dialog is found,
// even when -1 is returned.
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
  // Any value other than BST_CHECKED unchecks the box.
  d->checked[static_cast<size_t>(at)] = check == BST_CHECKED;
  return TRUE;
}

// An unknown dialog, an unknown id or a control that is not a check box all read as unchecked.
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

// Only checks both handles; the window is not moved.
BOOL CenterWindow(HWND hwnd, HWND parent) { return IsWindow(hwnd) && IsWindow(parent) ? TRUE : FALSE; }

namespace {

// Handles the drop-down list messages on the control at index at. The items and selection live in
// the running dialog's parallel vectors.
LRESULT ComboBoxMessage(RunningDialog& d, size_t at, UINT message, WPARAM wParam, LPARAM lParam) {
  std::vector<WStr>& items = d.items[at];
  // Computed once from the item count before the message runs. A wParam of -1 is a huge unsigned
  // value, so it counts as out of range.
  const bool inRange = wParam < items.size();
  switch (message) {
    case CB_ADDSTRING:
      if (!lParam) return CB_ERR;
      items.emplace_back(reinterpret_cast<const MCHAR*>(lParam));
      // Answers the new item's zero-based index: the third item added gets 2.
      return static_cast<LRESULT>(items.size() - 1);
    case CB_GETCOUNT:
      return static_cast<LRESULT>(items.size());
    case CB_GETCURSEL:
      return d.selected[at];
    // Mirrors the chosen item into the control's text, so ShownText and GetDlgItemTextW report the
    // selection.
    case CB_SETCURSEL:
      // An index out of range clears the selection, as on the platform.
      d.selected[at] = inRange ? static_cast<int>(wParam) : -1;
      d.texts[at] = inRange ? items[wParam] : WStr();
      // With three items, CB_SETCURSEL 5 clears the selection and text and answers CB_ERR.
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
    // Empties the list and also clears the selection and text, so nothing stale is shown.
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
  // Messages to any control that is not a drop-down list answer 0 without effect.
  if (d->dialogTemplate->controls[static_cast<size_t>(at)].kind != DialogControlKind::ComboBox) return 0;
  return ComboBoxMessage(*d, static_cast<size_t>(at), message, wParam, lParam);
}

// Calls the procedure directly and synchronously.
LRESULT SendMessageW(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  RunningDialog* d = FindDialog(hwnd);
  if (!d || !d->proc) return 0;
  return d->proc(hwnd, message, wParam, lParam);
}

// Opens and registers the dialog like the modal path but neither records nor answers it; the
// caller later ends it with host::DestroyDialogWindow.
HWND CreateDialogIndirectParamW(HINSTANCE /*module*/, const DialogTemplate* dialogTemplate, HWND parent, DLGPROC proc,
                                LPARAM initParam) {
  if (!dialogTemplate || !proc) return nullptr;
  HWND hDlg = host::OpenWindow(dialogTemplate->caption, L"#32770", parent);
  StartRunning(hDlg, dialogTemplate, proc, parent);
  // Marked before WM_INITDIALOG, so the procedure may already treat the dialog as modeless while
  // it initialises.
  Running()[hDlg].modeless = true;
  proc(hDlg, WM_INITDIALOG, 0, initParam);
  return hDlg;
}

// For a top-level dialog at scale 1.0 with client size w by h, this gives (160, 120, 166+w,
// 148+h), framing the client area. A child has no frame or caption, so its window rectangle is its
// client area on the screen.
BOOL GetWindowRect(HWND hwnd, RECT* rect) {
  POINT origin;
  const RunningDialog* d = FindDialog(hwnd);
  if (!d || !rect || !ScreenOrigin(hwnd, origin)) return FALSE;
  const LONG frame = d->child ? 0 : FrameWidth();
  const LONG caption = d->child ? 0 : CaptionHeight();
  *rect = RECT{origin.x - frame, origin.y - frame - caption, origin.x + d->width + frame, origin.y + d->height + frame};
  return TRUE;
}

// Client coordinates always start at (0, 0); the size is the one set at start or by
// host::ResizeDialog.
BOOL GetClientRect(HWND hwnd, RECT* rect) {
  const RunningDialog* d = FindDialog(hwnd);
  if (!d || !rect) return FALSE;
  *rect = RECT{0, 0, d->width, d->height};
  return TRUE;
}

// Shifts the points by the difference between the two client origins. For example, a child whose
// client area starts at (10, 20) inside its parent maps to the parent by adding (10, 20).
int MapWindowPoints(HWND from, HWND to, POINT* points, UINT count) {
  POINT fromOrigin, toOrigin;
  if (from && !ScreenOrigin(from, fromOrigin)) return 0;
  if (to && !ScreenOrigin(to, toOrigin)) return 0;
  const LONG dx = fromOrigin.x - toOrigin.x;
  const LONG dy = fromOrigin.y - toOrigin.y;
  for (UINT i = 0; points && i < count; ++i) {
    points[i].x += dx;
    points[i].y += dy;
  }
  // Packs the x shift into the low word and the y shift into the high word, 16 bits each: (10, 20)
  // becomes 0x0014000A.
  return static_cast<int>((static_cast<DWORD>(dx) & 0xffff) | ((static_cast<DWORD>(dy) & 0xffff) << 16));
}

// Converts each edge as an absolute dialog-unit coordinate with the current UI scale.
BOOL MapDialogRect(HWND hDlg, RECT* rect) {
  if (!FindDialog(hDlg) || !rect) return FALSE;
  *rect = RECT{DialogUnitsX(rect->left), DialogUnitsY(rect->top), DialogUnitsX(rect->right),
               DialogUnitsY(rect->bottom)};
  return TRUE;
}

BOOL GetDlgItemRect(HWND hDlg, int id, RECT* rect) {
  const RunningDialog* d = FindDialog(hDlg);
  POINT origin;
  if (!d || !rect || !ScreenOrigin(hDlg, origin)) return FALSE;
  const int at = ControlIndex(*d, id);
  if (at < 0) return FALSE;
  // The stored rectangle is in client coordinates, so the client area's screen origin is added to
  // give screen coordinates.
  const RECT& r = d->rects[static_cast<size_t>(at)];
  *rect = RECT{r.left + origin.x, r.top + origin.y, r.right + origin.x, r.bottom + origin.y};
  return TRUE;
}

BOOL MoveDlgItem(HWND hDlg, int id, int x, int y, int width, int height) {
  RunningDialog* d = FindDialog(hDlg);
  if (!d) return FALSE;
  const int at = ControlIndex(*d, id);
  if (at < 0) return FALSE;
  // Takes pixels in client coordinates and replaces the stored rectangle; the size is turned into
  // far edges.
  d->rects[static_cast<size_t>(at)] = RECT{x, y, x + width, y + height};
  return TRUE;
}

namespace host {

// Only changes the stored client size and tells the procedure. No control moves unless the
// procedure answers WM_SIZE by moving them.
BOOL ResizeDialog(HWND hDlg, int width, int height) {
  RunningDialog* d = FindDialog(hDlg);
  if (!d || width < 0 || height < 0) return FALSE;
  d->width = width;
  d->height = height;
  DLGPROC proc = d->proc;
  // The width and height go in the low and high words of lParam, each cut to 16 bits.
  if (proc)
    proc(hDlg, WM_SIZE, SIZE_RESTORED, MAKELPARAM(static_cast<WORD>(width), static_cast<WORD>(height)));
  return TRUE;
}

// Writes one line per template control in template order, "id left,top,right,bottom", with "
// hidden" for a hidden control. The edges are shifted as MapWindowPoints maps this dialog to
// relativeTo, which is the dialog itself when relativeTo is null.
WStr DialogLayoutText(HWND hDlg, HWND relativeTo) {
  const RunningDialog* d = FindDialog(hDlg);
  if (!d) return WStr();
  POINT shift;
  MapWindowPoints(hDlg, relativeTo ? relativeTo : hDlg, &shift, 1);
  WStr text;
  const auto& controls = d->dialogTemplate->controls;
  for (size_t i = 0; i < controls.size(); ++i) {
    const RECT& r = d->rects[i];
    WStr line;
    line.printf(L"%d %d,%d,%d,%d%ls\n", controls[i].id, r.left + shift.x, r.top + shift.y, r.right + shift.x,
                r.bottom + shift.y, d->visible[i] ? L"" : L" hidden");
    text += line;
  }
  return text;
}

// The GetDlgItem null test: TRUE when the dialog runs and has a control with this id.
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

// Refuses modal dialogs, which end inside DialogBoxIndirectParamW.
BOOL DestroyDialogWindow(HWND hDlg) {
  RunningDialog* d = FindDialog(hDlg);
  if (!d || !d->modeless) return FALSE;
  DLGPROC proc = d->proc;
  // Sent before the entry is erased, so the procedure can still read its controls while handling
  // WM_DESTROY.
  proc(hDlg, WM_DESTROY, 0, 0);
  Running().erase(hDlg);
  DestroyWindow(hDlg);
  return TRUE;
}

}  // namespace host
