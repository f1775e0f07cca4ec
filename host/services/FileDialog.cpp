/*
 * Runs an open-file dialog without a screen. A standard part is made as a modeless dialog from a
 * generated template, with a modeless child from the caller's hook template placed inside it when
 * there is one. The file pick, dialog actions and answer queued in the UI recorder are replayed
 * against it, with posted messages delivered between steps. The layout is recorded and both
 * windows are destroyed. State per standard part lives in a map keyed by its handle, and each hook
 * procedure is kept in a separate map keyed by its hook dialog.
 */
#include "FileDialog.h"

#include <algorithm>
#include <cwchar>
#include <filesystem>
#include <map>

#include "PostedMessages.h"
#include "UIRecorder.h"
#include "UIScale.h"
#include "WindowGeometry.h"
#include "WindowRegistry.h"

namespace fs = std::filesystem;

namespace {

// The read buffer for control text, so longer texts are read cut to 32767 characters.
constexpr int kMaxFieldLength = 32768;
// The high word of a WM_COMMAND that reports a button click.
constexpr WORD kButtonClicked = 0;

// A running open-file dialog: its description, the caller's part, and how
// it ended.
struct OpenDialogState {
  const OpenFileDialog* description = nullptr;
  // Null when the caller gave no hook or no hook template.
  HWND hookDialog = nullptr;
  // The client size at the last layout. LayOutStandardPart moves the controls by the difference
  // from it.
  RECT client;          // the client size the standard part laid out for
  LONG minWidth = 0;    // the size it opened with: the smallest it takes
  LONG minHeight = 0;
  // Makes ScaleOpenFileDialogToolbar scale the toolbar only once.
  bool toolbarScaled = false;
  // Set by Cancel or a successful OK. Once set, no more queued actions run and OK is not pressed
  // again.
  bool done = false;
  bool confirmed = false;
  // One full path for one file. For several files, the folder comes first and the bare names
  // follow.
  std::vector<WStr> result;
};

std::map<HWND, OpenDialogState>& OpenDialogs() {
  static std::map<HWND, OpenDialogState> dialogs;
  return dialogs;
}

OpenDialogState* FindOpenDialog(HWND hwnd) {
  auto it = OpenDialogs().find(hwnd);
  return it == OpenDialogs().end() ? nullptr : &it->second;
}

// Each hook is stored on its dialog's WM_INITDIALOG and dropped on WM_DESTROY.
std::map<HWND, LPOFNHOOKPROC>& Hooks() {
  static std::map<HWND, LPOFNHOOKPROC> hooks;
  return hooks;
}

fs::path ToPath(const WStr& text) { return fs::path(text.ToUTF8()); }
// Normalises lexically, so "a/./b/../c" becomes "a/c" without touching the file system.
WStr FromPath(const fs::path& path) { return WStr::FromUTF8(path.lexically_normal().string()); }

bool IsExistingFile(const fs::path& path) {
  std::error_code ec;
  return fs::is_regular_file(path, ec);
}

// An empty path counts as no folder.
bool IsExistingFolder(const fs::path& path) {
  std::error_code ec;
  return !path.empty() && fs::is_directory(path, ec);
}

// Falls back to the path as given when it cannot be made absolute.
fs::path Absolute(const fs::path& path) {
  std::error_code ec;
  fs::path full = fs::absolute(path, ec);
  return ec ? path : full;
}

// The toolbar's buttons as the platform draws them at 100 %.
constexpr LONG kToolbarWidth = 92;
constexpr LONG kToolbarHeight = 22;

// How a control of the standard part follows a resize of the dialog.
enum Anchor : unsigned { kStretchX = 1, kStretchY = 2, kFollowRight = 4, kFollowBottom = 8 };

struct StandardControl {
  DialogControlTemplate control;
  // A combination of Anchor flags. A stretch flag moves only the far edge; a follow flag moves
  // both edges of that axis.
  unsigned anchor;
};

// Positions are in dialog units, relative to the place where the standard part starts.
const std::vector<StandardControl>& StandardControls() {
  static const std::vector<StandardControl> controls = {
      {{kFileDialogLookIn, DialogControlKind::ComboBox, WStr(), 45, 4, 150, 12, WS_TABSTOP}, kStretchX},
      {{kFileDialogToolbar, DialogControlKind::Static, WStr(), 200, 4, 70, 14, 0}, kFollowRight},
      {{kFileDialogPlacesBar, DialogControlKind::Static, WStr(), 4, 20, 40, 85, 0}, kStretchY},
      {{kFileDialogFileList, DialogControlKind::Static, WStr(), 48, 20, 222, 50, 0}, kStretchX | kStretchY},
      {{kFileDialogFileNameField, DialogControlKind::ComboBox, WStr(), 100, 74, 115, 12, WS_TABSTOP},
       kStretchX | kFollowBottom},
      {{IDOK, DialogControlKind::Button, L"Open", 220, 74, 50, 14, BS_DEFPUSHBUTTON | WS_TABSTOP},
       kFollowRight | kFollowBottom},
      {{IDCANCEL, DialogControlKind::Button, L"Cancel", 220, 91, 50, 14, WS_TABSTOP}, kFollowRight | kFollowBottom},
  };
  return controls;
}

// The standard part's own size in dialog units.
constexpr int kStandardWidth = 274;
constexpr int kStandardHeight = 109;

// The standard part's template: its controls at the caller's placeholder,
// its client area holding the caller's template as well.
DialogTemplate StandardTemplate(const DialogTemplate* hookTemplate) {
  // When a hook template is given, the standard controls are shifted to its kFileDialogPlaceholder
  // control, and the last such control wins. The client area is grown to hold both parts. For
  // example, a hook template at (0,0) sized 200x100 with its placeholder at (10,30) gives a shift
  // of (10,30) and a size of max(200, 284) by max(100, 139) = 284x139.
  DialogTemplate d;
  d.caption = L"Open";
  d.style = WS_POPUP | WS_CAPTION | WS_SYSMENU;
  int dx = 0, dy = 0;
  d.cx = kStandardWidth;
  d.cy = kStandardHeight;
  if (hookTemplate) {
    for (const DialogControlTemplate& c : hookTemplate->controls) {
      if (c.id != kFileDialogPlaceholder) continue;
      dx = c.x;
      dy = c.y;
    }
    d.cx = std::max(hookTemplate->x + hookTemplate->cx, dx + kStandardWidth);
    d.cy = std::max(hookTemplate->y + hookTemplate->cy, dy + kStandardHeight);
  }
  for (const StandardControl& s : StandardControls()) {
    DialogControlTemplate c = s.control;
    c.x += dx;
    c.y += dy;
    d.controls.push_back(c);
  }
  return d;
}

// A control's place in its dialog's client coordinates.
RECT ClientPlace(HWND dialog, int id) {
  // Reads the control's screen rectangle and maps its two corners into the dialog's client
  // coordinates.
  RECT r;
  GetDlgItemRect(dialog, id, &r);
  MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&r), 2);
  return r;
}

