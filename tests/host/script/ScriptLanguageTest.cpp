// The script language: values, operators, calls, control flow, and how a
// script's last value comes back to the caller.
#include <gtest/gtest.h>

#include "CaseNames.h"
#include "ScriptTestSupport.h"

namespace {

using scripttest::Exec;
using scripttest::ListenerHas;

// Fixture with no members of its own; it gives the language tests one suite name over HostFixture.
class ScriptLanguage : public HostFixture {};

// The type field is compared with the result's type tag; the cases use TYPE_VALUE for results such
// as undefined, arrays and the empty script.
struct ValueCase {
  const wchar_t* text;
  int type;
  int i;             // for TYPE_INT / TYPE_BOOL
  const wchar_t* s;  // for TYPE_STRING / TYPE_NAME (null: not checked)
};

class ScriptValues : public ScriptLanguage, public ::testing::WithParamInterface<ValueCase> {};

TEST_P(ScriptValues, LastExpressionComesBackTyped) {
  const ValueCase& c = GetParam();
  auto o = Exec(c.text);
  ASSERT_TRUE(o.ok) << WStr(c.text).ToUTF8() << ": " << o.error.ToUTF8();
  EXPECT_EQ(o.result.type, c.type) << WStr(c.text).ToUTF8();
  // The i field is only compared for int and bool results and is left 0 in the other cases.
  if (c.type == TYPE_INT || c.type == TYPE_BOOL) {
    EXPECT_EQ(o.result.i, c.i) << WStr(c.text).ToUTF8();
  }
  if (c.s) {
    EXPECT_EQ(o.result.GetText(), WStr(c.s)) << WStr(c.text).ToUTF8();
  }
}

INSTANTIATE_TEST_SUITE_P(
    Literals, ScriptValues,
    ::testing::Values(ValueCase{L"42", TYPE_INT, 42, nullptr}, ValueCase{L"-7", TYPE_INT, -7, nullptr},
                      ValueCase{L"0x10", TYPE_INT, 16, nullptr}, ValueCase{L"true", TYPE_BOOL, 1, nullptr},
                      ValueCase{L"FALSE", TYPE_BOOL, 0, nullptr}, ValueCase{L"undefined", TYPE_VALUE, 0, nullptr},
                      ValueCase{L"ok", TYPE_VOID, 0, nullptr}, ValueCase{L"#Box", TYPE_NAME, 0, L"Box"},
                      ValueCase{L"\"a\\\"b\"", TYPE_STRING, 0, L"a\"b"},
                      ValueCase{L"\"q\\\\ \\n\\t|\"", TYPE_STRING, 0, L"q\\ \n\t|"},
                      ValueCase{L"\"C:\\Scenes\"", TYPE_STRING, 0, L"C:\\Scenes"},  // not an escape: kept
                      ValueCase{L"@\"C:\\a\\n\\\"", TYPE_STRING, 0, L"C:\\a\\n\\"},
                      ValueCase{L"\"two\nlines\"", TYPE_STRING, 0, L"two\nlines"},
                      ValueCase{L"", TYPE_VALUE, 0, nullptr}, ValueCase{L"#(1, 2)", TYPE_VALUE, 0, nullptr}),
    testsupport::CaseNamesBy([](const ValueCase& c) { return testsupport::CaseName(c.text, "Is", c.i, c.s); }));

// Integer division truncates (7 / 2 is 3), subtraction groups left (10 - 2 - 3 is 5) and
// 2147483647 + 1 wraps to the lowest int, written as -2147483647 - 1 because 2147483648 is no int
// literal in C++. Strings compare case-sensitively but names do not; arrays index from 1.
INSTANTIATE_TEST_SUITE_P(
    Operators, ScriptValues,
    ::testing::Values(
        ValueCase{L"1 + 2 * 3", TYPE_INT, 7, nullptr}, ValueCase{L"(1 + 2) * 3", TYPE_INT, 9, nullptr},
        ValueCase{L"7 / 2", TYPE_INT, 3, nullptr}, ValueCase{L"10 - 2 - 3", TYPE_INT, 5, nullptr},
        ValueCase{L"2147483647 + 1", TYPE_INT, -2147483647 - 1, nullptr},
        ValueCase{L"1.5 + 1 == 2.5", TYPE_BOOL, 1, nullptr}, ValueCase{L"\"ab\" + \"c\"", TYPE_STRING, 0, L"abc"},
        ValueCase{L"\"a\" == \"A\"", TYPE_BOOL, 0, nullptr}, ValueCase{L"#a == #A", TYPE_BOOL, 1, nullptr},
        ValueCase{L"\"abc\" < \"abd\"", TYPE_BOOL, 1, nullptr}, ValueCase{L"2 >= 3", TYPE_BOOL, 0, nullptr},
        ValueCase{L"1 != 2 and not (2 < 1)", TYPE_BOOL, 1, nullptr},
        ValueCase{L"false or 1 == 1", TYPE_BOOL, 1, nullptr},
        ValueCase{L"undefined == undefined", TYPE_BOOL, 1, nullptr}, ValueCase{L"#(1, 2, 3)[2]", TYPE_INT, 2, nullptr},
        ValueCase{L"#(1, 2).count", TYPE_INT, 2, nullptr}),
    testsupport::CaseNamesBy([](const ValueCase& c) { return testsupport::CaseName(c.text, "Is", c.i, c.s); }));

// "as integer" trims spaces and truncates toward zero ("3.7" gives 3, -2.9 gives -2), and gives
// undefined for trailing letters, an empty string or a value out of int range. 2.0 keeps its ".0"
// as text.
INSTANTIATE_TEST_SUITE_P(
    Conversions, ScriptValues,
    ::testing::Values(
        ValueCase{L"\"12\" as integer", TYPE_INT, 12, nullptr},
        ValueCase{L"\" -5 \" as integer", TYPE_INT, -5, nullptr},
        ValueCase{L"\"3.7\" as integer", TYPE_INT, 3, nullptr},
        ValueCase{L"\"12abc\" as integer", TYPE_VALUE, 0, nullptr},
        ValueCase{L"\"abc\" as integer", TYPE_VALUE, 0, nullptr}, ValueCase{L"\"\" as integer", TYPE_VALUE, 0, nullptr},
        ValueCase{L"\"99999999999\" as integer", TYPE_VALUE, 0, nullptr},
        ValueCase{L"-2.9 as integer", TYPE_INT, -2, nullptr}, ValueCase{L"12 as string", TYPE_STRING, 0, L"12"},
        ValueCase{L"1.5 as string", TYPE_STRING, 0, L"1.5"}, ValueCase{L"2.0 as string", TYPE_STRING, 0, L"2.0"},
        ValueCase{L"#abc as string", TYPE_STRING, 0, L"abc"}, ValueCase{L"true as string", TYPE_STRING, 0, L"true"},
        ValueCase{L"\"x\" as name", TYPE_NAME, 0, L"x"}),
    testsupport::CaseNamesBy([](const ValueCase& c) { return testsupport::CaseName(c.text, "Is", c.i, c.s); }));

// Ab, AB and aB are one variable, so 1 + 2 gives 3; an else on the next line still binds; "by -3"
// visits 10, 7, 4, 1, summing 22; the default k:10 gives 1 + 2 + 10 = 13 until k:0 overrides it;
// return leaves the recursion at x = 3.
INSTANTIATE_TEST_SUITE_P(
    ControlFlow, ScriptValues,
    ::testing::Values(ValueCase{L"x = 5; x", TYPE_INT, 5, nullptr},
                      ValueCase{L"Ab = 1\nAB += 2\naB", TYPE_INT, 3, nullptr},
                      ValueCase{L"if 1 < 2 then \"y\" else \"n\"", TYPE_STRING, 0, L"y"},
                      ValueCase{L"if false then 1", TYPE_VALUE, 0, nullptr},
                      ValueCase{L"if false then 1\nelse 2", TYPE_INT, 2, nullptr},
                      ValueCase{L"s = 0; for i = 1 to 4 do s += i; s", TYPE_INT, 10, nullptr},
                      ValueCase{L"s = 0; for i = 10 to 1 by -3 do s += i; s", TYPE_INT, 22, nullptr},
                      ValueCase{L"s = 0; for v in #(4, 5) do s = s + v; s", TYPE_INT, 9, nullptr},
                      ValueCase{L"(for v in #(1, 2, 3) collect v * v)[3]", TYPE_INT, 9, nullptr},
                      ValueCase{L"n = 0; while n < 3 do n += 1; n", TYPE_INT, 3, nullptr},
                      ValueCase{L"(local a = 1; a + 1)", TYPE_INT, 2, nullptr},
                      ValueCase{L"fn add a b k:10 = a + b + k; add 1 2", TYPE_INT, 13, nullptr},
                      ValueCase{L"fn add a b k:10 = a + b + k; add 1 2 k:0", TYPE_INT, 3, nullptr},
                      ValueCase{L"fn f x = (if x > 2 do return x; f (x + 1)); f 0", TYPE_INT, 3, nullptr},
                      ValueCase{L"-- a comment\n/* a\nblock */ 4 -- trailing", TYPE_INT, 4, nullptr},
                      ValueCase{L"y = 1 + \\\n 2; y", TYPE_INT, 3, nullptr},
                      ValueCase{L"GETmaxINIfile() == getMAXIniFile()", TYPE_BOOL, 1, nullptr}),
    testsupport::CaseNamesBy([](const ValueCase& c) { return testsupport::CaseName(c.text, "Is", c.i, c.s); }));

// Strings print quoted and arrays in their literal form, each followed by a newline; format fills
// each % in order and writes strings unquoted.
TEST_F(ScriptLanguage, PrintShowsValuesAndFormatFillsPlaceholders) {
  ASSERT_TRUE(Exec(L"print \"q\"; print #(1, \"a\", #n, 1.5)").ok);
  EXPECT_TRUE(ListenerHas(L"\"q\"\n#(1, \"a\", #n, 1.5)\n"));
  ASSERT_TRUE(Exec(L"format \"a=% b=%\\n\" 1 \"x\"").ok);
  EXPECT_TRUE(ListenerHas(L"a=1 b=x\n"));
}

// Globals outlive a single Exec; after ResetScriptGlobals the name reads as undefined again.
TEST_F(ScriptLanguage, GlobalsLastAcrossRunsUntilReset) {
  ASSERT_TRUE(Exec(L"vtCounter = 41").ok);
  EXPECT_EQ(Exec(L"vtCounter + 1").result.i, 42);
  host::ResetScriptGlobals();
  EXPECT_EQ(Exec(L"vtCounter").result.type, TYPE_VALUE);
}

// Assigning 6 inside the block changes only the local, so the global read in the next run is still
// 1.
TEST_F(ScriptLanguage, LocalsStayInTheirBlock) {
  ASSERT_TRUE(Exec(L"vtOuter = 1; (local vtOuter = 5; vtOuter = 6); vtOuter").ok);
  EXPECT_EQ(Exec(L"vtOuter").result.i, 1);
}

// The global's lambda is called when the name is read, and the function is found under any case of
// its name. vtTwice captures the local calls by reference, so it must be unregistered before the
// test returns.
TEST_F(ScriptLanguage, BuiltinsCanBeAddedAndReplaced) {
  int calls = 0;
  host::RegisterScriptFunction(L"vtTwice", [&](host::ScriptCall& call) {
    ++calls;
    call.RequireArgs(1);
    return host::ScriptValue::Integer(call.args[0].AsInt() * 2);
  });
  host::RegisterScriptGlobal(L"vtAnswer", [] { return host::ScriptValue::Integer(42); });
  EXPECT_EQ(Exec(L"VTTWICE vtAnswer").result.i, 84);
  EXPECT_EQ(calls, 1);
  host::UnregisterScriptBuiltin(L"vtTwice");
  host::UnregisterScriptBuiltin(L"vtAnswer");
  EXPECT_FALSE(Exec(L"vtTwice 1").ok);
}

}  // namespace
