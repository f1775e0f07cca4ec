/*
 * Table-driven and fixture tests pin down the name and string-table helpers: raising a trailing
 * number, stripping an underscore-delimited prefix, cutting text at a colon, and finding, removing
 * and copying entries in a table of heap strings. Each parameterized suite builds a readable test
 * name from each case through the shared case-naming helper. The string-table fixture clears its
 * table after every test, so each test only appends.
 */
#include <gtest/gtest.h>

#include "CaseNames.h"
#include "core/NameUtils.h"
#include "core/StringTabUtils.h"

namespace {

struct IncrementCase {
  const wchar_t* before;
  const wchar_t* after;
};

class IncrementNameNumberTest : public ::testing::TestWithParam<IncrementCase> {};

// The trailing digit run is raised as decimal text with carry, so there is no integer limit. It
// keeps its width but is padded to at least three digits: Box9 gives Box010, and Box0999 gives
// Box1000 as the carry widens it. A name with no trailing digits gets 001 appended, and so does
// Box_7x, whose digits are not at the end.
TEST_P(IncrementNameNumberTest, RaisesTrailingNumber) {
  WStr name(GetParam().before);
  IncrementNameNumber(name);
  EXPECT_EQ(name.str(), std::wstring(GetParam().after));
}

INSTANTIATE_TEST_SUITE_P(
    Names, IncrementNameNumberTest,
    ::testing::Values(IncrementCase{L"Box9", L"Box010"}, IncrementCase{L"Box001", L"Box002"},
                      IncrementCase{L"Box0999", L"Box1000"}, IncrementCase{L"Box", L"Box001"},
                      IncrementCase{L"12", L"013"}, IncrementCase{L"", L"001"}, IncrementCase{L"Box99", L"Box100"},
                      IncrementCase{L"Box999", L"Box1000"}, IncrementCase{L"Box_7x", L"Box_7x001"},
                      // Runs longer than any machine integer keep every digit and carry through.
                      IncrementCase{L"Tree4294967295", L"Tree4294967296"},
                      IncrementCase{L"Tree99999999999999999999", L"Tree100000000000000000000"},
                      IncrementCase{L"Tree00000000000000000000000009", L"Tree00000000000000000000000010"}),
    testsupport::CaseNamesBy([](const IncrementCase& c) { return testsupport::CaseName(c.before); }));

struct PrefixCase {
  const wchar_t* prefix;
  const wchar_t* name;
  const wchar_t* result;
  int answer;
};

class StripNamePrefixTest : public ::testing::TestWithParam<PrefixCase> {};

// Stripping answers 0 only when the name starts with the exact, case-sensitive prefix followed by
// an underscore, and both are removed. Otherwise it answers 1 and leaves the name alone. Ref10_Box
// fails for Ref1 because the next character is 0, not an underscore. An empty prefix answers 0
// with the name unchanged.
TEST_P(StripNamePrefixTest, RemovesPrefixWithUnderscoreOnly) {
  WStr name(GetParam().name);
  EXPECT_EQ(StripNamePrefix(WStr(GetParam().prefix), name), GetParam().answer);
  EXPECT_EQ(name.str(), std::wstring(GetParam().result));
}

INSTANTIATE_TEST_SUITE_P(
    Names, StripNamePrefixTest,
    ::testing::Values(PrefixCase{L"Ref1", L"Ref1_Box", L"Box", 0}, PrefixCase{L"Ref1", L"Ref1Box", L"Ref1Box", 1},
                      PrefixCase{L"Ref1", L"Ref10_Box", L"Ref10_Box", 1}, PrefixCase{L"", L"Ref1_Box", L"Ref1_Box", 0},
                      PrefixCase{L"Ref1", L"ref1_Box", L"ref1_Box", 1}, PrefixCase{L"Ref1", L"Ref1_", L"", 0},
                      PrefixCase{L"Ref1", L"Ref1", L"Ref1", 1}),
    testsupport::CaseNamesBy([](const PrefixCase& c) {
      // Labelled parts keep cases that share a prefix or a name distinct as test names.
      return testsupport::CaseName("Prefix", c.prefix, "Name", c.name, "Gives", c.result);
    }));

// Text with no colon comes back whole, and a leading colon gives an empty result.
TEST(TextBeforeColon, CutsAtFirstColonOnly) {
  EXPECT_EQ(GetTextBeforeColon(L"Position:X").str(), L"Position");
  EXPECT_EQ(GetTextBeforeColon(L"Scale").str(), L"Scale");
  EXPECT_EQ(GetTextBeforeColon(L"a:b:c").str(), L"a");
  EXPECT_EQ(GetTextBeforeColon(L":x").str(), L"");
}

class StringTabTest : public ::testing::Test {
 protected:
  // Entries are appended with new, and clearing after each test keeps one test's entries out of
  // the next.
  void TearDown() override { ClearStringTab(tab); }
  void Fill(std::initializer_list<const wchar_t*> texts) {
    for (const wchar_t* t : texts) tab.Append(new WStr(t));
  }
  StringTab tab;
};

// The search is case-sensitive and answers the highest matching index, here 2 for the duplicated
// a. The answer -1 means no entry matched.
TEST_F(StringTabTest, FindAnswersLastEqualEntry) {
  Fill({L"a", L"b", L"a"});
  EXPECT_EQ(FindStringInTab(tab, L"a"), 2);
  EXPECT_EQ(FindStringInTab(tab, L"b"), 1);
  EXPECT_EQ(FindStringInTab(tab, L"A"), -1);
}

TEST_F(StringTabTest, RemoveDropsEveryEqualEntryAndKeepsOrder) {
  Fill({L"a", L"b", L"a", L"c", L"a"});
  RemoveStringFromTab(tab, L"a");
  ASSERT_EQ(tab.Count(), 2);
  EXPECT_EQ(*tab[0], L"b");
  EXPECT_EQ(*tab[1], L"c");
}

// The copy holds its own WStr objects, so editing a source entry leaves the copy's text as it was.
// The copy is a heap table that the caller clears and deletes.
TEST_F(StringTabTest, CopyOwnsIndependentStrings) {
  Fill({L"x", L"y"});
  StringTab* copy = CopyStringTab(tab);
  ASSERT_EQ(copy->Count(), 2);
  EXPECT_NE((*copy)[0], tab[0]);
  *tab[0] = L"changed";
  EXPECT_EQ(*(*copy)[0], L"x");
  EXPECT_EQ(*(*copy)[1], L"y");
  ClearStringTab(*copy);
  EXPECT_EQ(copy->Count(), 0);
  delete copy;
}

}  // namespace
