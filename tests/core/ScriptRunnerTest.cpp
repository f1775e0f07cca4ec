// The plug-in's script runner and its string literals, through the host's
// interpreter.
#include <gtest/gtest.h>

#include "FunctionPublishing.h"
#include "HostFixture.h"
#include "MaxScript.h"
#include "core/ScriptRunner.h"

namespace {

// Adds nothing to HostFixture; each test checks what the host recorded of a run through
// host::ExecutedScripts().
class ScriptRunnerTest : public HostFixture {};

TEST_F(ScriptRunnerTest, RunsAsNonEmbeddedScriptWithTheCallersFlags) {
  FPValue result;
  // The TRUE and FALSE flags come back in the record below as quietErrors and logQuietErrors, and
  // the sum 3 lands in result as a TYPE_INT.
  EXPECT_TRUE(RunScript(L"1 + 2", TRUE, &result, FALSE));
  EXPECT_EQ(result.type, TYPE_INT);
  EXPECT_EQ(result.i, 3);
  const host::ScriptRecord& record = host::ExecutedScripts().back();
  EXPECT_EQ(record.text, WStr(L"1 + 2"));
  EXPECT_EQ(record.source, 2);
  EXPECT_TRUE(record.quietErrors);
  EXPECT_FALSE(record.logQuietErrors);
}

TEST_F(ScriptRunnerTest, ScriptErrorAnswersFalseWithAnEmptyResultAndAClearMessage) {
  FPValue result;
  // The result is preloaded with 7 so the test can see that a failed run clears it to void rather
  // than leaving the old value.
  result.LoadInt(TYPE_INT, 7);
  // The unclosed parenthesis makes the script fail to parse.
  EXPECT_FALSE(RunScript(L"x = (1 + ", TRUE, &result, TRUE));
  EXPECT_TRUE(result.IsVoid());
  const host::ScriptRecord& record = host::ExecutedScripts().back();
  EXPECT_FALSE(record.succeeded);
  EXPECT_FALSE(record.error.isNull());
}

TEST_F(ScriptRunnerTest, StringLiteralReadsBackAsTheSameText) {
  // The texts cover empty text, backslashes, quotes, a backslash before a quote, line breaks, a
  // trailing backslash, and one that would close the literal and run print if its quotes were left
  // bare.
  const wchar_t* texts[] = {
      L"",
      L"plain",
      L"C:\\Scenes\\Props",
      L"say \"hi\"",
      L"\\\"",
      L"line\nbreak\r\n",
      L"trailing\\",
      L"\"; print \"injected\"; \"",
  };
  for (const wchar_t* text : texts) {
    FPValue result;
    WStr literal = ScriptStringLiteral(text);
    ASSERT_TRUE(RunScript(literal, TRUE, &result, TRUE)) << literal.ToUTF8();
    EXPECT_EQ(result.GetText(), WStr(text)) << literal.ToUTF8();
  }
  // The listener must never show "injected": the last text stayed inside its literal and was only
  // read back.
  EXPECT_EQ(host::ListenerText().str().find(L"injected"), std::wstring::npos);
}

TEST_F(ScriptRunnerTest, OrdinaryTextNeedsNoEscapes) {
  // Text with no quotes or backslashes is only wrapped in double quotes.
  EXPECT_EQ(ScriptStringLiteral(L"PrintTimes"), WStr(L"\"PrintTimes\""));
  // Each backslash is doubled: C:\A becomes "C:\\A".
  EXPECT_EQ(ScriptStringLiteral(L"C:\\A"), WStr(L"\"C:\\\\A\""));
}

}  // namespace
