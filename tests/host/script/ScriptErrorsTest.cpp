// Script errors: the runner answers FALSE, leaves the result empty, reports
// a clear message with line and column, and never crashes, whatever the text.
#include <gtest/gtest.h>

#include <string>

#include "CaseNames.h"
#include "ScriptTestSupport.h"

namespace {

using scripttest::Exec;
using scripttest::ListenerHas;

// Fixture with no members of its own; all set-up and tear-down comes from HostFixture, and the
// error tests below share it as one suite name.
class ScriptErrors : public HostFixture {};

// One failing script and a fragment that must occur somewhere in the reported error, so a case can
// pin the whole message or only its tail.
struct ErrorCase {
  const wchar_t* text;
  const wchar_t* message;  // expected to appear in the error, position included
};

// Both the Syntax and Runtime instantiations below run the single test body against this fixture.
class ScriptErrorCases : public ScriptErrors, public ::testing::WithParamInterface<ErrorCase> {};

TEST_P(ScriptErrorCases, FailWithMessageAndPosition) {
  const ErrorCase& c = GetParam();
  FPValue result;
  // The result is filled with integer 99 first, so the IsVoid check proves the runner emptied it
  // on failure rather than leaving it untouched.
  result.LoadInt(TYPE_INT, 99);
  BOOL ok = ExecuteMAXScriptScript(c.text, 2, TRUE, &result, TRUE);
  EXPECT_FALSE(ok) << WStr(c.text).ToUTF8();
  EXPECT_TRUE(result.IsVoid());
  // The error is read from the last entry of host::ExecutedScripts(), so a failed run must still
  // have recorded itself there.
  const WStr& error = host::ExecutedScripts().back().error;
  EXPECT_NE(error.str().find(c.message), std::wstring::npos) << "got: " << error.ToUTF8();
}

INSTANTIATE_TEST_SUITE_P(
    Syntax, ScriptErrorCases,
    ::testing::Values(ErrorCase{L"x = (1 + ",
                                L"-- Syntax error: at <end of script>, expected <factor> (line 1, column 10)"},
                      ErrorCase{L"a = 1\n\"abc", L"-- Syntax error: unterminated string (line 2, column 1)"},
                      ErrorCase{L"@\"abc", L"unterminated string (line 1, column 1)"},
                      ErrorCase{L"x = 1 )", L"-- Syntax error: at ), expected ; or <end of line> (line 1, column 7)"},
                      ErrorCase{L"if true do", L"expected <factor> (line 1, column 11)"},
                      ErrorCase{L"1 = 2", L"cannot assign to this expression (line 1, column 3)"},
                      ErrorCase{L"x = 3 ` 4", L"unexpected character '`' (line 1, column 7)"},
                      ErrorCase{L"/* never closed", L"unterminated comment (line 1, column 1)"},
                      ErrorCase{L"#(1, 2", L"expected , (line 1, column 7)"}),
    testsupport::CaseNamesBy([](const ErrorCase& c) { return testsupport::CaseName(c.text); }));

// Errors found while running point at the failing expression: in "  y = Vantorel_Manager.open" the
// name fills columns 7 to 22, so column 23 is the dot. The later cases pin only the message, not
// the position.
INSTANTIATE_TEST_SUITE_P(
    Runtime, ScriptErrorCases,
    ::testing::Values(
        ErrorCase{L"OpenVantorelManager()",
                  L"-- Type error: Call needs function or class, got: undefined (line 1, column 1)"},
        ErrorCase{L"x = 1\n  y = Vantorel_Manager.open",
                  L"-- Unknown property: \"open\" in undefined (line 2, column 23)"},
        ErrorCase{L"1 / 0", L"-- Runtime error: Divide by zero (line 1, column 1)"},
        ErrorCase{L"if 1 then 2", L"-- Type error: if-test requires BooleanClass, got: 1 (line 1, column 1)"},
        ErrorCase{L"GetINISetting 1 \"a\" \"b\"", L"-- Unable to convert: 1 to type: String (line 1, column 1)"},
        ErrorCase{L"GetINISetting \"a\"", L"-- Argument count error: GetINISetting wanted 3, got 1 (line 1, column 1)"},
        ErrorCase{L"\"a\" + 1", L"-- Runtime error: No \"+\" function for \"a\""},
        ErrorCase{L"undefined as integer", L"-- Unable to convert: undefined to type: integer"},
        ErrorCase{L"#(1)[0]", L"Array index out of bounds: 0"},
        ErrorCase{L"LayerManager.setDuplicateLayerWithoutSameHierarchyOnMerge 1",
                  L"-- Unable to convert: 1 to type: Boolean"},
        ErrorCase{L"return 1", L"return outside of a function"},
        ErrorCase{L"fn f x = f x; f 1", L"-- Runtime error: Stack overflow"},
        ErrorCase{L"for i = 1 to 3 by 0 do 1", L"for loop step is zero"}),
    testsupport::CaseNamesBy([](const ErrorCase& c) { return testsupport::CaseName(c.text); }));

// Over the three combinations tried, the error reaches the listener unless quiet is TRUE and log
// is FALSE.
TEST_F(ScriptErrors, ListenerShowsErrorsUnlessQuietAndNotLogged) {
  struct Case {
    BOOL quiet, log;
    bool shown;
  };
  for (Case c : {Case{FALSE, FALSE, true}, Case{TRUE, TRUE, true}, Case{TRUE, FALSE, false}}) {
    // Cleared on each pass so each case sees only its own output.
    host::ClearListener();
    // No result slot is passed; the call must still fail cleanly.
    EXPECT_FALSE(ExecuteMAXScriptScript(L"nope()", 2, c.quiet, nullptr, c.log));
    EXPECT_EQ(ListenerHas(L"-- Type error: Call needs function"), c.shown) << c.quiet << c.log;
  }
}

// The 20000 parentheses and the chain of 20000 additions must both stop with a nesting error, not
// by exhausting the stack; the negations and nots only have to fail. The array case nests at run
// time, one level per loop pass, and needs its own limit.
TEST_F(ScriptErrors, DeepNestingAndHugeInputsEndInAnErrorNotACrash) {
  std::wstring parens(20000, L'(');
  EXPECT_NE(Exec(WStr(parens)).error.str().find(L"nested too deeply"), std::wstring::npos);

  std::wstring sum = L"1";
  for (int i = 0; i < 20000; ++i) sum += L"+1";
  EXPECT_NE(Exec(WStr(sum)).error.str().find(L"nested too deeply"), std::wstring::npos);

  std::wstring negations;
  for (int i = 0; i < 20000; ++i) negations += L"- ";
  EXPECT_FALSE(Exec(WStr(negations + L"1")).ok);

  std::wstring nots;
  for (int i = 0; i < 20000; ++i) nots += L"not ";
  EXPECT_FALSE(Exec(WStr(nots + L"true")).ok);

  std::wstring arrays = L"a = #()\nfor i = 1 to 1000 do a = #(a)";
  EXPECT_NE(Exec(WStr(arrays)).error.str().find(L"arrays nested too deeply"), std::wstring::npos);

  // A long flat script is fine.
  std::wstring statements;
  // 5000 assignments to one global, with i running 0 to 4999, so the final read gives 4999; length
  // alone must not trip the nesting limits.
  for (int i = 0; i < 5000; ++i) statements += L"vtN = " + std::to_wstring(i) + L"\n";
  auto flat = Exec(WStr(statements + L"vtN"));
  ASSERT_TRUE(flat.ok) << flat.error.ToUTF8();
  EXPECT_EQ(flat.result.i, 4999);
}

// The interrupt a program sets ends an endless script with an error; the
// next run counts afresh.
TEST_F(ScriptErrors, StepLimitInterruptsEndlessScripts) {
  // Each endless form, a bare loop, a loop with a huge bound and a loop inside a function, must be
  // cut off by a limit of 10000 steps.
  host::SetScriptStepLimit(10000);
  for (const wchar_t* endless : {L"while true do ()", L"for i = 1 to 2000000000 do (x = i)",
                                 L"fn vtSpin = (while true do ())\nvtSpin()"}) {
    auto o = Exec(endless);
    EXPECT_FALSE(o.ok) << WStr(endless).ToUTF8();
    EXPECT_NE(o.error.str().find(L"-- Runtime error: Script interrupted"), std::wstring::npos) << o.error.ToUTF8();
  }
  // The sum 1 to 100 is 5050 and finishes within the same limit right after the interrupted runs.
  auto bounded = Exec(L"n = 0\nfor i = 1 to 100 do n = n + i\nn");
  ASSERT_TRUE(bounded.ok) << bounded.error.ToUTF8();
  EXPECT_EQ(bounded.result.i, 5050);
  // With the limit set to 0, a loop of 20000 passes, more than the earlier limit, must finish.
  host::SetScriptStepLimit(0);
  EXPECT_TRUE(Exec(L"n = 0\nfor i = 1 to 20000 do n = n + 1\nn").ok);
}

TEST_F(ScriptErrors, HostExceptionsFromBuiltinsBecomeScriptErrors) {
  host::RegisterScriptFunction(L"vtThrows", [](host::ScriptCall&) -> host::ScriptValue {
    throw MAXException(L"Invalid index passed into a Max SDK Tab::operator[]", 0);
  });
  auto o = Exec(L"\n vtThrows()");
  // Removed right after the run, before any check, so later tests see no leftover builtin.
  host::UnregisterScriptBuiltin(L"vtThrows");
  EXPECT_FALSE(o.ok);
  EXPECT_NE(
      o.error.str().find(L"-- Runtime error: Invalid index passed into a Max SDK Tab::operator[] (line 2, column 2)"),
      std::wstring::npos)
      << o.error.ToUTF8();
}

// RunScriptText prefixes the error with the given source name and ": "; RunScriptFile reports a
// path that cannot be opened.
TEST_F(ScriptErrors, UserScriptErrorsNameTheirSource) {
  WStr error;
  EXPECT_FALSE(host::RunScriptText(L"1 +", error, "-e"));
  EXPECT_EQ(error, WStr(L"-e: -- Syntax error: at <end of script>, expected <factor> (line 1, column 4)"));
  EXPECT_FALSE(host::RunScriptFile("/nonexistent/dir/script.ms", error));
  EXPECT_NE(error.str().find(L"cannot open"), std::wstring::npos);
}

}  // namespace
