/*
 * Checks the host's recorder of modal UI. Each dialog, message box and beep is appended, in call
 * order, to one event list that keeps its owner, texts, type and answer. Answers queued beforehand
 * go first-in-first-out to dialogs and message boxes, and beeps take none. Once the queue is
 * empty, a message box answers with its default button. The tests also check that the host reset
 * empties events, queue and quiet mode, and that an echo callback sees each event while it is set.
 */
#include "HostFixture.h"
#include "UIRecorder.h"

namespace {

using host::UIEventKind;

class UIRecorderTest : public HostFixture {};

TEST_F(UIRecorderTest, DialogsBoxesAndBeepsAreRecordedWithTheirTexts) {
  int owner = 0;
  // Any distinct pointer can serve as the owner, because the test only compares it with what the
  // recorder kept.
  HWND hwnd = &owner;
  // No answer is queued, so the dialog answers IDOK.
  EXPECT_EQ(host::RecordDialog(132, hwnd, L"Reference Error", L"line 1\r\nline 2"), IDOK);
  EXPECT_EQ(MessageBeep(MB_ICONHAND), TRUE);
  EXPECT_EQ(MessageBox(hwnd, L"An IK Solver can't be assigned to a refed node.", L"Reference Error", MB_ICONWARNING),
            IDOK);

  // The beep is listed between the two boxes even though it has no answer, because events are kept
  // in the order they happen.
  const auto& ev = host::RecordedUIEvents();
  ASSERT_EQ(ev.size(), 3u);
  EXPECT_EQ(ev[0].kind, UIEventKind::Dialog);
  EXPECT_EQ(ev[0].id, 132);
  EXPECT_EQ(ev[0].owner, hwnd);
  EXPECT_EQ(ev[0].title, L"Reference Error");
  EXPECT_EQ(ev[0].text, L"line 1\r\nline 2");
  EXPECT_EQ(ev[1].kind, UIEventKind::Beep);
  EXPECT_EQ(ev[1].type, MB_ICONHAND);
  EXPECT_EQ(ev[2].kind, UIEventKind::MessageBox);
  EXPECT_EQ(ev[2].text, L"An IK Solver can't be assigned to a refed node.");
  EXPECT_EQ(ev[2].type, MB_ICONWARNING);
  EXPECT_EQ(ev[2].answer, IDOK);
}

TEST_F(UIRecorderTest, QueuedAnswersAreTakenInOrderThenDefaultButtonsAnswer) {
  host::QueueUIAnswer(IDNO);
  host::QueueUIAnswer(IDCANCEL);
  MessageBeep(0);  // takes no answer
  // The first queued answer, IDNO, overrides the Yes that MB_YESNO would give by default.
  EXPECT_EQ(MessageBoxW(nullptr, L"Save?", L"Q", MB_YESNO), IDNO);
  // The second queued answer, IDCANCEL, goes to the dialog, which empties the queue.
  EXPECT_EQ(host::RecordDialog(101, nullptr, L"", L""), IDCANCEL);
  EXPECT_EQ(host::NumQueuedUIAnswers(), 0);

  struct Case {
    UINT type;
    int answer;
  };
  // MB_DEFBUTTON2 picks the second button, so OK/Cancel gives Cancel and Abort/Retry/Ignore gives
  // Retry. MB_OK with MB_DEFBUTTON3 names a button the box lacks, so it still answers OK.
  const Case defaults[] = {{MB_OK, IDOK},
                           {MB_OKCANCEL, IDOK},
                           {MB_OKCANCEL | MB_DEFBUTTON2, IDCANCEL},
                           {MB_YESNO | MB_ICONQUESTION, IDYES},
                           {MB_YESNOCANCEL | MB_DEFBUTTON3, IDCANCEL},
                           {MB_ABORTRETRYIGNORE | MB_DEFBUTTON2, IDRETRY},
                           {MB_RETRYCANCEL, IDRETRY},
                           {MB_OK | MB_DEFBUTTON3, IDOK}};
  // The type is printed in hex on a failure, so you can see which flag mix failed.
  for (const Case& c : defaults) EXPECT_EQ(MessageBoxW(nullptr, L"t", L"c", c.type), c.answer) << std::hex << c.type;
}

TEST_F(UIRecorderTest, ResetClearsEventsAnswersAndQuietMode) {
  host::SetQuietMode(true);
  host::QueueUIAnswer(IDNO);
  MessageBeep(0);
  host::ResetHostForTest();
  EXPECT_FALSE(host::GetQuietMode());
  EXPECT_TRUE(host::RecordedUIEvents().empty());
  // The IDNO queued before the reset is gone, so MB_YESNO gives its default Yes.
  EXPECT_EQ(MessageBoxW(nullptr, L"t", L"c", MB_YESNO), IDYES);
}

TEST_F(UIRecorderTest, EchoSeesEveryEventUntilTurnedOff) {
  std::vector<WStr> seen;
  host::SetUIEcho([&](const host::UIEvent& e) { seen.push_back(e.text); });
  MessageBoxW(nullptr, L"one", L"c", MB_OK);
  // Setting an empty function turns the echo off, so "two" is not seen.
  host::SetUIEcho({});
  MessageBoxW(nullptr, L"two", L"c", MB_OK);
  EXPECT_EQ(seen, std::vector<WStr>{L"one"});
}

}  // namespace
