/*
 * Checks how reference errors are reported. ShowErrorDialog and ShowErrorReport appear in the
 * host's UI recorder as a beep followed by a dialog, keep their text with Windows line breaks, and
 * show nothing in quiet mode. ThrowErrorText and TransferDependentRefs throw a MAXException
 * instead of showing anything. DescribeTarget builds a target's text from its name, its address
 * and its ids, and for some classes it adds a bounded section of dependents.
 */
#include <gtest/gtest.h>

#include "CaseNames.h"
#include "CoreTestObjects.h"
#include "Interface.h"
#include "ParamBlock2.h"
#include "UIRecorder.h"
#include "core/ErrorReport.h"
#include "core/ReferenceTransfer.h"

namespace {

using coretest::TestTarget;

class ErrorReportTest : public coretest::CoreFixture {
 protected:
  // The events of one report: a beep, then dialog 132.
  const host::UIEvent& ExpectOneReport() {
    // All checks cover the whole recording, so a caller must have made exactly one report since
    // recording began or was last cleared.
    const auto& events = host::RecordedUIEvents();
    EXPECT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0].kind, host::UIEventKind::Beep);
    EXPECT_EQ(events[0].type, MB_ICONHAND);
    EXPECT_EQ(events[1].kind, host::UIEventKind::Dialog);
    EXPECT_EQ(events[1].id, 132);
    EXPECT_EQ(events[1].title, L"Reference Error");
    EXPECT_EQ(events[1].owner, GetCOREInterface()->GetMAXHWnd());
    // The dialog is the last of the two events, and callers go on to check its text.
    return events.back();
  }
};

TEST_F(ErrorReportTest, DialogShowsTextWithWindowsLineBreaksAndKeepsIt) {
  // Each \n in the input comes back as \r\n, both in the shown dialog and in the kept text.
  ShowErrorDialog(L"Error Loading Reference\nC:\\refs\\tree.max");
  const host::UIEvent& dialog = ExpectOneReport();
  EXPECT_EQ(dialog.text, L"Error Loading Reference\r\nC:\\refs\\tree.max");
  EXPECT_EQ(dialog.answer, IDOK);
  EXPECT_EQ(GetKeptErrorText(), L"Error Loading Reference\r\nC:\\refs\\tree.max");
}

TEST_F(ErrorReportTest, DialogIsClosedWhateverButtonTheUserPresses) {
  // The queued Cancel answers the dialog; zero queued answers afterwards proves the dialog
  // consumed it, and the report is still made once.
  host::QueueUIAnswer(IDCANCEL);
  ShowErrorDialog(L"text");
  EXPECT_EQ(ExpectOneReport().text, L"text");
  EXPECT_EQ(host::NumQueuedUIAnswers(), 0);
}

TEST_F(ErrorReportTest, QuietModeShowsNothingAndKeepsThePreviousText) {
  ShowErrorDialog(L"first");
  // Clearing here separates the first report's events from what quiet mode does; the kept text
  // must still be the first one, since quiet reports keep nothing.
  host::ClearUIRecorder();
  GetCOREInterface()->SetQuietMode(TRUE);
  EXPECT_FALSE(IsInteractive());
  ShowErrorDialog(L"second");
  MAXException e(L"boom", 0);
  ShowErrorReport(L"third", 103, &e);
  EXPECT_TRUE(host::RecordedUIEvents().empty());
  EXPECT_EQ(GetKeptErrorText(), L"first");
  // Quiet mode is switched back off so that interactivity is restored.
  GetCOREInterface()->SetQuietMode(FALSE);
  EXPECT_TRUE(IsInteractive());
}

// One ShowErrorReport case: the message, a step id (-1 here for none), an optional exception
// message, and the dialog text expected.
struct ReportCase {
  const wchar_t* text;
  int step;
  const wchar_t* exception;  // null: no exception
  const wchar_t* shown;
};

class ShowErrorReportTest : public ErrorReportTest, public ::testing::WithParamInterface<ReportCase> {};

TEST_P(ShowErrorReportTest, ComposesStepAndExceptionTexts) {
  const ReportCase& c = GetParam();
  MAXException e(c.exception, 0);
  // A null exception text passes no exception at all, so the exception part of the text is left
  // out.
  ShowErrorReport(c.text, c.step, c.exception ? &e : nullptr);
  EXPECT_EQ(ExpectOneReport().text.str(), std::wstring(c.shown));
}

