// A reload that takes the records' entries over (the reference's own, or
// those an open read from the scene file) ends with the entries a fresh
// reference to the same master makes, whatever the master's author changed
// since: a sub-animation renamed, a modifier or a controller gone. Seen as
// a user sees it, through the records' script interfaces.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>

#include "CaseNames.h"
#include "core/InterfaceDescriptors.h"
#include "refanim/RefAnimInterface.h"
#include "tests/engine/SceneScriptFixture.h"

namespace {

// The master: "Crate", a box with three bends whose X rotation runs through
// a float list A, B, C.
constexpr const wchar_t* kMaster =
    L"b = box name:\"Crate\"\nb.controller.rotation = euler_xyz()\nl = float_list()\n"
    L"b.controller.rotation.x_rotation = l\nl.setName 1 \"A\"\n"
    L"for n in #(\"B\", \"C\") do (l.available = bezier_float(); l.setName (l.getCount()) n)\n"
    L"addModifier b (bend())\naddModifier b (bend())\naddModifier b (bend())\n";

// What the master's author changes later.
enum class MasterChange { RenamedSubAnim, LostModifier, LostController };

// How the reference meets the changed master.
enum class Meeting {
  InSession,      // referenced, the master changes, the user reloads
  InSessionKept,  // the same with the reference kept in the scene file
  OpenAlways,     // kept in the scene file, reloaded always on open
  OpenIfChanged,  // kept, reloaded on open because the master changed
  OpenManually,   // kept, not reloaded by the open: the user reloads
};

struct TakeOverCase {
  const char* name;
  MasterChange change;
  Meeting meeting;
};

void PrintTo(const TakeOverCase& c, std::ostream* os) { *os << c.name; }

class TakenOverEntriesTest : public enginetest::SceneScriptFixture,
                             public ::testing::WithParamInterface<TakeOverCase> {
 protected:
  // Every node record's entries of the helper that expression names: the
  // record's name and entry count, then each entry's class, path items and
  // path numbers. Records and entries are reached through scripts; only the
  // plain entries' class binds the path interface for scripts, so every
  // entry's path is read through that same interface here.
  static std::string EntriesText(const WStr& expression) {
    const WStr helper = L"(" + expression + L")";
    std::string text;
    const int records = Run(helper + L".NumRefNodes()").i;
    for (int i = 1; i <= records; ++i) {
      const WStr record = L"(" + helper + L".GetRefNode " + Number(i) + L")";
      if (Run(record + L" == undefined").i) {
        text += "null\n";
        continue;
      }
      const int entries = Run(record + L".NumRefAnims()").i;
      text += WStr(Run(record + L".GetName()").s).ToUTF8() + " " + std::to_string(entries) + "\n";
      for (int j = 1; j <= entries; ++j) {
        const WStr entry = L"(" + record + L".GetRefAnim " + Number(j) + L")";
        const FPValue value = Run(entry);
        ReferenceTarget* target = value.type == TYPE_REFTARG ? value.r : nullptr;
        auto* paths = target ? static_cast<RefAnimInterface*>(target->GetInterface(REFANIM_INTERFACE_ID)) : nullptr;
        if (!paths) {
          text += "  empty\n";
          continue;
        }
        text += "  " + WStr(Run(entry + L" as string").s).ToUTF8();
        for (int k = 0; k < paths->GetPathSize(); ++k)
          text += " " + paths->GetPathItem(k).ToUTF8() + "#" + std::to_string(paths->GetPathByNumberItem(k));
        text += "\n";
      }
    }
    return text;
  }
  static WStr Number(int n) { return WStr(std::to_wstring(n).c_str()); }
  static int Occurrences(const std::string& text, const std::string& word) {
    int n = 0;
    for (size_t at = text.find(word); at != std::string::npos; at = text.find(word, at + word.size())) ++n;
    return n;
  }
  // The master as first referenced, and as its author changes it later
  // (opened, changed and saved under another name, to be copied over the
  // master when the change is to reach the reference).
  void WriteMasters(MasterChange change) {
    master_ = FilePath("master.max");
    changed_ = FilePath("changed.max");
    const wchar_t* edit = L"";
    switch (change) {
      case MasterChange::RenamedSubAnim:
        edit = L"$Crate.controller.rotation.x_rotation.setName 2 \"Beta\"\n";
        break;
      case MasterChange::LostModifier:
        edit = L"deleteModifier $Crate 2\n";
        break;
      case MasterChange::LostController:
        edit = L"$Crate.controller.rotation.x_rotation.deleteItem 3\n";
        break;
    }
    Run(WStr(kMaster) + L"saveMaxFile " + Quoted(master_) + L"\nresetMaxFile #noPrompt\nloadMaxFile " +
        Quoted(master_) + L"\n" + edit + L"saveMaxFile " + Quoted(changed_) + L"\nresetMaxFile #noPrompt\n");
  }
  // The changed master takes the master's place, written later than the
  // reference last read it.
  void ChangeMaster() {
    namespace fs = std::filesystem;
    const fs::path path(master_.ToUTF8());
    const fs::file_time_type read = fs::last_write_time(path);
    fs::copy_file(changed_.ToUTF8(), path, fs::copy_options::overwrite_existing);
    fs::last_write_time(path, read + std::chrono::hours(1));
  }
  // The user references the master (and makes edit), the master changes
  // and the reference meets the change as meeting says; answers the
  // entries then, and those before the change in before.
  std::string MeetChangedMaster(Meeting meeting, const WStr& edit, std::string* before) {
    const WStr scene = FilePath("scene.max");
    Run(L"ref = Vantorel.AddVantorel " + Quoted(master_) + L"\n" + edit);
    *before = EntriesText(L"ref");
    if (meeting != Meeting::InSession) {
      const int type = meeting == Meeting::OpenIfChanged ? 1 : meeting == Meeting::OpenManually ? 2 : 0;
      WStr settings;
      settings.printf(L"ref.PersistRef = true\nref.PersistReloadType = %d\n", type);
      Run(settings);
    }
    const bool opens = meeting != Meeting::InSession && meeting != Meeting::InSessionKept;
    if (opens) Run(L"saveMaxFile " + Quoted(scene) + L"\nresetMaxFile #noPrompt\n");
    ChangeMaster();
    if (opens) Run(L"loadMaxFile " + Quoted(scene) + L"\n");
    if (!opens || meeting == Meeting::OpenManually) {
      // Nothing reloaded yet: the entries are those of the first master.
      EXPECT_EQ(EntriesText(L"Vantorel.GetVantorel 1"), *before);
      EXPECT_EQ(Run(L"(Vantorel.GetVantorel 1).Reload()").i, 1);
    }
    return EntriesText(L"Vantorel.GetVantorel 1");
  }
  // The entries of a fresh reference to the master, in a scene of its own.
  std::string FreshEntries() {
    Run(L"resetMaxFile #noPrompt\nfresh = Vantorel.AddVantorel " + Quoted(master_) + L"\n");
    return EntriesText(L"fresh");
  }

  WStr master_;
  WStr changed_;
};

TEST_P(TakenOverEntriesTest, EntriesAfterTheTakeOverAreThoseOfAFreshReference) {
  const TakeOverCase& c = GetParam();
  WriteMasters(c.change);
  std::string before;
  const std::string reloaded = MeetChangedMaster(c.meeting, L"", &before);
  const std::string fresh = FreshEntries();
  // The change shows in the entries: the case tells something.
  EXPECT_NE(fresh, before);
  EXPECT_EQ(reloaded, fresh) << "before:\n" << before;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, TakenOverEntriesTest,
    ::testing::Values(TakeOverCase{"RenamedSubAnimInSession", MasterChange::RenamedSubAnim, Meeting::InSession},
                      TakeOverCase{"RenamedSubAnimInSessionKept", MasterChange::RenamedSubAnim,
                                   Meeting::InSessionKept},
                      TakeOverCase{"RenamedSubAnimOpenAlways", MasterChange::RenamedSubAnim, Meeting::OpenAlways},
                      TakeOverCase{"RenamedSubAnimOpenIfChanged", MasterChange::RenamedSubAnim,
                                   Meeting::OpenIfChanged},
                      TakeOverCase{"RenamedSubAnimOpenManually", MasterChange::RenamedSubAnim, Meeting::OpenManually},
                      TakeOverCase{"LostModifierInSession", MasterChange::LostModifier, Meeting::InSession},
                      TakeOverCase{"LostModifierInSessionKept", MasterChange::LostModifier, Meeting::InSessionKept},
                      TakeOverCase{"LostModifierOpenAlways", MasterChange::LostModifier, Meeting::OpenAlways},
                      TakeOverCase{"LostModifierOpenIfChanged", MasterChange::LostModifier, Meeting::OpenIfChanged},
                      TakeOverCase{"LostModifierOpenManually", MasterChange::LostModifier, Meeting::OpenManually},
                      TakeOverCase{"LostControllerInSession", MasterChange::LostController, Meeting::InSession},
                      TakeOverCase{"LostControllerInSessionKept", MasterChange::LostController,
                                   Meeting::InSessionKept},
                      TakeOverCase{"LostControllerOpenAlways", MasterChange::LostController, Meeting::OpenAlways},
                      TakeOverCase{"LostControllerOpenIfChanged", MasterChange::LostController,
                                   Meeting::OpenIfChanged},
                      TakeOverCase{"LostControllerOpenManually", MasterChange::LostController,
                                   Meeting::OpenManually}),
    testsupport::CaseNames());

// The user changed the bend the master's author later deletes: the entry
// that carries the change is kept as a reload of a reference the scene does
// not keep keeps it (it goes on to the bend now in its place), however the
// kept reference meets the change.
class EditedLostModifierTest : public TakenOverEntriesTest {
 protected:
  static std::string Angles() {
    const FPValue angles = Run(L"(($Crate.modifiers[1].angle) as string) + \" \" + (($Crate.modifiers[2].angle) as string)");
    return angles.type == TYPE_STRING && angles.s ? WStr(angles.s).ToUTF8() : std::string("<no angles>");
  }
};

TEST_P(EditedLostModifierTest, TheEditedEntryIsKeptAsAPlainReferenceKeepsIt) {
  constexpr const wchar_t* kEdit = L"$Crate.modifiers[2].angle = 45\n";
  WriteMasters(MasterChange::LostModifier);
  std::string before;
  const std::string kept = MeetChangedMaster(GetParam().meeting, kEdit, &before);
  const std::string keptAngles = Angles();
  Run(L"resetMaxFile #noPrompt\n");
  // The master as first referenced again, for the plain reference.
  WriteMasters(MasterChange::LostModifier);
  const std::string plain = MeetChangedMaster(Meeting::InSession, kEdit, &before);
  const std::string plainAngles = Angles();
  EXPECT_EQ(kept, plain);
  EXPECT_EQ(keptAngles, plainAngles);
  EXPECT_NE(keptAngles.find("45"), std::string::npos) << keptAngles;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, EditedLostModifierTest,
    ::testing::Values(TakeOverCase{"InSessionKept", MasterChange::LostModifier, Meeting::InSessionKept},
                      TakeOverCase{"OpenAlways", MasterChange::LostModifier, Meeting::OpenAlways},
                      TakeOverCase{"OpenIfChanged", MasterChange::LostModifier, Meeting::OpenIfChanged},
                      TakeOverCase{"OpenManually", MasterChange::LostModifier, Meeting::OpenManually}),
    testsupport::CaseNames());

}  // namespace