void PlaceControl(HWND dialog, int id, const RECT& r) {
  MoveDlgItem(dialog, id, r.left, r.top, r.right - r.left, r.bottom - r.top);
}

// The platform draws the toolbar at 100 %, at the right end of its place.
void PlaceUnscaledToolbar(HWND standard) {
  RECT r = ClientPlace(standard, kFileDialogToolbar);
  // Keeps the place's top and right edges and sets the size to 92x22 pixels, whatever the UI
  // scale.
  PlaceControl(standard, kFileDialogToolbar, RECT{r.right - kToolbarWidth, r.top, r.right, r.top + kToolbarHeight});
}

// The standard part's answer to a new client size: its controls follow,
// then the caller's child takes the whole client area.
void LayOutStandardPart(HWND standard, OpenDialogState& state) {
  // For example, at scale 1.0 the plain standard part opens at 411x163 pixels. Resizing it to
  // 511x203 gives dx 100 and dy 40: the file list grows 100 wider and 40 taller, while OK and
  // Cancel move 100 right and 40 down.
  RECT client;
  GetClientRect(standard, &client);
  const LONG dx = client.right - state.client.right;
  const LONG dy = client.bottom - state.client.bottom;
  // Stored before the controls move, so the next resize is measured from this size.
  state.client = client;
  for (const StandardControl& s : StandardControls()) {
    RECT r = ClientPlace(standard, s.control.id);
    if (s.anchor & kStretchX) r.right += dx;
    if (s.anchor & kStretchY) r.bottom += dy;
    if (s.anchor & kFollowRight) {
      r.left += dx;
      r.right += dx;
    }
    if (s.anchor & kFollowBottom) {
      r.top += dy;
      r.bottom += dy;
    }
    PlaceControl(standard, s.control.id, r);
  }
  // The hook dialog is sized to the whole client area and gets its own WM_SIZE.
  if (state.hookDialog) host::ResizeDialog(state.hookDialog, client.right, client.bottom);
}

