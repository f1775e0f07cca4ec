// A reload of a node the user edited: what the user changed comes back,
// everything the user left alone follows the master as a fresh reference
// to it shows it, and the node's entries are those a fresh reference makes,
// after the entries that carry the user's changes. Driven and read through
// scripts as a user does.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "CaseNames.h"
#include "core/InterfaceDescriptors.h"
#include "model/RefNode.h"
#include "refanim/RefAnim.h"
#include "refanim/RefAnimInterface.h"
#include "tests/engine/SceneScriptFixture.h"

namespace {

// "Crate", a box with three bends whose X rotation runs through a float
// list A, B, C, and "Shelf", a plain box.
constexpr const wchar_t* kMaster =
    L"b = box name:\"Crate\" height:10 length:20\nb.controller.rotation = euler_xyz()\nl = float_list()\n"
    L"b.controller.rotation.x_rotation = l\nl.setName 1 \"A\"\n"
    L"for n in #(\"B\", \"C\") do (l.available = bezier_float(); l.setName (l.getCount()) n)\n"
    L"addModifier b (bend())\naddModifier b (bend())\naddModifier b (bend())\n"
    L"s = box name:\"Shelf\" pos:[50,0,0] height:5\n";

// What the master's author changes later.
enum class MasterChange { Sizes, RenamedSubAnim, LostModifier, LostController };

struct EditedCase {
  const char* name;
  MasterChange change;
};

void PrintTo(const EditedCase& c, std::ostream* os) { *os << c.name; }

class EditedNodeReloadTest : public enginetest::SceneScriptFixture {
 protected:
  // One line per entry of the node record named name (the file's name) of
  // the helper that expression names: the entry's class, path items and
  // path numbers, all read through scripts.
  static std::vector<std::string> EntryLines(const WStr& expression, const WStr& name) {
    const WStr helper = L"(" + expression + L")";
    std::vector<std::string> lines;
    const int records = Run(helper + L".NumRefNodes()").i;
    for (int i = 1; i <= records; ++i) {
      const WStr record = L"(" + helper + L".GetRefNode " + Number(i) + L")";
      if (Run(record + L" == undefined").i || WStr(Run(record + L".GetName()").s) != name) continue;
      const int entries = Run(record + L".NumRefAnims()").i;
      for (int j = 1; j <= entries; ++j) {
        const WStr entry = L"(" + record + L".GetRefAnim " + Number(j) + L")";
        const FPValue value = Run(entry);
        ReferenceTarget* target = value.type == TYPE_REFTARG ? value.r : nullptr;
        auto* paths = target ? static_cast<RefAnimInterface*>(target->GetInterface(REFANIM_INTERFACE_ID)) : nullptr;
        if (!paths) {
          lines.emplace_back("empty");
          continue;
        }
        std::string line = WStr(Run(entry + L" as string").s).ToUTF8();
        for (int k = 0; k < paths->GetPathSize(); ++k)
          line += " " + paths->GetPathItem(k).ToUTF8() + "#" + std::to_string(paths->GetPathByNumberItem(k));
        lines.push_back(line);
      }
    }
    return lines;
  }
  static std::string Joined(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& line : lines) text += line + "\n";
    return text;
  }
  static WStr Number(int n) { return WStr(std::to_wstring(n).c_str()); }
  static WStr Text(const WStr& script) {
    const FPValue value = Run(script);
    return value.type == TYPE_STRING && value.s ? WStr(value.s) : WStr(L"<no text>");
  }
  // The entries of the crate's record that carry a user's change, by their
  // place in the table.
  static std::vector<int> EditedPlaces(const MCHAR* shownName) {
    std::vector<int> places;
    RefNode* record = GetRefNodeFromAnim(Node(shownName));
    if (!record) return places;
    const Tab<RefAnim*> entries = record->GetRefAnims();
    for (int j = 0; j < entries.Count(); ++j)
      if (entries[j] && (entries[j]->GetFlags() & 0xFF) != 0) places.push_back(j);
    return places;
  }

