/*
 * Checks the host's dialog emulation built from a DialogTemplate: the procedures below record what
 * they receive in g_seen, which SetUp clears, and each test compares that and the UI recorder's
 * events with what it expects. A modal call runs the procedure until EndDialog, a queued answer or
 * a forced close, and the window is gone once the call returns. A modeless dialog stays open and
 * takes messages until DestroyDialogWindow.
 */
#include <gtest/gtest.h>

#include "DialogBox.h"
#include "HostFixture.h"
#include "UIRecorder.h"
#include "WindowRegistry.h"

namespace {

// Template ID 205 and the caption come back in the recorded event; the static text and edit
// control 11 make up the event's text.
DialogTemplate TwoTextDialog() {
  DialogTemplate d;
  d.id = 205;
  d.caption = L"Question";
  d.controls.push_back({10, DialogControlKind::Static, L"initial", 0, 0, 10, 10, 0});
  d.controls.push_back({11, DialogControlKind::Edit, WStr(), 0, 0, 10, 10, ES_MULTILINE});
  d.controls.push_back({IDOK, DialogControlKind::Button, L"OK", 0, 0, 10, 10, BS_DEFPUSHBUTTON});
  d.controls.push_back({IDCANCEL, DialogControlKind::Button, L"Cancel", 0, 0, 10, 10, 0});
  return d;
}

// What the procedures below saw, for the test to check.
struct Seen {
  HWND dialog = nullptr;
  HWND parent = nullptr;
  bool active = false;
  bool centred = false;
  std::vector<UINT> messages;
  LPARAM initParam = 0;
};
// Global because the procedures are plain function pointers with no place for test data beyond the
// init parameter.
Seen g_seen;

// Ends the dialog with 100 when the command is IDOK and 200 for any other command; it fills edit
// 11 so the recorded text shows what the procedure wrote.
INT_PTR EndingProc(HWND hDlg, UINT message, WPARAM wParam, LPARAM lParam) {
  g_seen.messages.push_back(message);
  if (message == WM_INITDIALOG) {
    g_seen.dialog = hDlg;
    g_seen.parent = GetParent(hDlg);
    g_seen.active = GetActiveWindow() == hDlg;
    g_seen.centred = CenterWindow(hDlg, GetParent(hDlg)) == TRUE;
    g_seen.initParam = lParam;
    SetDlgItemText(hDlg, 11, L"filled in");
    return TRUE;
  }
  if (message == WM_COMMAND) {
    EndDialog(hDlg, LOWORD(wParam) == IDOK ? 100 : 200);
    return TRUE;
  }
  return FALSE;
}

// Ignores its buttons and ends only on WM_CLOSE, with 300, so the host has to close it by force.
INT_PTR StubbornProc(HWND hDlg, UINT message, WPARAM, LPARAM) {
  g_seen.messages.push_back(message);
  if (message == WM_CLOSE) EndDialog(hDlg, 300);
  return FALSE;
}

// Never ends the dialog, so only the host's queued answer can finish it.
INT_PTR DeafProc(HWND, UINT message, WPARAM, LPARAM) {
  g_seen.messages.push_back(message);
  return FALSE;
}

class DialogBoxTest : public HostFixture {
 protected:
  void SetUp() override {
    HostFixture::SetUp();
    // g_seen is shared by every test in this file, so it starts empty in each.
    g_seen = Seen();
  }
};

TEST_F(DialogBoxTest, DialogIsInitialisedRecordedAndAnsweredWithOk) {
  DialogTemplate t = TwoTextDialog();
  HWND owner = host::MainWindow();
  // No answer is queued, yet a WM_COMMAND arrives and the result is 100, so the host pressed the
  // IDOK button; 42 is the init parameter handed on to WM_INITDIALOG.
  EXPECT_EQ(DialogBoxIndirectParamW(nullptr, &t, owner, EndingProc, 42), 100);
  EXPECT_EQ(g_seen.messages, (std::vector<UINT>{WM_INITDIALOG, WM_COMMAND}));
  EXPECT_EQ(g_seen.parent, owner);
  EXPECT_TRUE(g_seen.active);
  EXPECT_TRUE(g_seen.centred);
  EXPECT_EQ(g_seen.initParam, 42);
  const auto& events = host::RecordedUIEvents();
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0].kind, host::UIEventKind::Dialog);
  EXPECT_EQ(events[0].id, 205);
  EXPECT_EQ(events[0].owner, owner);
  EXPECT_EQ(events[0].title, L"Question");
  // Control texts are joined in template order with a newline between them, and the edit text is
  // what the procedure set, not its empty template text.
  EXPECT_EQ(events[0].text, L"initial\nfilled in");
  // The dialog is gone once it returns.
  EXPECT_FALSE(IsWindow(g_seen.dialog));
  EXPECT_EQ(GetActiveWindow(), owner);
  // Setting text on the destroyed dialog fails.
  EXPECT_FALSE(SetDlgItemText(g_seen.dialog, 11, L"late"));
}

TEST_F(DialogBoxTest, QueuedAnswerIsThePressedButton) {
  DialogTemplate t = TwoTextDialog();
  host::QueueUIAnswer(IDCANCEL);
  EXPECT_EQ(DialogBoxIndirect(nullptr, &t, host::MainWindow(), EndingProc), 200);
  EXPECT_EQ(host::RecordedUIEvents().at(0).answer, IDCANCEL);
}