// Starts with a "client W,H" line, then the standard part's controls, then the hook dialog's
// controls, the latter measured relative to the standard part.
WStr LayoutText(HWND standard, const OpenDialogState& state) {
  RECT client;
  GetClientRect(standard, &client);
  WStr text;
  text.printf(L"client %d,%d\n", client.right, client.bottom);
  text += host::DialogLayoutText(standard, standard);
  if (state.hookDialog) text += host::DialogLayoutText(state.hookDialog, standard);
  return text;
}

WStr ControlText(HWND dialog, int id) {
  std::vector<MCHAR> buf(kMaxFieldLength);
  UINT n = GetDlgItemTextW(dialog, id, buf.data(), kMaxFieldLength);
  return WStr(std::wstring(buf.data(), n));
}

// Answers the size needed with the terminator both when it fits and when it does not. For "abc",
// size 3 copies nothing and answers 4; size 4 copies it and answers 4.
LRESULT CopyAnswer(const WStr& text, WPARAM size, LPARAM buffer) {
  const size_t needed = static_cast<size_t>(text.Length()) + 1;
  if (!buffer || size < needed) return static_cast<LRESULT>(needed);
  MCHAR* out = reinterpret_cast<MCHAR*>(buffer);
  std::wmemcpy(out, text.data(), needed - 1);
  out[needed - 1] = L'\0';
  return static_cast<LRESULT>(needed);
}

// Sends nothing and answers 0 when there is no hook dialog. pszFile points at file's text for the
// duration of the call.
LRESULT Notify(HWND standard, OpenDialogState& state, UINT code, const WStr& file = WStr()) {
  if (!state.hookDialog) return 0;
  OFNOTIFY notify;
  notify.hdr.hwndFrom = standard;
  notify.hdr.code = code;
  notify.lpOFN = state.description;
  notify.pszFile = file.data();
  return SendMessageW(state.hookDialog, WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&notify));
}

// The names in the file-name field: one name, or several in quotes.
std::vector<WStr> FieldNames(const WStr& field) {
  const std::wstring& text = field.str();
  std::vector<WStr> names;
  // Without quotes, the whole field is one name, or no name when it is empty.
  if (text.find(L'"') == std::wstring::npos) {
    if (!text.empty()) names.emplace_back(field);
    return names;
  }
  size_t at = 0;
  // Takes each closed pair of quotes. An unclosed trailing quote ends the scan, empty quotes give
  // no name, and text outside quotes is ignored: "\"a\" x \"b\" \"" gives a and b.
  while ((at = text.find(L'"', at)) != std::wstring::npos) {
    const size_t end = text.find(L'"', at + 1);
    if (end == std::wstring::npos) break;
    if (end > at + 1) names.emplace_back(text.substr(at + 1, end - at - 1).c_str());
    at = end + 1;
  }
  return names;
}