  // The master as first referenced, and as its author changes it later
  // (saved under another name, copied over the master when the change is to
  // reach the reference).
  void WriteMasters(MasterChange change) {
    const wchar_t* edit = L"";
    switch (change) {
      case MasterChange::Sizes:
        edit = L"$Crate.height = 30\n$Crate.length = 40\n$Shelf.height = 15\n";
        break;
      case MasterChange::RenamedSubAnim:
        edit = L"$Crate.controller.rotation.x_rotation.setName 2 \"Beta\"\n$Crate.height = 30\n";
        break;
      case MasterChange::LostModifier:
        edit = L"deleteModifier $Crate 2\n$Crate.height = 30\n";
        break;
      case MasterChange::LostController:
        edit = L"$Crate.controller.rotation.x_rotation.deleteItem 3\n$Crate.height = 30\n";
        break;
    }
    WriteMasterPair(kMaster, edit);
  }
  // Saves script's scene as the master, then the master with edit applied
  // as the changed file.
  void WriteMasterPair(const wchar_t* script, const wchar_t* edit) {
    master_ = FilePath("master.max");
    changed_ = FilePath("changed.max");
    Run(WStr(script) + L"saveMaxFile " + Quoted(master_) + L"\nresetMaxFile #noPrompt\nloadMaxFile " +
        Quoted(master_) + L"\n" + edit + L"saveMaxFile " + Quoted(changed_) + L"\nresetMaxFile #noPrompt\n");
  }
  void ChangeMaster() {
    std::filesystem::copy_file(changed_.ToUTF8(), master_.ToUTF8(),
                               std::filesystem::copy_options::overwrite_existing);
  }
  // The crate's entries of a fresh reference to the master, in a scene of
  // its own.
  std::vector<std::string> FreshCrateEntries() {
    Run(L"resetMaxFile #noPrompt\nfresh = Vantorel.AddVantorel " + Quoted(master_) + L"\n");
    return EntryLines(L"fresh", L"Crate");
  }

  WStr master_;
  WStr changed_;
};

class EditedNodeMasterChangeTest : public EditedNodeReloadTest, public ::testing::WithParamInterface<EditedCase> {};

// A node the user only renamed: every entry of it is one the user left
// alone, and after the reload they are those a fresh reference to the
// changed master makes, in its order; the master's new height shows and
// the user's name stays.
TEST_P(EditedNodeMasterChangeTest, ARenamedNodesEntriesAreThoseOfAFreshReference) {
  WriteMasters(GetParam().change);
  Run(L"ref = Vantorel.AddVantorel " + Quoted(master_) + L"\n$Crate.name = \"MyCrate\"\n");
  const std::vector<std::string> before = EntryLines(L"ref", L"Crate");
  ASSERT_FALSE(before.empty());
  ASSERT_EQ(Run(L"ref.Reload()").i, 1);
  // Before the master changes, the reload leaves the entries as they were.
  EXPECT_EQ(Joined(EntryLines(L"ref", L"Crate")), Joined(before));
  ChangeMaster();
  ASSERT_EQ(Run(L"ref.Reload()").i, 1);
  EXPECT_EQ(Count(L"MyCrate"), 1);
  EXPECT_EQ(Count(L"Crate"), 0);
  EXPECT_FLOAT_EQ(Run(L"$MyCrate.height").f, 30.0f);
  const std::vector<std::string> reloaded = EntryLines(L"ref", L"Crate");
  EXPECT_TRUE(EditedPlaces(L"MyCrate").empty());
  const std::vector<std::string> fresh = FreshCrateEntries();
  EXPECT_EQ(Joined(reloaded), Joined(fresh)) << "before:\n" << Joined(before);
}

