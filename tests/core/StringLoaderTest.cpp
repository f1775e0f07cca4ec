// Texts come from the module's own string table through the host's loader.
#include <gtest/gtest.h>

#include "CaseNames.h"
#include "PluginLoader.h"
#include "core/StringLoader.h"
#include "module/DllEntry.h"

namespace {

// An id with its expected text; a null text means GetString must answer nullptr for that id.
struct TextCase {
  int id;
  const wchar_t* text;  // null: the id has no text
};

// Ids 53 and 57 share a text; 0, 11, 164, 259, 300 and -1 have no entry.
const TextCase kTextCases[] = {
    {1, L"Vantorel Node"},
    {2, L"Vantorel"},
    {8, L"3ds Max (*.max)|*.max|"},
    {53, L"RefAnimPRS"},
    {57, L"RefAnimPRS"},
    {92, L"Undo Cleared"},
    {133, L"PrintTimes"},
    {137, L"LastFileDir"},
    {162, L"VantorelBipMixerData.mix"},
    {258, L"RefAnimTexmap"},
    {0, nullptr},
    {11, nullptr},
    {164, nullptr},
    {259, nullptr},
    {300, nullptr},
    {-1, nullptr},
};

class GetStringTest : public ::testing::TestWithParam<TextCase> {};

TEST_P(GetStringTest, AnswersTheTableTextOrNull) {
  const MCHAR* text = GetString(GetParam().id);
  if (!GetParam().text) {
    EXPECT_EQ(text, nullptr);
    return;
  }
  ASSERT_NE(text, nullptr);
  EXPECT_EQ(WStr(text), WStr(GetParam().text));
}

// Each case is named after its id, so a failure shows which id failed.
INSTANTIATE_TEST_SUITE_P(Ids, GetStringTest, ::testing::ValuesIn(kTextCases),
                         testsupport::CaseNamesBy([](const TextCase& c) { return testsupport::CaseName("Id", c.id); }));

TEST(StringTableTest, EveryEntryLoadsThroughTheHostUnderItsId) {
  int count = 0;
  const HostStringResource* table = HostModuleStringTable(&count);
  // The table holds 171 entries, with ids strictly increasing and none above 258; each must load
  // back through GetString with the table's own text.
  ASSERT_EQ(count, 171);
  UINT previous = 0;
  for (int i = 0; i < count; ++i) {
    EXPECT_GT(table[i].id, previous);
    EXPECT_LE(table[i].id, 258u);
    previous = table[i].id;
    const MCHAR* text = GetString(static_cast<int>(table[i].id));
    ASSERT_NE(text, nullptr) << table[i].id;
    EXPECT_EQ(WStr(text), WStr(table[i].text));
  }
}

// LibDescription answers string 1, and the host's record of the module holds its own copy of it
// with thread calls disabled.
TEST(StringTableTest, DescriptionIsStringOneAndTheHostKeepsACopy) {
  EXPECT_EQ(WStr(LibDescription()), WStr(L"Vantorel Node"));
  bool found = false;
  for (const host::LoadedModule* module : host::LoadedModules()) {
    // Only the host's record whose instance is this module's instance is checked.
    if (module->instance != GetModuleInstance()) continue;
    found = true;
    EXPECT_EQ(module->description, WStr(L"Vantorel Node"));
    EXPECT_TRUE(module->threadCallsDisabled);
  }
  EXPECT_TRUE(found);
}

// Texts share one buffer: the next load replaces the previous text.
TEST(StringTableTest, NextLoadReplacesTheSharedText) {
  // GetString and LibDescription answer the same buffer, so after the load of id 133 the
  // description pointer reads "PrintTimes"; a caller must copy a text before the next load.
  const MCHAR* description = LibDescription();
  const MCHAR* other = GetString(133);
  EXPECT_EQ(description, other);
  EXPECT_EQ(WStr(description), WStr(L"PrintTimes"));
}

}  // namespace