// OK: the files the field names, checked as the dialog asks (they exist,
// one unless several are allowed, all in one folder).
void Confirm(HWND standard, OpenDialogState& state) {
  // Returns early without setting done on any failed check, so the dialog stays open and later
  // queued actions still run.
  const std::vector<WStr> names = FieldNames(ControlText(standard, kFileDialogFileNameField));
  if (names.empty()) return;
  if (names.size() > 1 && !state.description->multipleSelection) return;
  const fs::path folder = ToPath(ControlText(standard, kFileDialogLookIn));
  std::vector<fs::path> files;
  for (const WStr& name : names) {
    // Names are resolved against the Look In folder, then made absolute against the working
    // directory when that folder is relative or empty.
    const fs::path file = Absolute(folder / ToPath(name)).lexically_normal();
    if (!IsExistingFile(file)) return;
    // Every file must share the first file's folder.
    if (!files.empty() && file.parent_path() != files.front().parent_path()) return;
    files.push_back(file);
  }
  // Sent with the first file before the result is stored; the hook's answer does not stop the OK.
  Notify(standard, state, CDN_FILEOK, FromPath(files.front()));
  state.result.clear();
  if (files.size() == 1) {
    state.result.push_back(FromPath(files.front()));
  } else {
    state.result.push_back(FromPath(files.front().parent_path()));
    for (const fs::path& file : files) state.result.push_back(WStr::FromUTF8(file.filename().string()));
  }
  state.done = true;
  state.confirmed = true;
}

INT_PTR StandardProc(HWND standard, UINT message, WPARAM wParam, LPARAM lParam) {
  OpenDialogState* state = FindOpenDialog(standard);
  if (!state) return 0;
  switch (message) {
    // Answers the file-name field as it stands, quotes included.
    case CDM_GETSPEC:
      return CopyAnswer(ControlText(standard, kFileDialogFileNameField), wParam, lParam);
    case CDM_GETFOLDERPATH: {
      const WStr folder = ControlText(standard, kFileDialogLookIn);
      // -1 when no folder is shown.
      return folder.Length() == 0 ? -1 : CopyAnswer(folder, wParam, lParam);
    }
    case WM_SIZE:
      LayOutStandardPart(standard, *state);
      return 0;
    case WM_COMMAND:
      if (LOWORD(wParam) == IDOK && !state->done) Confirm(standard, *state);
      // Cancel only marks the dialog done, so confirmed stays false and no result is handed back.
      if (LOWORD(wParam) == IDCANCEL) state->done = true;
      return 0;
    default:
      return 0;
  }
}

// Passes the caller's part's messages to its hook.
INT_PTR HookProc(HWND hookDialog, UINT message, WPARAM wParam, LPARAM lParam) {
  // Relies on the initParam being the OpenFileDialog, as ShowOpenFileDialog passes it.
  if (message == WM_INITDIALOG) Hooks()[hookDialog] = reinterpret_cast<const OpenFileDialog*>(lParam)->hook;
  auto it = Hooks().find(hookDialog);
  if (it == Hooks().end()) return 0;
  LPOFNHOOKPROC hook = it->second;
  // The hook is copied out before the entry is dropped, so it still receives WM_DESTROY.
  if (message == WM_DESTROY) Hooks().erase(it);
  return static_cast<INT_PTR>(hook(hookDialog, message, wParam, lParam));
}

// Uses the folder itself when it exists, else its parent (as for a file path), else "".
WStr StartFolder(const WStr& initial) {
  const fs::path path = ToPath(initial);
  if (IsExistingFolder(path)) return FromPath(Absolute(path));
  if (IsExistingFolder(path.parent_path())) return FromPath(Absolute(path.parent_path()));
  return WStr();
}

// Sends CDN_FOLDERCHANGE only when the shown folder actually changes.
void MoveToFolder(HWND standard, OpenDialogState& state, const WStr& folder) {
  if (ControlText(standard, kFileDialogLookIn) == folder) return;
  SetDlgItemTextW(standard, kFileDialogLookIn, folder.data());
  Notify(standard, state, CDN_FOLDERCHANGE);
}