// The user renamed the crate and changed its height: after the reload the
// entry carrying the height comes first, then the entries a fresh
// reference makes, in its order, without the edited one's path; the height
// stays the user's and everything else follows the master.
TEST_P(EditedNodeMasterChangeTest, AnEditedEntryComesFirstAndTheOthersAreThoseOfAFreshReference) {
  WriteMasters(GetParam().change);
  Run(L"ref = Vantorel.AddVantorel " + Quoted(master_) + L"\n$Crate.name = \"MyCrate\"\n$MyCrate.height = 99\n");
  ChangeMaster();
  for (int pass = 0; pass < 2; ++pass) {
    ASSERT_EQ(Run(L"ref.Reload()").i, 1) << pass;
    EXPECT_FLOAT_EQ(Run(L"$MyCrate.height").f, 99.0f) << pass;
    const float length = GetParam().change == MasterChange::Sizes ? 40.0f : 20.0f;
    EXPECT_FLOAT_EQ(Run(L"$MyCrate.length").f, length) << pass;
  }
  const std::vector<int> edited = EditedPlaces(L"MyCrate");
  ASSERT_EQ(edited, std::vector<int>{0});
  const std::vector<std::string> reloaded = EntryLines(L"ref", L"Crate");
  ASSERT_FALSE(reloaded.empty());
  const std::string editedLine = reloaded.front();
  std::vector<std::string> fresh = FreshCrateEntries();
  std::vector<std::string> expected{editedLine};
  bool found = false;
  for (const std::string& line : fresh) {
    if (line == editedLine && !found) {
      found = true;
      continue;
    }
    expected.push_back(line);
  }
  EXPECT_TRUE(found) << editedLine;
  EXPECT_EQ(Joined(reloaded), Joined(expected));
}

INSTANTIATE_TEST_SUITE_P(Changes, EditedNodeMasterChangeTest,
                         ::testing::Values(EditedCase{"Sizes", MasterChange::Sizes},
                                           EditedCase{"RenamedSubAnim", MasterChange::RenamedSubAnim},
                                           EditedCase{"LostModifier", MasterChange::LostModifier},
                                           EditedCase{"LostController", MasterChange::LostController}),
                         testsupport::CaseNames());

// A crate without modifiers whose X rotation runs through a float list A,
// B, C, sharing its material with "Shelf"; and what its master's author
// changes later, each but the sizes giving the crate's sub-anims another
// shape than its records recorded.
enum class PlainCrateChange { Sizes, RenamedItem, AddedItem, LostItem, OtherController };

struct PlainCrateCase {
  const char* name;
  PlainCrateChange change;
};

void PrintTo(const PlainCrateCase& c, std::ostream* os) { *os << c.name; }

constexpr const wchar_t* kPlainCrateMaster =
    L"m = standardMaterial name:\"Wood\"\n"
    L"b = box name:\"Crate\" height:10 length:20 material:m\nb.controller.rotation = euler_xyz()\n"
    L"l = float_list()\nb.controller.rotation.x_rotation = l\nl.setName 1 \"A\"\n"
    L"for n in #(\"B\", \"C\") do (l.available = bezier_float(); l.setName (l.getCount()) n)\n"
    L"s = box name:\"Shelf\" pos:[50,0,0] height:5 material:m\n";

