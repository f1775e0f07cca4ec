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

// An insertion undone and redone (after an earlier insertion that a reload
// re-applied) leaves the record holding every controller its entries name:
// the reloads, the save and the open find the user's items, whatever the
// sequence of undos and redos.
struct UndoRedoCase {
  const char* what;
  bool reloadBetween;                 // a reload between the two insertions
  std::vector<const wchar_t*> steps;  // "undo" or "redo", in order
  Names expected;
};

void PrintTo(const UndoRedoCase& c, std::ostream* os) { *os << c.what; }

class ListInsertionUndoRedoTest : public ListControllerScriptTest,
                                  public ::testing::WithParamInterface<UndoRedoCase> {};

TEST_P(ListInsertionUndoRedoTest, ReloadsSaveAndOpenKeepTheItemsTheUserSees) {
  const UndoRedoCase& c = GetParam();
  MakeMaster();
  Run(WStr(L"undo on (") + InsertAt(L"X", 2) + L")");
  if (c.reloadBetween) Reload();
  Run(WStr(L"undo on (") + InsertAt(L"Y", 3) + L")");
  for (const wchar_t* step : c.steps)
    Run(WStr(L"actionMan.executeAction 0 \"") + (std::wstring(step) == L"undo" ? L"40015" : L"40016") + L"\"");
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

const Names kBothInserted = {"A", "X", "Y", "B", "C", "D"};
const Names kFirstInserted = {"A", "X", "B", "C", "D"};

INSTANTIATE_TEST_SUITE_P(
    Sequences, ListInsertionUndoRedoTest,
    ::testing::Values(UndoRedoCase{"Undone", true, {L"undo"}, kFirstInserted},
                      UndoRedoCase{"UndoneAndRedone", true, {L"undo", L"redo"}, kBothInserted},
                      UndoRedoCase{"UndoneAndRedoneTwice", true, {L"undo", L"redo", L"undo", L"redo"}, kBothInserted},
                      UndoRedoCase{"RedoneThenUndoneAgain", true, {L"undo", L"redo", L"undo"}, kFirstInserted},
                      UndoRedoCase{"WithoutAReloadUndoneAndRedone", false, {L"undo", L"redo"}, kBothInserted},
                      UndoRedoCase{"WithoutAReloadBothUndoneAndRedone",
                                   false,
                                   {L"undo", L"undo", L"redo", L"redo"},
                                   kBothInserted},
                      UndoRedoCase{"WithoutAReloadBothUndone", false, {L"undo", L"undo"}, {"A", "B", "C", "D"}}),
    [](const ::testing::TestParamInfo<UndoRedoCase>& info) { return std::string(info.param.what); });

// Deleting an item the user inserted, undone and redone: the record lets go
// of the controller and takes it back with the item.
TEST_F(ListControllerScriptTest, UndoneAndRedoneDeletionOfAnInsertedItemKeepsTheRecordWhole) {
  MakeMaster();
  Run(WStr(L"undo on (") + InsertAt(L"X", 2) + L")");
  Reload();
  Run(WStr(L"undo on (") + InsertAt(L"Y", 3) + L")");
  Run(WStr(L"undo on (") + kList + L".deleteItem 2)");
  Run(L"actionMan.executeAction 0 \"40015\"");
  Run(L"actionMan.executeAction 0 \"40016\"");
  const Names expected = {"A", "Y", "B", "C", "D"};
  ASSERT_EQ(ItemNames(), expected);
  Reload();
  EXPECT_EQ(ItemNames(), expected);
  SaveAndOpen(FilePath("scene.max"));
  EXPECT_EQ(ItemNames(), expected);
  Reload();
  EXPECT_EQ(ItemNames(), expected);
}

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

// The active item the user chose stays with its item when items are
// inserted or deleted before it, and a choice made after such a change is
// kept; undoing the change or the choice leaves what the user then sees.
struct ActiveCase {
  const char* what;
  std::vector<WStr> steps;  // scripts, each run as one undoable step
  std::string active;       // the active item's name the user sees
};

void PrintTo(const ActiveCase& c, std::ostream* os) { *os << c.what; }

class ListActiveItemTest : public ListControllerScriptTest, public ::testing::WithParamInterface<ActiveCase> {
 protected:
  static std::string ActiveName() {
    return Show(WStr(kList) + L".getName (" + kList + L".getActive())");
  }
};

TEST_P(ListActiveItemTest, TheChosenItemStaysActiveOverReloadsSaveAndOpen) {
  const ActiveCase& c = GetParam();
  MakeMaster();
  for (const WStr& step : c.steps) Run(step);
  ASSERT_EQ(ActiveName(), c.active);
  Reload();
  EXPECT_EQ(ActiveName(), c.active);
  Reload();
  EXPECT_EQ(ActiveName(), c.active);
  SaveAndOpen(FilePath("scene.max"));
  EXPECT_EQ(ActiveName(), c.active);
  Reload();
  EXPECT_EQ(ActiveName(), c.active);
}

// A save and an open straight after the edits: the opened scene loads the
// reference afresh and re-applies the same choice.
TEST_P(ListActiveItemTest, TheChosenItemStaysActiveOverSaveAndOpenBeforeAnyReload) {
  const ActiveCase& c = GetParam();
  MakeMaster();
  for (const WStr& step : c.steps) Run(step);
  ASSERT_EQ(ActiveName(), c.active);
  SaveAndOpen(FilePath("scene.max"));
  EXPECT_EQ(ActiveName(), c.active);
  Reload();
  EXPECT_EQ(ActiveName(), c.active);
}

WStr Undoable(const WStr& script) { return WStr(L"undo on (\n") + script + L"\n)"; }
WStr SetActive(int at) { return Undoable(WStr(kList) + L".setActive " + std::to_wstring(at).c_str()); }
WStr DeleteItem(int at) { return Undoable(WStr(kList) + L".deleteItem " + std::to_wstring(at).c_str()); }
WStr InsertBefore(const wchar_t* name, int at) {
  return Undoable(WStr(L"l = ") + kList + L"\nl.available = bezier_float()\nl.setName (l.getCount()) \"" + name +
                  L"\"\nl.cutItem (l.getCount())\nl.pasteItem " + std::to_wstring(at).c_str());
}
WStr AppendItem(const wchar_t* name) {
  return Undoable(WStr(L"l = ") + kList + L"\nl.available = bezier_float()\nl.setName (l.getCount()) \"" + name +
                  L"\"");
}
const WStr kUndo = L"actionMan.executeAction 0 \"40015\"";
const WStr kRedo = L"actionMan.executeAction 0 \"40016\"";

INSTANTIATE_TEST_SUITE_P(
    Edits, ListActiveItemTest,
    ::testing::Values(ActiveCase{"ChosenThenInsertionBefore", {SetActive(4), InsertBefore(L"X", 2)}, "D"},
                      ActiveCase{"InsertionThenTheInsertedChosen", {InsertBefore(L"X", 2), SetActive(2)}, "X"},
                      ActiveCase{"DeletionThenChosen", {DeleteItem(1), SetActive(2)}, "C"},
                      ActiveCase{"ChosenThenDeletionBefore", {SetActive(3), DeleteItem(1)}, "C"},
                      ActiveCase{"ChosenThenInsertionAfter", {SetActive(3), InsertBefore(L"X", 4)}, "C"},
                      ActiveCase{"ChosenThenAppended", {SetActive(4), AppendItem(L"Z")}, "D"},
                      ActiveCase{"InsertionBeforeTheFilesActive", {InsertBefore(L"X", 1)}, "B"},
                      ActiveCase{"ChosenThenInsertionUndone", {SetActive(4), InsertBefore(L"X", 2), kUndo}, "D"},
                      ActiveCase{"ChosenThenInsertionUndoneAndRedone",
                                 {SetActive(4), InsertBefore(L"X", 2), kUndo, kRedo},
                                 "D"},
                      ActiveCase{"ChoiceAfterInsertionUndone", {InsertBefore(L"X", 2), SetActive(4), kUndo}, "B"},
                      ActiveCase{"ChoiceAfterDeletionUndoneAndRedone",
                                 {DeleteItem(1), SetActive(2), kUndo, kRedo},
                                 "C"},
                      ActiveCase{"ChosenThenDeletionBeforeUndone", {SetActive(3), DeleteItem(1), kUndo}, "C"},
                      ActiveCase{"ChosenItemDeleted", {SetActive(3), DeleteItem(3)}, "D"},
                      // The file's active item deleted: the list makes the
                      // item after it active, one the user inserted there
                      // (also after replacing its controller twice) or the
                      // file's next item.
                      ActiveCase{"ActiveDeletedBeforeAnInsertedItem", {InsertBefore(L"X", 3), DeleteItem(2)}, "X"},
                      ActiveCase{"ActiveDeletedBeforeAnInsertedItemReplacedTwice",
                                 {InsertBefore(L"X", 3), Undoable(WStr(kList) + L"[3].controller = bezier_float()"),
                                  Undoable(WStr(kList) + L"[3].controller = bezier_float()"), DeleteItem(2)},
                                 "Float"},
                      ActiveCase{"ActiveDeletedBeforeAFileItem", {DeleteItem(2)}, "C"},
                      ActiveCase{"ChosenThenRenamed",
                                 {SetActive(4), Undoable(WStr(kList) + L".setName 4 \"Walk\"")},
                                 "Walk"},
                      ActiveCase{"ChosenThenRenamedUndone",
                                 {SetActive(4), Undoable(WStr(kList) + L".setName 4 \"Walk\""), kUndo},
                                 "D"}),
    [](const ::testing::TestParamInfo<ActiveCase>& info) { return std::string(info.param.what); });

// The user replaces the controller of a list item, an item inserted by the
// user or one of the file's, with a controller of its own (value 7): the
// list keeps that controller over reloads, a save and an open; an undone
// replacement leaves the controller the item had before (an inserted
// item's value 3, a file item's 0) and its name, and an item deleted after
// its replacement stays deleted (or comes back with the user's controller
// when the deletion is undone).
struct ReplacementCase {
  const char* what;
  std::vector<WStr> steps;  // scripts run in order; each edit is one undoable step
  Names names;
  Names values;
  int userItem;  // 1-based position of the user's controller, 0 for none
};

void PrintTo(const ReplacementCase& c, std::ostream* os) { *os << c.what; }

class ListItemReplacementTest : public ListControllerScriptTest,
                                public ::testing::WithParamInterface<ReplacementCase> {
 protected:
  static Names ItemValues() {
    Names out;
    const int count = Run(WStr(kList) + L".getCount()").i;
    for (int i = 1; i <= count; ++i)
      out.push_back(Show(WStr(kList) + L"[" + std::to_wstring(i).c_str() + L"].controller.value"));
    return out;
  }
  void ExpectTheUsersList(const ReplacementCase& c) {
    EXPECT_EQ(ItemNames(), c.names);
    EXPECT_EQ(ItemValues(), c.values);
  }
};

TEST_P(ListItemReplacementTest, TheReplacingControllerSurvivesReloadsSaveAndOpen) {
  const ReplacementCase& c = GetParam();
  MakeMaster();
  Run(L"userCtrl = bezier_float()\nuserCtrl.value = 7");
  for (const WStr& step : c.steps) Run(step);
  ASSERT_EQ(ItemNames(), c.names);
  ASSERT_EQ(ItemValues(), c.values);
  Reload();
  ExpectTheUsersList(c);
  if (c.userItem > 0) {
    EXPECT_EQ(Show(WStr(kList) + L"[" + std::to_wstring(c.userItem).c_str() + L"].controller == userCtrl"), "true");
  }
  Reload();
  ExpectTheUsersList(c);
  SaveAndOpen(FilePath("scene.max"));
  ExpectTheUsersList(c);
  Reload();
  ExpectTheUsersList(c);
}

WStr ReplaceItem(int at) {
  return Undoable(WStr(kList) + L"[" + std::to_wstring(at).c_str() + L"].controller = userCtrl");
}
// An item the user inserts has the value 3.
WStr InsertValued(const wchar_t* name, int at) {
  const WStr set = WStr(kList) + L"[" + std::to_wstring(at).c_str() + L"].controller.value = 3";
  return InsertBefore(name, at) + L"\n" + Undoable(set);
}
WStr AppendValued(const wchar_t* name) {
  return AppendItem(name) + L"\n" + Undoable(WStr(kList) + L"[5].controller.value = 3");
}

const char* const kZero = "0.0";
const char* const kInserted = "3.0";
const char* const kUsers = "7.0";
const char* const kReplacedName = "Float";

INSTANTIATE_TEST_SUITE_P(
    Edits, ListItemReplacementTest,
    ::testing::Values(
        ReplacementCase{"AppendedItemReplaced",
                        {AppendValued(L"X"), ReplaceItem(5)},
                        {"A", "B", "C", "D", kReplacedName},
                        {kZero, kZero, kZero, kZero, kUsers},
                        5},
        ReplacementCase{"InsertedItemReplaced",
                        {InsertValued(L"X", 2), ReplaceItem(2)},
                        {"A", kReplacedName, "B", "C", "D"},
                        {kZero, kUsers, kZero, kZero, kZero},
                        2},
        ReplacementCase{"InsertedItemReplacedThenReloadedAndAnItemAppended",
                        {InsertValued(L"X", 2), ReplaceItem(2), L"ref.Reload()", AppendItem(L"Z")},
                        {"A", kReplacedName, "B", "C", "D", "Z"},
                        {kZero, kUsers, kZero, kZero, kZero, kZero},
                        2},
        ReplacementCase{"FileItemReplaced",
                        {ReplaceItem(2)},
                        {"A", kReplacedName, "C", "D"},
                        {kZero, kUsers, kZero, kZero},
                        2},
        ReplacementCase{"InsertedItemReplacementUndone",
                        {InsertValued(L"X", 2), ReplaceItem(2), kUndo},
                        {"A", "X", "B", "C", "D"},
                        {kZero, kInserted, kZero, kZero, kZero},
                        0},
        ReplacementCase{"InsertedItemReplacementUndoneAndRedone",
                        {InsertValued(L"X", 2), ReplaceItem(2), kUndo, kRedo},
                        {"A", kReplacedName, "B", "C", "D"},
                        {kZero, kUsers, kZero, kZero, kZero},
                        2},
        ReplacementCase{"FileItemReplacementUndone",
                        {ReplaceItem(2), kUndo},
                        {"A", "B", "C", "D"},
                        {kZero, kZero, kZero, kZero},
                        0},
        ReplacementCase{"InsertedItemReplacedThenDeleted",
                        {InsertValued(L"X", 2), ReplaceItem(2), DeleteItem(2)},
                        {"A", "B", "C", "D"},
                        {kZero, kZero, kZero, kZero},
                        0},
        ReplacementCase{"InsertedItemReplacedThenDeletedAndTheDeletionUndone",
                        {InsertValued(L"X", 2), ReplaceItem(2), DeleteItem(2), kUndo},
                        {"A", kReplacedName, "B", "C", "D"},
                        {kZero, kUsers, kZero, kZero, kZero},
                        2},
        ReplacementCase{"FileItemReplacedThenDeleted",
                        {ReplaceItem(2), DeleteItem(2)},
                        {"A", "C", "D"},
                        {kZero, kZero, kZero},
                        0}),
    [](const ::testing::TestParamInfo<ReplacementCase>& info) { return std::string(info.param.what); });

}  // namespace
