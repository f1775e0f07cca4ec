// Recorded UI. Answers come from the test's queue first, so a test decides
// each answer; without one a dialog or box takes its default button, which
// is what pressing Enter would do.
#include "UIRecorder.h"

#include <deque>
#include <utility>

namespace host {
namespace {

// All recorded state lives in this one function-local static; ClearUIRecorder leaves quiet and
// echo as they are.
struct Recorder {
  bool quiet = false;
  std::vector<UIEvent> events;
  std::deque<int> answers;
  std::vector<int> checks;
  std::deque<std::vector<WStr>> fileChoices;
  std::vector<DialogAction> dialogActions;
  std::function<void(const UIEvent&)> echo;
};

Recorder& R() {
  static Recorder r;
  return r;
}

// Answers come off the front, so they are used in the order queued, one per dialog or message box;
// fallback is used only when the queue is empty.
int NextAnswer(int fallback) {
  Recorder& r = R();
  if (r.answers.empty()) return fallback;
  int a = r.answers.front();
  r.answers.pop_front();
  return a;
}

void Record(UIEvent e) {
  Recorder& r = R();
  r.events.push_back(std::move(e));
  if (r.echo) {
    // Copying lets the echo call SetUIEcho without destroying the std::function that is running.
    auto echo = r.echo;  // the echo may change the recorder
    echo(r.events.back());
  }
}

// The default button of a message box type.
int DefaultAnswer(UINT type) {
  // Rows are indexed by the type's low four bits and list the buttons left to right, so
  // MB_DEFBUTTONn picks element n-1 of the row.
  static const std::vector<int> buttons[] = {
      {IDOK},                              // MB_OK
      {IDOK, IDCANCEL},                    // MB_OKCANCEL
      {IDABORT, IDRETRY, IDIGNORE},        // MB_ABORTRETRYIGNORE
      {IDYES, IDNO, IDCANCEL},             // MB_YESNOCANCEL
      {IDYES, IDNO},                       // MB_YESNO
      {IDRETRY, IDCANCEL},                 // MB_RETRYCANCEL
      {IDCANCEL, IDTRYAGAIN, IDCONTINUE},  // MB_CANCELTRYCONTINUE
  };
  UINT kind = type & MB_TYPEMASK;
  // Types above MB_CANCELTRYCONTINUE have no row, so they answer IDOK instead of indexing past the
  // table.
  if (kind > MB_CANCELTRYCONTINUE) return IDOK;
  const std::vector<int>& b = buttons[kind];
  // For example, MB_YESNO | MB_DEFBUTTON2 gives kind 4 and def 1, which answers IDNO; MB_OK |
  // MB_DEFBUTTON3 gives def 2, which is past its single button, so it answers IDOK.
  size_t def = (type & MB_DEFMASK) >> 8;
  return def < b.size() ? b[def] : b[0];
}

}  // namespace

void SetQuietMode(bool quiet) { R().quiet = quiet; }
bool GetQuietMode() { return R().quiet; }

int RecordDialog(int dialogId, HWND owner, const WStr& title, const WStr& text) {
  UIEvent e;
  e.kind = UIEventKind::Dialog;
  e.id = dialogId;
  e.owner = owner;
  e.title = title;
  e.text = text;
  // The answer is taken before Record so the echo sees it, and it is copied out because e is then
  // moved into the log.
  e.answer = NextAnswer(IDOK);
  int answer = e.answer;
  Record(std::move(e));
  return answer;
}

void RecordDialogLayout(int dialogId, const WStr& layout) {
  Recorder& r = R();
  // The search walks from the newest event back, so only the latest Dialog event with this id gets
  // the layout.
  for (auto it = r.events.rbegin(); it != r.events.rend(); ++it) {
    if (it->kind != UIEventKind::Dialog || it->id != dialogId) continue;
    it->layout = layout;
    if (r.echo) {
      auto echo = r.echo;  // the echo may change the recorder
      // The event is copied first, because an echo that records would grow events and invalidate
      // the iterator.
      const UIEvent shown = *it;
      echo(shown);
    }
    return;
  }
}

void QueueUIAnswer(int answer) { R().answers.push_back(answer); }
int NumQueuedUIAnswers() { return static_cast<int>(R().answers.size()); }
void QueueDialogCheck(int controlId) { R().checks.push_back(controlId); }
std::vector<int> TakeQueuedDialogChecks() {
  std::vector<int> taken;
  // Swapping empties the recorder's list and hands every queued check to the caller at once.
  taken.swap(R().checks);
  return taken;
}

const std::vector<UIEvent>& RecordedUIEvents() { return R().events; }

void ClearUIRecorder() {
  R().events.clear();
  R().answers.clear();
  R().checks.clear();
  R().fileChoices.clear();
  R().dialogActions.clear();
}

void QueueDialogSelection(int controlId, int index) {
  R().dialogActions.push_back({DialogActionKind::SelectItem, controlId, index});
}
void QueueDialogButtonPress(int controlId) {
  R().dialogActions.push_back({DialogActionKind::PressButton, controlId, 0});
}
void QueueDialogResize(int width, int height) {
  R().dialogActions.push_back({DialogActionKind::Resize, 0, 0, width, height});
}
std::vector<DialogAction> TakeQueuedDialogActions() {
  std::vector<DialogAction> taken;
  taken.swap(R().dialogActions);
  return taken;
}

void QueueFileChoice(const std::vector<WStr>& paths) { R().fileChoices.push_back(paths); }
bool TakeQueuedFileChoice(std::vector<WStr>& paths) {
  if (R().fileChoices.empty()) return false;
  paths = R().fileChoices.front();
  R().fileChoices.pop_front();
  return true;
}

void SetUIEcho(std::function<void(const UIEvent&)> echo) { R().echo = std::move(echo); }

}  // namespace host

int MessageBoxW(HWND owner, const MCHAR* text, const MCHAR* caption, UINT type) {
  host::UIEvent e;
  e.kind = host::UIEventKind::MessageBox;
  e.owner = owner;
  e.title = WStr(caption);
  e.text = WStr(text);
  e.type = type;
  // Message boxes and beeps go through the same Record as dialogs, so all three kinds share one
  // log in call order; a beep takes no queued answer.
  e.answer = host::NextAnswer(host::DefaultAnswer(type));
  int answer = e.answer;
  host::Record(std::move(e));
  return answer;
}

BOOL MessageBeep(UINT type) {
  host::UIEvent e;
  e.kind = host::UIEventKind::Beep;
  e.type = type;
  host::Record(std::move(e));
  return TRUE;
}