// Traced: the text, then \r\nLast Operation: followed by the step's text when the step is not -1,
// then \r\n\r\n and the exception message. For example, step 103 with disk full yields the fourth
// case's expected text.
INSTANTIATE_TEST_SUITE_P(
    FailureHandlers, ShowErrorReportTest,
    ::testing::Values(ReportCase{L"Error In PreProcess", -1, nullptr, L"Error In PreProcess"},
                      ReportCase{L"Error In PreProcess", -1, L"Invalid index passed into a Max SDK Tab::operator[]",
                                 L"Error In PreProcess\r\n\r\nInvalid index passed into a Max SDK Tab::operator[]"},
                      ReportCase{L"Unknown Error Saving Scene in PreSave", 103, nullptr,
                                 L"Unknown Error Saving Scene in PreSave\r\nLast Operation: Lighting 2"},
                      ReportCase{L"Error Saving Reference in PostSave", 103, L"disk full",
                                 L"Error Saving Reference in PostSave\r\nLast Operation: Lighting 2\r\n\r\ndisk full"},
                      // An id without text adds the label alone.
                      ReportCase{L"Error Saving Reference", 9999, nullptr,
                                 L"Error Saving Reference\r\nLast Operation: "}),
    testsupport::CaseNamesBy([](const ReportCase& c) {
      // Names each case from its step, its message and whether an exception is given, so the two
      // PreProcess cases differ only by WithException.
      return testsupport::CaseName("Step", c.step, c.text, c.exception ? "WithException" : "");
    }));

TEST(ThrowErrorTextTest, AppendsTheCaughtExceptionsMessage) {
  MAXException cause(L"inner", 7);
  try {
    // The thrown message keeps plain \n breaks, unlike the dialog, and joins the cause with a
    // blank line; the thrown error code is 0 even though the cause carries 7.
    ThrowErrorText(L"Error Updating RefNode\nBox01", &cause);
    FAIL();
  } catch (const MAXException& e) {
    EXPECT_EQ(e.message, L"Error Updating RefNode\nBox01\n\ninner");
    EXPECT_EQ(e.error, 0);
  }
  try {
    // Without a cause, the text is thrown unchanged.
    ThrowErrorText(L"Unknown Error Updating RefNode", nullptr);
    FAIL();
  } catch (const MAXException& e) {
    EXPECT_EQ(e.message, L"Unknown Error Updating RefNode");
  }
}

// Builds the id part that DescribeTarget must print: the pointer cut to its low 32 bits and shown
// as a signed int, then the super class id and both Class_ID parts, all in decimal.
WStr IdsOf(ReferenceTarget* t) {
  WStr s;
  s.printf(L"(%d) SuperClassID:%d ClassID:(%d,%d)",
           static_cast<int>(static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(t))),
           static_cast<int>(t->SuperClassID()), static_cast<int>(t->ClassID().PartA()),
           static_cast<int>(t->ClassID().PartB()));
  return s;
}

TEST_F(ErrorReportTest, DescribeTargetNamesClassAddressAndIds) {
  EXPECT_EQ(DescribeTarget(nullptr), L"NULL");
  auto* t = Make<TestTarget>(0x8663dfa8, Class_ID(0x10001, 0));
  t->name = L"RefAnim";
  EXPECT_EQ(DescribeTarget(t), WStr(L"RefAnim") + IdsOf(t));
  // When fetching the name fails, the whole description is replaced, not just the name.
  t->nameThrows = true;
  EXPECT_EQ(DescribeTarget(t), L"Unable To Retrieve Data");
}

TEST_F(ErrorReportTest, SpecialClassDescribesOnlySecondAndThirdDependent) {
  auto* special = Make<TestTarget>(REF_TARGET_CLASS_ID, Class_ID(0x402c7c2d, 0x0f9c3c6d));
  special->name = L"Special";
  auto* first = Make<TestTarget>(REF_TARGET_CLASS_ID, Class_ID(1, 0), 1);
  first->name = L"One";
  first->ReplaceReference(0, special);
  // The enumeration shows the target itself first, so one dependent means
  // only position 1 exists.
  WStr one = DescribeTarget(special);
  EXPECT_EQ(one, WStr(L"Special") + IdsOf(special) + L"\n<Dependents:\n" + WStr(L"One") + IdsOf(first) + L"\n>");

  std::vector<TestTarget*> more;
  for (int i = 0; i < 4; ++i) {
    auto* d = Make<TestTarget>(REF_TARGET_CLASS_ID, Class_ID(2, i), 1);
    d->name = WStr(L"D") + WStr(std::to_wstring(i));
    d->ReplaceReference(0, special);
    more.push_back(d);
  }
  // Five dependents still give two entries. The four newlines are the one before <Dependents:, the
  // one after it, the one between the two entries, and the one before >; one dependent gives
  // three.
  WStr five = DescribeTarget(special);
  // Two dependents described, whichever the host's order puts there.
  size_t lines = 0;
  for (wchar_t c : five.str()) lines += c == L'\n';
  EXPECT_EQ(lines, 4u);
  // The text must end by closing the section with \n>.
  EXPECT_EQ(five.str().rfind(L"\n>"), five.str().size() - 2);
}