// The user picks files: full paths in their folder, names in the folder
// shown. A pick the dialog does not allow is not entered.
void EnterFileChoice(HWND standard, OpenDialogState& state, const std::vector<WStr>& picked) {
  // Absolute picks set the Look In folder and enter their file names. Relative picks are entered
  // as they are, in the folder already shown. Two absolute picks in different folders enter
  // nothing. For example, /d/a.txt and /d/b.txt give Look In /d and a field of "\"a.txt\"
  // \"b.txt\" ".
  if (picked.empty() || (picked.size() > 1 && !state.description->multipleSelection)) return;
  fs::path folder;
  std::vector<WStr> names;
  for (const WStr& pick : picked) {
    const fs::path path = ToPath(pick);
    if (!path.is_absolute()) {
      names.push_back(pick);
      continue;
    }
    const fs::path parent = path.lexically_normal().parent_path();
    if (!folder.empty() && parent != folder) return;
    folder = parent;
    names.push_back(WStr::FromUTF8(path.filename().string()));
  }
  if (!folder.empty()) {
    if (names.size() != picked.size()) return;
    MoveToFolder(standard, state, FromPath(folder));
  }
  WStr field;
  if (names.size() == 1) {
    field = names.front();
  } else {
    for (const WStr& name : names) field += WStr(L"\"") + name + L"\" ";
  }
  SetDlgItemTextW(standard, kFileDialogFileNameField, field.data());
}

void RunAction(const host::DialogAction& action, HWND standard, const OpenDialogState& state) {
  // A resize never goes below the size the dialog opened with.
  if (action.kind == host::DialogActionKind::Resize) {
    host::ResizeDialog(standard, std::max<LONG>(action.width, state.minWidth),
                       std::max<LONG>(action.height, state.minHeight));
    return;
  }
  HWND hookDialog = state.hookDialog;
  // Other actions reach only visible controls of the hook dialog.
  if (!hookDialog || !host::IsDlgItemVisible(hookDialog, action.controlId)) return;
  const WPARAM id = static_cast<WORD>(action.controlId);
  if (action.kind == host::DialogActionKind::SelectItem) {
    const LRESULT count = SendDlgItemMessageW(hookDialog, action.controlId, CB_GETCOUNT, 0, 0);
    // An index outside the list is dropped rather than clearing the selection.
    if (action.index < 0 || action.index >= count) return;
    SendDlgItemMessageW(hookDialog, action.controlId, CB_SETCURSEL, static_cast<WPARAM>(action.index), 0);
    // The control id goes in the low word and the notification in the high word, as the platform
    // sends them.
    SendMessageW(hookDialog, WM_COMMAND, id | (static_cast<WPARAM>(CBN_SELCHANGE) << 16), 0);
  } else {
    SendMessageW(hookDialog, WM_COMMAND, id | (static_cast<WPARAM>(kButtonClicked) << 16), 0);
  }
}

}  // namespace