TEST_F(DialogBoxTest, DialogThatIgnoresItsButtonsIsClosedAnyway) {
  DialogTemplate t = TwoTextDialog();
  EXPECT_EQ(DialogBoxIndirect(nullptr, &t, host::MainWindow(), StubbornProc), 300);
  EXPECT_EQ(g_seen.messages, (std::vector<UINT>{WM_INITDIALOG, WM_COMMAND, WM_CLOSE}));
  host::QueueUIAnswer(IDCANCEL);
  // DeafProc never calls EndDialog, so the queued IDCANCEL itself becomes the result.
  EXPECT_EQ(DialogBoxIndirect(nullptr, &t, host::MainWindow(), DeafProc), IDCANCEL);
  // No dialog window is left open after either call.
  EXPECT_EQ(host::NumOpenWindows(), 1);
}

TEST_F(DialogBoxTest, MissingTemplateOrProcedureShowsNothing) {
  DialogTemplate t = TwoTextDialog();
  EXPECT_EQ(DialogBoxIndirect(nullptr, nullptr, host::MainWindow(), EndingProc), -1);
  EXPECT_EQ(DialogBoxIndirect(nullptr, &t, host::MainWindow(), nullptr), -1);
  // Refused calls record no event.
  EXPECT_TRUE(host::RecordedUIEvents().empty());
}

TEST_F(DialogBoxTest, ControlTextIsReadBackCutToTheBuffer) {
  DialogTemplate t = TwoTextDialog();
  // Static because a capturing lambda would not convert to the procedure pointer that
  // DialogBoxIndirect takes.
  static std::wstring readBack;
  auto proc = [](HWND hDlg, UINT message, WPARAM, LPARAM) -> INT_PTR {
    if (message != WM_INITDIALOG) return FALSE;
    SetDlgItemText(hDlg, 11, L"abcdef");
    MCHAR buf[4];
    // A four-character buffer takes three characters and the terminator, so "abcdef" comes back as
    // "abc" and n is 3.
    UINT n = GetDlgItemTextW(hDlg, 11, buf, 4);
    readBack.assign(buf, n);
    EndDialog(hDlg, 1);
    return TRUE;
  };
  DialogBoxIndirect(nullptr, &t, host::MainWindow(), proc);
  EXPECT_EQ(readBack, L"abc");
}

TEST_F(DialogBoxTest, ModelessDialogWithADropDownList) {
  DialogTemplate t = TwoTextDialog();
  t.controls.push_back({12, DialogControlKind::ComboBox, WStr(), 0, 0, 10, 10, 0});
  g_seen = Seen{};
  // Returns at once with the window open, after WM_INITDIALOG has seen the parameter 9.
  HWND hDlg = CreateDialogIndirectParamW(nullptr, &t, host::MainWindow(), EndingProc, 9);
  ASSERT_NE(hDlg, nullptr);
  EXPECT_EQ(g_seen.initParam, 9);
  auto send = [&](UINT message, WPARAM w, LPARAM l = 0) { return SendDlgItemMessageW(hDlg, 12, message, w, l); };
  // CB_ADDSTRING answers the index of the new entry: 0, then 1.
  EXPECT_EQ(send(CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(L"first")), 0);
  EXPECT_EQ(send(CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(L"second")), 1);
  EXPECT_EQ(send(CB_GETCURSEL, 0), CB_ERR);
  // The last entry can be chosen; one past it clears the choice.
  EXPECT_EQ(send(CB_SETCURSEL, 1), 1);
  EXPECT_EQ(send(CB_GETCURSEL, 0), 1);
  // Length of "second" without its terminator.
  EXPECT_EQ(send(CB_GETLBTEXTLEN, 1), 6);
  MCHAR buf[8];
  // Copies "first" and its terminator into the eight-character buffer and answers 5 characters.
  EXPECT_EQ(send(CB_GETLBTEXT, 0, reinterpret_cast<LPARAM>(buf)), 5);
  EXPECT_EQ(std::wstring(buf), L"first");
  EXPECT_EQ(send(CB_SETCURSEL, 2), CB_ERR);
  EXPECT_EQ(send(CB_GETCURSEL, 0), CB_ERR);
  EXPECT_EQ(send(CB_GETLBTEXT, 2, reinterpret_cast<LPARAM>(buf)), CB_ERR);
  send(CB_RESETCONTENT, 0);
  EXPECT_EQ(send(CB_GETCOUNT, 0), 0);
  // Not a drop-down list: nothing.
  EXPECT_EQ(SendDlgItemMessageW(hDlg, 11, CB_GETCOUNT, 0, 0), 0);

  // A message reaches the procedure; destroying it sends WM_DESTROY.
  SendMessage(hDlg, WM_COMMAND, IDOK, 0);
  // EndingProc's EndDialog on the command above did not close the modeless dialog; only this call
  // destroys it.
  EXPECT_TRUE(host::DestroyDialogWindow(hDlg));
  EXPECT_EQ(g_seen.messages, (std::vector<UINT>{WM_INITDIALOG, WM_COMMAND, WM_DESTROY}));
  EXPECT_FALSE(IsWindow(hDlg));
  // A second destroy of the same handle answers FALSE, and messages to it answer 0.
  EXPECT_FALSE(host::DestroyDialogWindow(hDlg));
  EXPECT_EQ(SendMessage(hDlg, WM_COMMAND, IDOK, 0), 0);
}

}  // namespace
