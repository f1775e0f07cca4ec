// The user's edits of a referenced particle system written back to the
// reference's main file (Overwrite): what the user added there (an action
// inserted in an event, an event wired to the source) is the file's from
// then on, and what the user unwired is gone from the file. A reload must
// bind what the file holds, not add the user's once more on top of it nor
// unwire what the file now holds in the unwired one's place. Written to a
// copy elsewhere, the edits stay the user's and are made again on the main
// file, which still lacks them.
#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "tests/refanim_kinds/ParticleFlowScene.h"

namespace {

struct WrittenPFCase {
  const char* label;
  const wchar_t* extra;  // more of the master's system
  const wchar_t* more;   // the names of extra's nodes for the master's array
  const wchar_t* edit;   // the user's edit
  bool events;           // the source's events show the edit, else Event01's actions
  const wchar_t* expected;
  bool toCopy;  // written to a copy instead of the main file
};

void PrintTo(const WrittenPFCase& c, std::ostream* out) { *out << c.label; }

class PFWrittenEditsTest : public pftest::ParticleFlowScene, public ::testing::WithParamInterface<WrittenPFCase> {
 protected:
  static std::wstring Shown(bool events) {
    std::wstring text;
    for (const std::wstring& name : events ? Events(L"Source01") : Actions(L"Event01")) text += name + L" ";
    return text;
  }
};

TEST_P(PFWrittenEditsTest, TheEditIsThereOnceAfterTheNextReloadAndReopen) {
  const WrittenPFCase& c = GetParam();
  const WStr master = SaveMaster(c.extra, c.more);
  Run(L"ref = Vantorel.AddVantorel " + Quoted(master));
  Run(WStr(L"undo \"edit\" on (\n") + c.edit + L"\n)");
  ASSERT_EQ(Shown(c.events), c.expected) << "the edit shows";
  ASSERT_EQ(Run(c.toCopy ? L"ref.SaveAs " + Quoted(FilePath("copy.max")) : WStr(L"ref.Overwrite()")).i, TRUE);

  const WStr scene = FilePath("scene.max");
  const WStr steps[] = {
      L"ref.Reload()",
      L"ref.Reload()",
      L"saveMaxFile " + Quoted(scene) + L"\nresetMaxFile #noPrompt\nloadMaxFile " + Quoted(scene) +
          L"\nref = (Vantorel.GetAllVantorel())[1]\nref.Reload()",
  };
  for (const WStr& step : steps) {
    SCOPED_TRACE(step.ToUTF8());
    ASSERT_EQ(Run(step).i, 1);
    EXPECT_EQ(Shown(c.events), c.expected);
  }
}

const wchar_t kInsertForce[] = L"pfInsertAction $Event01 (pfOperator name:\"MyForce\") 2";
const wchar_t kWithForce[] = L"Birth01 MyForce Speed01 Shape01 AgeTest01 ";
const wchar_t kWireMine[] = L"pfWireEvent $Source01 (pfEvent name:\"MyEvent\")";
const wchar_t kWithMine[] = L"Event01 Event02 MyEvent ";
// A third event, of the second's name, wired after it.
const wchar_t kSecondOfItsName[] = L"ev3 = pfEvent name:\"Event02\"\npfWireEvent src ev3\n";
const wchar_t kUnwireSecond[] = L"pfUnwireEvent $Source01 2";

INSTANTIATE_TEST_SUITE_P(
    Cases, PFWrittenEditsTest,
    ::testing::Values(
        WrittenPFCase{"AddedAction", L"", L"", kInsertForce, false, kWithForce, false},
        WrittenPFCase{"AddedActionToCopy", L"", L"", kInsertForce, false, kWithForce, true},
        WrittenPFCase{"AddedEvent", L"", L"", kWireMine, true, kWithMine, false},
        WrittenPFCase{"AddedEventToCopy", L"", L"", kWireMine, true, kWithMine, true},
        WrittenPFCase{"UnwiredEventOfSameName", kSecondOfItsName, L", ev3", kUnwireSecond, true, L"Event01 Event02 ",
                      false},
        WrittenPFCase{"UnwiredEventOfSameNameToCopy", kSecondOfItsName, L", ev3", kUnwireSecond, true,
                      L"Event01 Event02 ", true}),
    [](const auto& info) { return std::string(info.param.label); });

}  // namespace