// Answers TRUE and fills result only when OK was accepted; otherwise result is left as it was.
BOOL ShowOpenFileDialog(const OpenFileDialog& dialog, std::vector<WStr>& result) {
  std::vector<WStr> picked;
  // The queues are taken before any window opens, so a hook that queues more while it runs does
  // not affect this dialog.
  const bool hasPick = host::TakeQueuedFileChoice(picked);
  const std::vector<host::DialogAction> actions = host::TakeQueuedDialogActions();

  const bool hasHook = dialog.hook && dialog.hookTemplate;
  // The template is a local whose address the running dialog keeps; it stays valid because the
  // dialog is destroyed before this returns.
  const DialogTemplate standardTemplate = StandardTemplate(hasHook ? dialog.hookTemplate : nullptr);
  HWND standard = CreateDialogIndirectParamW(nullptr, &standardTemplate, dialog.owner, &StandardProc, 0);
  // Created after WM_INITDIALOG has already reached StandardProc, which finds no state then and
  // answers 0. Map references stay valid while other dialogs are added.
  OpenDialogState& state = OpenDialogs()[standard];
  state.description = &dialog;
  GetClientRect(standard, &state.client);
  // The opening client size becomes the smallest one that a queued resize may set.
  state.minWidth = state.client.right;
  state.minHeight = state.client.bottom;
  PlaceUnscaledToolbar(standard);
  SetWindowTextW(standard, dialog.title.data());
  SetDlgItemTextW(standard, kFileDialogLookIn, StartFolder(dialog.initialFolder).data());
  if (hasHook) {
    state.hookDialog = CreateDialogIndirectParamW(nullptr, dialog.hookTemplate, standard, &HookProc,
                                                  reinterpret_cast<LPARAM>(&dialog));
    host::ResizeDialog(state.hookDialog, state.client.right, state.client.bottom);
    Notify(standard, state, CDN_INITDONE);
  }
  // Lets messages posted during initialisation run before the dialog is recorded.
  host::DeliverPostedMessages();

  const int answer = host::RecordDialog(dialog.templateId, dialog.owner, dialog.title, dialog.initialFolder);
  // The pick is entered after recording, so the recorded text holds the initial folder, not the
  // pick.
  if (hasPick) EnterFileChoice(standard, state, picked);
  for (const host::DialogAction& action : actions) {
    if (state.done) break;
    RunAction(action, standard, state);
    host::DeliverPostedMessages();
  }
  // A failed OK leaves done false, so the answer is FALSE even though the recorder answered IDOK.
  if (!state.done && answer == IDOK) {
    SendMessageW(standard, WM_COMMAND, IDOK, 0);
    host::DeliverPostedMessages();
  }

  // Recorded before either window is destroyed, while both can still be measured.
  host::RecordDialogLayout(dialog.templateId, LayoutText(standard, state));
  // The child is destroyed first; its hook gets WM_DESTROY while the standard part still runs.
  if (state.hookDialog) host::DestroyDialogWindow(state.hookDialog);
  host::DestroyDialogWindow(standard);
  const bool confirmed = state.confirmed;
  if (confirmed) result = std::move(state.result);
  OpenDialogs().erase(standard);
  return confirmed ? TRUE : FALSE;
}

// Scales the toolbar's current size by the UI scale once per dialog, keeping its top and right
// edges. At 1.5, 92x22 becomes 138x33. It can be called with either the standard part or the hook
// dialog.
BOOL ScaleOpenFileDialogToolbar(HWND hwnd) {
  HWND standard = hwnd;
  OpenDialogState* state = FindOpenDialog(hwnd);
  if (!state) {
    // The hook dialog (while its WM_INITDIALOG runs it is not yet known to
    // the standard part as its child).
    standard = GetParent(hwnd);
    state = FindOpenDialog(standard);
    if (!state) return FALSE;
  }
  if (state->toolbarScaled) return TRUE;
  state->toolbarScaled = true;
  const float scale = GetUIScaleFactor();
  const RECT r = ClientPlace(standard, kFileDialogToolbar);
  const LONG width = static_cast<LONG>(static_cast<float>(r.right - r.left) * scale);
  const LONG height = static_cast<LONG>(static_cast<float>(r.bottom - r.top) * scale);
  PlaceControl(standard, kFileDialogToolbar, RECT{r.right - width, r.top, r.right, r.top + height});
  return TRUE;
}

namespace host {

BOOL SetOpenFileDialogFolder(HWND dialog, const WStr& folder) {
  OpenDialogState* state = FindOpenDialog(dialog);
  // Refuses folders that do not exist. The folder is shown absolute and normalised, and
  // CDN_FOLDERCHANGE is sent when it changes.
  if (!state || !IsExistingFolder(ToPath(folder))) return FALSE;
  MoveToFolder(dialog, *state, FromPath(Absolute(ToPath(folder))));
  return TRUE;
}

}  // namespace host
