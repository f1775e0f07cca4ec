// List controllers edited as a user edits them, through scripts: a master
// box whose X rotation runs through a float list A, B, C, D is referenced;
// the user inserts items (appending one and pasting it where it belongs),
// chooses the active item, undoes, and reloads, saves and opens.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/refanim_kinds/ObjectKindsScripts.h"

namespace {

using Names = std::vector<std::string>;

constexpr const wchar_t* kList = L"$Box01.controller.rotation.x_rotation";

class ListControllerScriptTest : public objectkinds::ObjectKindsScene {
 protected:
  // The master's list is A, B, C, D with B active.
  void MakeMaster() {
    MakeMasterAndReference(
        L"b = box name:\"Box01\"\nb.controller.rotation = euler_xyz()\nl = float_list()\nb.controller.rotation.x_rotation = l\nl.setName 1 \"A\"\n"
        L"for n in #(\"B\", \"C\", \"D\") do (l.available = bezier_float(); l.setName (l.getCount()) n)\n"
        L"l.setActive 2\n");
  }
  // The user's new item name, appended and then moved (cut and pasted) to
  // the 1-based position at.
  static WStr InsertAt(const wchar_t* name, int at) {
    return WStr(L"l = ") + kList + L"\nl.available = bezier_float()\nl.setName (l.getCount()) \"" + name +
           L"\"\nl.cutItem (l.getCount())\nl.pasteItem " + std::to_wstring(at).c_str() + L"\n";
  }
  static WStr Append(const wchar_t* name) {
    return WStr(L"l = ") + kList + L"\nl.available = bezier_float()\nl.setName (l.getCount()) \"" + name + L"\"\n";
  }
  static Names ItemNames() {
    Names out;
    const int count = Run(WStr(kList) + L".getCount()").i;
    for (int i = 1; i <= count; ++i)
      out.push_back(Show(WStr(kList) + L".getName " + std::to_wstring(i).c_str()));
    return out;
  }
};

// Items inserted next to each other come back in the user's order, whichever
// neighbour each was put next to: before a file item, before or between
// the user's own items, or before an appended one; and in their place among
// the file items when the user deleted file items before or after.
struct ListEdit {
  const wchar_t* name;  // the inserted item's; null deletes the item at
  int at;               // 1-based position it is pasted at; 0 appends it
};

struct InsertionCase {
  const char* what;
  std::vector<ListEdit> edits;
  Names expected;
};

void PrintTo(const InsertionCase& c, std::ostream* os) { *os << c.what; }

class ListInsertionOrderTest : public ListControllerScriptTest, public ::testing::WithParamInterface<InsertionCase> {
};

TEST_P(ListInsertionOrderTest, InsertedItemsKeepTheUsersOrderOverReloadsAndOpen) {
  const InsertionCase& c = GetParam();
  MakeMaster();
  WStr edits;
  for (const ListEdit& e : c.edits) {
    if (!e.name)
      edits = edits + kList + L".deleteItem " + std::to_wstring(e.at).c_str() + L"\n";
    else
      edits = edits + (e.at > 0 ? InsertAt(e.name, e.at) : Append(e.name));
  }
  Run(edits);
  ASSERT_EQ(ItemNames(), c.expected);
  Reload();
  EXPECT_EQ(ItemNames(), c.expected);
  Reload();
  EXPECT_EQ(ItemNames(), c.expected);
  SaveAndOpen(FilePath("scene.max"));
  EXPECT_EQ(ItemNames(), c.expected);
  Reload();
  EXPECT_EQ(ItemNames(), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Orders, ListInsertionOrderTest,
    ::testing::Values(
        InsertionCase{"SecondAfterTheFirst", {{L"X", 2}, {L"Y", 3}, {L"Z", 0}}, {"A", "X", "Y", "B", "C", "D", "Z"}},
        InsertionCase{"SecondBeforeTheFirst", {{L"X", 2}, {L"Y", 2}, {L"Z", 0}}, {"A", "Y", "X", "B", "C", "D", "Z"}},
        InsertionCase{"ThirdBetweenTwo", {{L"X", 2}, {L"Y", 3}, {L"W", 3}}, {"A", "X", "W", "Y", "B", "C", "D"}},
        InsertionCase{"BeforeAnAppendedItem", {{L"Z", 0}, {L"V", 5}, {L"U", 6}}, {"A", "B", "C", "D", "V", "U", "Z"}},
        InsertionCase{"BetweenDeletedFileItems", {{nullptr, 2}, {L"X", 3}, {nullptr, 2}}, {"A", "X", "D"}},
        InsertionCase{"BeforeAFileItemThenItsNeighboursDeleted",
                      {{L"X", 3}, {L"Y", 4}, {nullptr, 2}, {nullptr, 4}},
                      {"A", "X", "Y", "D"}}),
    [](const ::testing::TestParamInfo<InsertionCase>& info) { return std::string(info.param.what); });

// A chosen active item survives a reload; an undone choice does not come
// back: the file's active item stays.
TEST_F(ListControllerScriptTest, UndoneActiveItemLeavesTheFilesAfterAReload) {
  MakeMaster();
  Run(WStr(L"undo on (") + kList + L".setActive 4)");
  Run(L"actionMan.executeAction 0 \"40015\"");
  EXPECT_EQ(Show(WStr(kList) + L".getActive()"), "2");
  Reload();
  EXPECT_EQ(Show(WStr(kList) + L".getActive()"), "2");

  Run(WStr(L"undo on (") + kList + L".setActive 3)");
  Reload();
  EXPECT_EQ(Show(WStr(kList) + L".getActive()"), "3");
}

}  // namespace
