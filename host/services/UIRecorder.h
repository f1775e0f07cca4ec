// The host's user interface, recorded instead of shown: modal dialogs,
// message boxes and beeps become events a test (or the executable) reads,
// and each dialog or message box is answered from a queue of answers a test
// sets, else with its default button. Nothing is ever displayed and nothing
// waits for a user.
#pragma once

#include <functional>
#include <vector>

#include "WStr.h"

// Message box types and answers, as the platform spells them.
constexpr UINT MB_OK = 0x00000000;
constexpr UINT MB_OKCANCEL = 0x00000001;
constexpr UINT MB_ABORTRETRYIGNORE = 0x00000002;
constexpr UINT MB_YESNOCANCEL = 0x00000003;
constexpr UINT MB_YESNO = 0x00000004;
constexpr UINT MB_RETRYCANCEL = 0x00000005;
constexpr UINT MB_CANCELTRYCONTINUE = 0x00000006;
constexpr UINT MB_ICONHAND = 0x00000010;
constexpr UINT MB_ICONERROR = MB_ICONHAND;
constexpr UINT MB_ICONSTOP = MB_ICONHAND;
constexpr UINT MB_ICONQUESTION = 0x00000020;
constexpr UINT MB_ICONEXCLAMATION = 0x00000030;
constexpr UINT MB_ICONWARNING = MB_ICONEXCLAMATION;
constexpr UINT MB_ICONASTERISK = 0x00000040;
constexpr UINT MB_ICONINFORMATION = MB_ICONASTERISK;
constexpr UINT MB_DEFBUTTON1 = 0x00000000;
constexpr UINT MB_DEFBUTTON2 = 0x00000100;
constexpr UINT MB_DEFBUTTON3 = 0x00000200;
constexpr UINT MB_TYPEMASK = 0x0000000F;
constexpr UINT MB_ICONMASK = 0x000000F0;
constexpr UINT MB_DEFMASK = 0x00000F00;

constexpr int IDOK = 1;
constexpr int IDCANCEL = 2;
constexpr int IDABORT = 3;
constexpr int IDRETRY = 4;
constexpr int IDIGNORE = 5;
constexpr int IDYES = 6;
constexpr int IDNO = 7;
constexpr int IDTRYAGAIN = 10;
constexpr int IDCONTINUE = 11;

// Records a message box and answers it: the next queued answer, else the
// box's default button (MB_DEFBUTTONn of its buttons; IDOK for MB_OK).
HOST_API int MessageBoxW(HWND owner, const MCHAR* text, const MCHAR* caption, UINT type);
inline int MessageBox(HWND owner, const MCHAR* text, const MCHAR* caption, UINT type) {
  return MessageBoxW(owner, text, caption, type);
}
// Records a beep; answers TRUE.
HOST_API BOOL MessageBeep(UINT type);

namespace host {

// Quiet mode: the host runs without a user (scripts, render nodes, tests).
// Plug-ins ask it before they would show anything.
HOST_API void SetQuietMode(bool quiet);
HOST_API bool GetQuietMode();

enum class UIEventKind { Dialog, MessageBox, Beep };

struct UIEvent {
  UIEventKind kind = UIEventKind::Dialog;
  int id = 0;  // dialog resource id (dialogs)
  HWND owner = nullptr;
  WStr title;      // dialog title / message box caption
  WStr text;       // the text the dialog or box shows
  UINT type = 0;   // message box type, beep type
  int answer = 0;  // what the dialog or box answered
  // A dialog's controls as they lay when it closed (host::DialogLayoutText
  // lines), for dialogs that report it; empty otherwise.
  WStr layout;
};

// Records a modal dialog and answers it: the next queued answer, else IDOK.
HOST_API int RecordDialog(int dialogId, HWND owner, const WStr& title, const WStr& text);

// Keeps the layout of the most recently recorded dialog dialogId as it
// closes, and echoes that event again; nothing when there is none.
HOST_API void RecordDialogLayout(int dialogId, const WStr& layout);

// Answers for the next dialogs and message boxes, in order (beeps take none).
HOST_API void QueueUIAnswer(int answer);
// The user clicks check box controlId of the next dialog that shows one
// (visible) before answering it; queued clicks are taken by the next
// dialog, whether they apply to it or not.
HOST_API void QueueDialogCheck(int controlId);
HOST_API std::vector<int> TakeQueuedDialogChecks();
HOST_API int NumQueuedUIAnswers();
// The files the user picks in the next open-file dialog, in order: full
// paths (picked in their folder) or names (typed for the folder the dialog
// shows); dialogs with no queued pick are cancelled.
HOST_API void QueueFileChoice(const std::vector<WStr>& paths);
HOST_API bool TakeQueuedFileChoice(std::vector<WStr>& paths);

// What the user does in the next open-file dialog's own part (the
// caller's hook dialog) before answering it, in the order queued: choose
// entry index (0-based) of the drop-down list controlId, or press the push
// button controlId. A hidden or missing control, or an index the list
// does not have, cannot be used: that step is skipped. The next open-file
// dialog takes all queued steps.
// Or drag the dialog's frame so that its client area becomes width ×
// height pixels (the dialog keeps at least the size it opened with).
enum class DialogActionKind { SelectItem, PressButton, Resize };
struct DialogAction {
  DialogActionKind kind = DialogActionKind::PressButton;
  int controlId = 0;
  int index = 0;  // SelectItem
  int width = 0;  // Resize
  int height = 0;
};
HOST_API void QueueDialogSelection(int controlId, int index);
HOST_API void QueueDialogButtonPress(int controlId);
HOST_API void QueueDialogResize(int width, int height);
HOST_API std::vector<DialogAction> TakeQueuedDialogActions();

HOST_API const std::vector<UIEvent>& RecordedUIEvents();
// Drops the recorded events and the queued answers.
HOST_API void ClearUIRecorder();

// Called for every recorded event (the executable shows them on stderr);
// an empty function turns it off.
HOST_API void SetUIEcho(std::function<void(const UIEvent&)> echo);

}  // namespace host