TEST_F(ErrorReportTest, SpecialClassWithNoDependentsHasAnEmptySection) {
  auto* special = Make<TestTarget>(REF_TARGET_CLASS_ID, Class_ID(0x402c7c2d, 0x0f9c3c6d));
  special->name = L"Special";
  EXPECT_EQ(DescribeTarget(special), WStr(L"Special") + IdsOf(special) + L"\n<Dependents:\n>");
}

TEST_F(ErrorReportTest, ParameterBlockListsDependentsButNotRecords) {
  auto* block = Make<TestTarget>(PARAMETER_BLOCK2_CLASS_ID, Class_ID(0x82, 0));
  block->name = L"ParamBlock2";
  auto* owner = Make<TestTarget>(GEOMOBJECT_CLASS_ID, Class_ID(0x10, 0), 1);
  owner->name = L"Box";
  owner->ReplaceReference(0, block);
  auto* record = Make<TestTarget>(0x8663dfa8, Class_ID(0x30004, 0), 1);
  record->ReplaceReference(0, block);
  // The block has two dependents, yet only the geometry object appears; the record's super class
  // keeps it out of the section.
  EXPECT_EQ(DescribeTarget(block),
            WStr(L"ParamBlock2") + IdsOf(block) + L"\n<Dependents:\n" + WStr(L"Box") + IdsOf(owner) + L"\n>");
}

TEST_F(ErrorReportTest, BlocksDependingOnEachOtherAreDescribedToABoundedDepth) {
  auto* a = Make<TestTarget>(PARAMETER_BLOCK2_CLASS_ID, Class_ID(0x82, 0), 1);
  auto* b = Make<TestTarget>(PARAMETER_BLOCK2_CLASS_ID, Class_ID(0x82, 0), 1);
  // a and b reference each other, so following dependents would never end by itself; only a count
  // above one and below 20 is required, which leaves the exact depth to DescribeTarget.
  a->ReplaceReference(0, b);
  b->ReplaceReference(0, a);
  WStr text = DescribeTarget(a);
  size_t sections = 0;
  for (size_t at = text.str().find(L"<Dependents:"); at != std::wstring::npos;
       at = text.str().find(L"<Dependents:", at + 1))
    ++sections;
  EXPECT_GT(sections, 1u);
  EXPECT_LT(sections, 20u);
}

class TransferReportTest : public ErrorReportTest {
 protected:
  void SetUp() override {
    ErrorReportTest::SetUp();
    // A zero super class id with a default Class_ID, which the report prints as (-1,-1).
    SetLatestPblockOwner(0, Class_ID());  // as at load
  }
};

TEST_F(TransferReportTest, HostExceptionEndsTheReport) {
  auto* old = Make<TestTarget>(GEOMOBJECT_CLASS_ID, Class_ID(5, 5));
  auto* fresh = Make<TestTarget>(GEOMOBJECT_CLASS_ID, Class_ID(5, 5));
  auto* user = Make<TestTarget>(GEOMOBJECT_CLASS_ID, Class_ID(6, 6), 1);
  user->name = L"User";
  user->ReplaceReference(0, old);
  // The user's transfer fails with a MAXException carrying M, which the thrown report appends
  // after a blank line; no dialog is recorded.
  user->transferFailure = TestTarget::Failure::MaxException;
  user->failureText = L"M";
  try {
    TransferDependentRefs(old, fresh, FALSE);
    FAIL();
  } catch (const MAXException& e) {
    EXPECT_EQ(e.message, WStr(L"Error Transferring Node References\nDependents:\nUser") + IdsOf(user) +
                             L"\nLatest Pblock2 Owner: SuperClassID:0 ClassID: (-1,-1)\n\nM");
    EXPECT_EQ(e.error, 0);
  }
  EXPECT_TRUE(host::RecordedUIEvents().empty());
}

TEST_F(TransferReportTest, OtherExceptionGivesTheReportWithoutMessage) {
  auto* old = Make<TestTarget>(GEOMOBJECT_CLASS_ID, Class_ID(5, 5));
  auto* fresh = Make<TestTarget>(GEOMOBJECT_CLASS_ID, Class_ID(5, 5));
  auto* user = Make<TestTarget>(GEOMOBJECT_CLASS_ID, Class_ID(6, 6), 1);
  user->name = L"User";
  user->ReplaceReference(0, old);
  // A failure of another kind still ends in a MAXException with the report, but with nothing
  // appended after it.
  user->transferFailure = TestTarget::Failure::Other;
  // Printed in decimal: 0x900B becomes 36875 and 0x2019 becomes 8217.
  SetLatestPblockOwner(0x900B, Class_ID(0x2019, 0));
  try {
    TransferDependentRefs(old, fresh, FALSE);
    FAIL();
  } catch (const MAXException& e) {
    EXPECT_EQ(e.message, WStr(L"Error Transferring Node References\nDependents:\nUser") + IdsOf(user) +
                             L"\nLatest Pblock2 Owner: SuperClassID:36875 ClassID: (8217,0)");
  }
}

}  // namespace