class PlainCrateFixture : public EditedNodeReloadTest {
 protected:
  void WritePlainMasters(PlainCrateChange change) {
    const wchar_t* edit = L"";
    switch (change) {
      case PlainCrateChange::Sizes:
        edit = L"$Crate.height = 30\n";
        break;
      case PlainCrateChange::RenamedItem:
        edit = L"$Crate.controller.rotation.x_rotation.setName 2 \"Beta\"\n";
        break;
      case PlainCrateChange::AddedItem:
        edit = L"$Crate.controller.rotation.x_rotation.available = bezier_float()\n";
        break;
      case PlainCrateChange::LostItem:
        edit = L"$Crate.controller.rotation.x_rotation.deleteItem 3\n";
        break;
      case PlainCrateChange::OtherController:
        edit = L"$Crate.controller.rotation.x_rotation = bezier_float()\n";
        break;
    }
    WriteMasterPair(kPlainCrateMaster, edit);
  }
  static std::string FileBytes(const WStr& path) {
    std::ifstream in(path.ToUTF8(), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
};

class PlainCrateReloadTest : public PlainCrateFixture, public ::testing::WithParamInterface<PlainCrateCase> {};

// The user only renamed the crate, so none of its records carries a change.
// The reload that meets the master's change leaves the crate's entries
// those of a fresh reference, and the scene as any later reload of the
// same master leaves it: saved right after it and after one more reload,
// the files are the same byte for byte (they hold the records' table and,
// for every animatable, the order of what refers to it).
TEST_P(PlainCrateReloadTest, TheReloadMeetingTheChangeLeavesWhatTheNextReloadLeaves) {
  WritePlainMasters(GetParam().change);
  const WStr first = FilePath("first.max");
  const WStr second = FilePath("second.max");
  Run(L"ref = Vantorel.AddVantorel " + Quoted(master_) + L"\nref.PersistRef = true\n$Crate.name = \"MyCrate\"\n");
  ASSERT_EQ(Run(L"ref.Reload()").i, 1);
  ChangeMaster();
  ASSERT_EQ(Run(L"ref.Reload()").i, 1);
  EXPECT_EQ(Count(L"MyCrate"), 1);
  EXPECT_TRUE(EditedPlaces(L"MyCrate").empty());
  const std::vector<std::string> reloaded = EntryLines(L"ref", L"Crate");
  Run(L"saveMaxFile " + Quoted(first) + L"\n");
  ASSERT_EQ(Run(L"ref.Reload()").i, 1);
  EXPECT_EQ(Joined(EntryLines(L"ref", L"Crate")), Joined(reloaded));
  Run(L"saveMaxFile " + Quoted(second) + L"\n");
  const std::string firstBytes = FileBytes(first);
  ASSERT_FALSE(firstBytes.empty());
  EXPECT_TRUE(firstBytes == FileBytes(second));
  EXPECT_EQ(Joined(reloaded), Joined(FreshCrateEntries()));
}

INSTANTIATE_TEST_SUITE_P(Changes, PlainCrateReloadTest,
                         ::testing::Values(PlainCrateCase{"Sizes", PlainCrateChange::Sizes},
                                           PlainCrateCase{"RenamedItem", PlainCrateChange::RenamedItem},
                                           PlainCrateCase{"AddedItem", PlainCrateChange::AddedItem},
                                           PlainCrateCase{"LostItem", PlainCrateChange::LostItem},
                                           PlainCrateCase{"OtherController", PlainCrateChange::OtherController}),
                         testsupport::CaseNames());

// The user's edits that leave a change on the crate's records (moved, a new
// box height, another Euler axis order, or moved and a new height, whose
// entries lie apart in the table; other inherited axes change the record of
// the transform controller and, below it, those of its parts), with each
// change of the master.
enum class FlaggedEdit { Moved, Height, AxisOrder, MovedAndHeight, InheritanceAndHeight, AxisOrderAndHeight };

struct FlaggedCase {
  const char* name;
  FlaggedEdit edit;
  PlainCrateChange change;
};

void PrintTo(const FlaggedCase& c, std::ostream* os) { *os << c.name; }

class FlaggedCrateReloadTest : public PlainCrateFixture {
 protected:
  static const wchar_t* EditScript(FlaggedEdit edit) {
    switch (edit) {
      case FlaggedEdit::Moved:
        return L"$MyCrate.pos = [5, 6, 7]\n";
      case FlaggedEdit::Height:
        return L"$MyCrate.height = 42\n";
      case FlaggedEdit::AxisOrder:
        return L"$MyCrate.controller.rotation.axisOrder = 4\n";
      case FlaggedEdit::MovedAndHeight:
        return L"$MyCrate.pos = [5, 6, 7]\n$MyCrate.height = 42\n";
      case FlaggedEdit::InheritanceAndHeight:
        return L"setInheritanceFlags $MyCrate #(1, 2, 4, 5, 7, 8, 9)\n$MyCrate.height = 42\n";
      case FlaggedEdit::AxisOrderAndHeight:
        return L"$MyCrate.controller.rotation.axisOrder = 4\n$MyCrate.height = 42\n";
    }
    return L"";
  }
  static void ExpectEditKept(FlaggedEdit edit, const std::string& when) {
    if (edit == FlaggedEdit::Moved || edit == FlaggedEdit::MovedAndHeight) {
      EXPECT_FLOAT_EQ(Run(L"$MyCrate.pos.z").f, 7.0f) << when;
    }
    if (edit == FlaggedEdit::Height || edit == FlaggedEdit::MovedAndHeight ||
        edit == FlaggedEdit::InheritanceAndHeight || edit == FlaggedEdit::AxisOrderAndHeight) {
      EXPECT_FLOAT_EQ(Run(L"$MyCrate.height").f, 42.0f) << when;
    }
    if (edit == FlaggedEdit::AxisOrder || edit == FlaggedEdit::AxisOrderAndHeight) {
      EXPECT_EQ(Run(L"$MyCrate.controller.rotation.axisOrder").i, 4) << when;
    }
  }
  // The path part of an entry line (after its class).
  static std::string PathOf(const std::string& line) {
    const size_t space = line.find(' ');
    return space == std::string::npos ? std::string() : line.substr(space + 1);
  }
  // The crate's entries after a reload: those carrying the user's changes
  // first, then those a fresh reference to the master makes, in its order,
  // less those at or below the place of a changed entry (the user's
  // animatable is back there, with what it holds). Leaves a scene of its
  // own.
  void ExpectChangedFirstThenFresh(const std::string& when) {
    const std::vector<int> edited = EditedPlaces(L"MyCrate");
    ASSERT_FALSE(edited.empty()) << when;
    for (size_t k = 0; k < edited.size(); ++k) EXPECT_EQ(edited[k], static_cast<int>(k)) << when;
    const std::vector<std::string> reloaded = EntryLines(L"ref", L"Crate");
    ASSERT_GE(reloaded.size(), edited.size()) << when;
    std::vector<std::string> expected(reloaded.begin(), reloaded.begin() + static_cast<long>(edited.size()));
    std::vector<std::string> changedPaths;
    for (const std::string& line : expected) changedPaths.push_back(PathOf(line));
    for (const std::string& line : FreshCrateEntries()) {
      const std::string path = PathOf(line);
      const bool below = std::any_of(changedPaths.begin(), changedPaths.end(), [&path](const std::string& changed) {
        return path == changed || path.rfind(changed + " ", 0) == 0;
      });
      if (!below) expected.push_back(line);
    }
    EXPECT_EQ(Joined(reloaded), Joined(expected)) << when;
  }
};

class FlaggedCrateCaseTest : public FlaggedCrateReloadTest, public ::testing::WithParamInterface<FlaggedCase> {};

// The first reload after the user's edits puts the entries that carry them
// first; the reload meeting the master's change leaves what any later
// reload of the same master leaves, saved byte for byte (the files hold
// the records' table and, for every animatable, the order of what refers
// to it); the user's edit stays throughout.
TEST_P(FlaggedCrateCaseTest, EachReloadLeavesTheChangedEntriesFirstAndTheSceneTheNextReloadLeaves) {
  const FlaggedCase& c = GetParam();
  WritePlainMasters(c.change);
  const WStr saved[4] = {FilePath("s1.max"), FilePath("s2.max"), FilePath("s3.max"), FilePath("s4.max")};
  Run(L"ref = Vantorel.AddVantorel " + Quoted(master_) + L"\nref.PersistRef = true\n$Crate.name = \"MyCrate\"\n" +
      EditScript(c.edit));
  std::vector<std::string> entries[4];
  for (int pass = 0; pass < 4; ++pass) {
    const std::string when = "reload " + std::to_string(pass + 1);
    if (pass == 2) ChangeMaster();
    ASSERT_EQ(Run(L"ref.Reload()").i, 1) << when;
    EXPECT_EQ(Count(L"MyCrate"), 1) << when;
    ExpectEditKept(c.edit, when);
    const std::vector<int> edited = EditedPlaces(L"MyCrate");
    ASSERT_FALSE(edited.empty()) << when;
    EXPECT_EQ(edited.back(), static_cast<int>(edited.size()) - 1) << when;
    entries[pass] = EntryLines(L"ref", L"Crate");
    Run(L"saveMaxFile " + Quoted(saved[pass]) + L"\n");
  }
  EXPECT_EQ(Joined(entries[1]), Joined(entries[0]));
  EXPECT_EQ(Joined(entries[3]), Joined(entries[2]));
  const std::string first = FileBytes(saved[0]);
  const std::string third = FileBytes(saved[2]);
  ASSERT_FALSE(first.empty());
  EXPECT_TRUE(first == FileBytes(saved[1]));
  EXPECT_TRUE(third == FileBytes(saved[3]));
  ExpectChangedFirstThenFresh("after the master's change");
}

constexpr FlaggedCase kFlaggedCases[] = {
    {"MovedSizes", FlaggedEdit::Moved, PlainCrateChange::Sizes},
    {"MovedOtherController", FlaggedEdit::Moved, PlainCrateChange::OtherController},
    {"HeightSizes", FlaggedEdit::Height, PlainCrateChange::Sizes},
    {"HeightRenamedItem", FlaggedEdit::Height, PlainCrateChange::RenamedItem},
    {"HeightLostItem", FlaggedEdit::Height, PlainCrateChange::LostItem},
    {"AxisOrderSizes", FlaggedEdit::AxisOrder, PlainCrateChange::Sizes},
    {"AxisOrderAddedItem", FlaggedEdit::AxisOrder, PlainCrateChange::AddedItem},
    {"AxisOrderOtherController", FlaggedEdit::AxisOrder, PlainCrateChange::OtherController},
    {"MovedAndHeightSizes", FlaggedEdit::MovedAndHeight, PlainCrateChange::Sizes},
    {"MovedAndHeightRenamedItem", FlaggedEdit::MovedAndHeight, PlainCrateChange::RenamedItem},
    {"MovedAndHeightLostItem", FlaggedEdit::MovedAndHeight, PlainCrateChange::LostItem},
};

INSTANTIATE_TEST_SUITE_P(Edits, FlaggedCrateCaseTest, ::testing::ValuesIn(kFlaggedCases), testsupport::CaseNames());

// A crate whose transform holds no list, so that each of those edits leaves
// changes only on records whose re-apply keeps out of the node record's
// table; and what its master's author changes later: the sizes, or a list
// in place of the position controller or of the Y rotation, which the
// reload meets part way through the crate's records.
enum class BareCrateChange { Sizes, ListedPosition, ListedRotationAxis };

struct HeldCase {
  const char* name;
  FlaggedEdit edit;
  BareCrateChange change;
};

void PrintTo(const HeldCase& c, std::ostream* os) { *os << c.name; }

constexpr const wchar_t* kBareCrateMaster =
    L"b = box name:\"Crate\" height:10 length:20\nb.controller.rotation = euler_xyz()\n"
    L"s = box name:\"Shelf\" pos:[50,0,0] height:5\n";

// A reload inside an undo hold re-applies the user's changes the way every
// reload did before records could stay in their entries (the hold would
// record each table change): the scene it leaves is the measure for any
// other reload of the same edits.
class ChangedEntriesHeldReloadTest : public FlaggedCrateReloadTest, public ::testing::WithParamInterface<HeldCase> {
 protected:
  struct Reloads {
    std::vector<std::string> entries[3];
    std::string bytes[3];
  };
  void SetUp() override {
    FlaggedCrateReloadTest::SetUp();
    const wchar_t* edit = L"";
    switch (GetParam().change) {
      case BareCrateChange::Sizes:
        edit = L"$Crate.height = 30\n$Crate.length = 40\n";
        break;
      case BareCrateChange::ListedPosition:
        edit = L"$Crate.controller.position = position_list()\n";
        break;
      case BareCrateChange::ListedRotationAxis:
        edit = L"$Crate.controller.rotation.y_rotation = float_list()\n";
        break;
    }
    WriteMasterPair(kBareCrateMaster, edit);
    original_ = FilePath("original.max");
    std::filesystem::copy_file(master_.ToUTF8(), original_.ToUTF8());
  }
  // Puts from in the master's place with the file time the first run gave
  // the step: the saved scene holds the master's time.
  void PlaceMaster(const WStr& from, size_t step) {
    const std::string path = master_.ToUTF8();
    std::filesystem::copy_file(from.ToUTF8(), path, std::filesystem::copy_options::overwrite_existing);
    if (step < fileTimes_.size())
      std::filesystem::last_write_time(path, fileTimes_[step]);
    else
      fileTimes_.push_back(std::filesystem::last_write_time(path));
  }
  // In a scene of its own: the case's edit, a reload, the master's change
  // and two reloads, each reload inside an undo hold when held; the crate's
  // entries and the saved scene after each.
  Reloads Run3(bool held) {
    const HeldCase& c = GetParam();
    PlaceMaster(original_, 0);
    Run(L"ref = Vantorel.AddVantorel " + Quoted(master_) + L"\nref.PersistRef = true\n$Crate.name = \"MyCrate\"\n" +
        EditScript(c.edit));
    Reloads result;
    for (int pass = 0; pass < 3; ++pass) {
      const std::string when = std::string(held ? "held" : "plain") + " reload " + std::to_string(pass + 1);
      if (pass == 1) PlaceMaster(changed_, 1);
      const WStr reload = held ? L"done = 0\nundo on (done = ref.Reload())\ndone" : L"ref.Reload()";
      EXPECT_EQ(Run(reload).i, 1) << when;
      // (A master that swaps the edited controller for a list takes the
      // move with it.)
      if (pass == 0) ExpectEditKept(c.edit, when);
      result.entries[pass] = EntryLines(L"ref", L"Crate");
      const WStr file = FilePath((std::string(held ? "held" : "plain") + std::to_string(pass) + ".max").c_str());
      Run(L"saveMaxFile " + Quoted(file) + L"\n");
      result.bytes[pass] = FileBytes(file);
    }
    Run(L"resetMaxFile #noPrompt\n");
    return result;
  }

  WStr original_;
  std::vector<std::filesystem::file_time_type> fileTimes_;
};

// Each reload leaves the crate's entries, in their order, and the saved
// scene byte for byte (the records' table, and for every animatable the
// order of what refers to it) as the reload inside a hold leaves them: the
// first reload after the edit, the one meeting the master's change, and
// the next.
TEST_P(ChangedEntriesHeldReloadTest, EachReloadLeavesWhatTheReloadInsideAHoldLeaves) {
  const Reloads held = Run3(true);
  const Reloads plain = Run3(false);
  for (int pass = 0; pass < 3; ++pass) {
    ASSERT_FALSE(held.bytes[pass].empty()) << pass;
    EXPECT_EQ(Joined(plain.entries[pass]), Joined(held.entries[pass])) << "reload " << pass + 1;
    EXPECT_TRUE(plain.bytes[pass] == held.bytes[pass]) << "reload " << pass + 1;
  }
}

constexpr HeldCase kHeldCases[] = {
    {"MovedSizes", FlaggedEdit::Moved, BareCrateChange::Sizes},
    {"MovedListedPosition", FlaggedEdit::Moved, BareCrateChange::ListedPosition},
    {"HeightListedRotationAxis", FlaggedEdit::Height, BareCrateChange::ListedRotationAxis},
    {"AxisOrderListedRotationAxis", FlaggedEdit::AxisOrder, BareCrateChange::ListedRotationAxis},
    {"MovedAndHeightSizes", FlaggedEdit::MovedAndHeight, BareCrateChange::Sizes},
    {"MovedAndHeightListedRotationAxis", FlaggedEdit::MovedAndHeight, BareCrateChange::ListedRotationAxis},
    {"InheritanceAndHeightSizes", FlaggedEdit::InheritanceAndHeight, BareCrateChange::Sizes},
    {"InheritanceAndHeightListedPosition", FlaggedEdit::InheritanceAndHeight, BareCrateChange::ListedPosition},
    {"AxisOrderAndHeightSizes", FlaggedEdit::AxisOrderAndHeight, BareCrateChange::Sizes},
    {"AxisOrderAndHeightListedRotationAxis", FlaggedEdit::AxisOrderAndHeight, BareCrateChange::ListedRotationAxis},
};

INSTANTIATE_TEST_SUITE_P(Edits, ChangedEntriesHeldReloadTest, ::testing::ValuesIn(kHeldCases),
                         testsupport::CaseNames());

// What the user did not edit of an edited node follows the master at
// every reload: the height of a renamed box takes each new master value,
// never the one an earlier reload showed.
TEST_F(EditedNodeReloadTest, AnUneditedParameterOfARenamedNodeFollowsEveryMasterChange) {
  const WStr master = FilePath("master.max");
  const WStr next = FilePath("next.max");
  Run(L"box name:\"Crate\" height:10\nsaveMaxFile " + Quoted(master) + L"\nresetMaxFile #noPrompt\n");
  Run(L"ref = Vantorel.AddVantorel " + Quoted(master) + L"\n$Crate.name = \"MyCrate\"\n");
  for (const float height : {30.0f, 45.0f, 12.0f}) {
    // The master's author saves a new height.
    Run(L"c = box name:\"Crate\" height:" + WStr(std::to_wstring(height).c_str()) + L"\nsaveNodes #(c) " +
        Quoted(next) + L"\ndelete c\n");
    std::filesystem::copy_file(next.ToUTF8(), master.ToUTF8(), std::filesystem::copy_options::overwrite_existing);
    ASSERT_EQ(Run(L"ref.Reload()").i, 1) << height;
    EXPECT_EQ(Count(L"MyCrate"), 1) << height;
    EXPECT_FLOAT_EQ(Run(L"$MyCrate.height").f, height);
  }
}

// An edit the user makes after a reload, on an entry that reload handed on
// to the edited node, is recorded and comes back with the next reloads,
// while what stays unedited follows the master.
TEST_F(EditedNodeReloadTest, AnEditAfterTheLastReloadIsReapplied) {
  WriteMasters(MasterChange::Sizes);
  Run(L"ref = Vantorel.AddVantorel " + Quoted(master_) + L"\n$Crate.name = \"MyCrate\"\n");
  ASSERT_EQ(Run(L"ref.Reload()").i, 1);
  Run(L"$MyCrate.height = 77\n$MyCrate.modifiers[1].angle = 33\n");
  ChangeMaster();
  for (int pass = 0; pass < 2; ++pass) {
    ASSERT_EQ(Run(L"ref.Reload()").i, 1) << pass;
    EXPECT_FLOAT_EQ(Run(L"$MyCrate.height").f, 77.0f) << pass;
    EXPECT_FLOAT_EQ(Run(L"$MyCrate.modifiers[1].angle").f, 33.0f) << pass;
    EXPECT_FLOAT_EQ(Run(L"$MyCrate.length").f, 40.0f) << pass;
    EXPECT_FLOAT_EQ(Run(L"$Shelf.height").f, 15.0f) << pass;
  }
}

// A scene saved after reloads of a reference it keeps opens with the same
// entries, and the user's edits and the master's values.
TEST_F(EditedNodeReloadTest, ASceneSavedAfterTheReloadOpensWithTheSameEntries) {
  WriteMasters(MasterChange::Sizes);
  const WStr scene = FilePath("scene.max");
  Run(L"ref = Vantorel.AddVantorel " + Quoted(master_) + L"\nref.PersistRef = true\nref.PersistReloadType = 2\n" +
      L"$Crate.name = \"MyCrate\"\n$MyCrate.length = 66\n$Shelf.isHidden = true\n");
  ChangeMaster();
  ASSERT_EQ(Run(L"ref.Reload()").i, 1);
  ASSERT_EQ(Run(L"ref.Reload()").i, 1);
  const std::string crate = Joined(EntryLines(L"ref", L"Crate"));
  const std::string shelf = Joined(EntryLines(L"ref", L"Shelf"));
  Run(L"saveMaxFile " + Quoted(scene) + L"\nresetMaxFile #noPrompt\nloadMaxFile " + Quoted(scene) + L"\n");
  EXPECT_EQ(Joined(EntryLines(L"Vantorel.GetVantorel 1", L"Crate")), crate);
  EXPECT_EQ(Joined(EntryLines(L"Vantorel.GetVantorel 1", L"Shelf")), shelf);
  EXPECT_FLOAT_EQ(Run(L"$MyCrate.length").f, 66.0f);
  EXPECT_FLOAT_EQ(Run(L"$MyCrate.height").f, 30.0f);
  EXPECT_EQ(Run(L"$Shelf.isHidden").i, TRUE);
  EXPECT_FLOAT_EQ(Run(L"$Shelf.height").f, 15.0f);
}

}  // namespace
