// Two references of one master under one helper name with the name prefix
// on (a merged scene file brought a reference of the same name, or the user
// gave a helper the other's name): the second load finds the prefixed
// material name taken and numbers it. That number is the name the reference
// keeps, under the prefix like every other name of it: reloads, a save and
// reopen do not put the prefix on twice, and switching the prefix off takes
// it away.
#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "CaseNames.h"
#include "tests/engine/SceneScriptFixture.h"

namespace {

struct SameNameCase {
  const char* name;
  // Makes "second", a reference of master (a path variable) named "house"
  // like the first one, with the name prefix on, loaded into the scene.
  const wchar_t* makeSecond;
};

void PrintTo(const SameNameCase& c, std::ostream* os) { *os << c.name; }

class PrefixedUniqueMaterialNameTest : public enginetest::SceneScriptFixture,
                                       public ::testing::WithParamInterface<SameNameCase> {
 protected:
  void SetUp() override {
    enginetest::SceneScriptFixture::SetUp();
    const WStr master = SaveScene("master.max", L"box name:\"Crate\" material:(standardMaterial name:\"Mat\")");
    // A scene of its own holding the same reference, to be merged.
    SaveScene("incoming.max", L"r = Vantorel.AddVantorel " + Quoted(master) +
                                  L"\nr.name = \"house\"\nr.PersistRef = true\nr.UseNamePrefix = true");
    Run(L"master = " + Quoted(master) + L"\nincoming = " + Quoted(FilePath("incoming.max")) +
        L"\nscene = " + Quoted(FilePath("scene.max")) + L"\n");
  }
  // The material names of the second reference's Crate, and of the
  // first's, which nothing may touch.
  static std::string SecondsMaterial() { return Run(L"(second.GetNodes())[1].material.name").GetText().ToUTF8(); }
  static std::string FirstsMaterial() { return Run(L"(first.GetNodes())[1].material.name").GetText().ToUTF8(); }
};

TEST_P(PrefixedUniqueMaterialNameTest, TheNumberedNameStaysUnderOnePrefix) {
  Run(L"first = Vantorel.AddVantorel master\nfirst.name = \"house\"\nfirst.UseNamePrefix = true\n");
  Run(GetParam().makeSecond);
  ASSERT_EQ(Run(L"Vantorel.NumVantorel()").i, 2);
  ASSERT_EQ(FirstsMaterial(), "house_Mat");
  EXPECT_EQ(SecondsMaterial(), "house_Mat001");

  for (int reload = 1; reload <= 2; ++reload) {
    Run(L"second.Reload()");
    EXPECT_EQ(SecondsMaterial(), "house_Mat001") << "reload " << reload;
  }
  Run(L"saveMaxFile scene\nresetMaxFile #noPrompt\nloadMaxFile scene\n"
      L"first = Vantorel.GetVantorel 1\nsecond = Vantorel.GetVantorel 2\nsecond.Reload()");
  EXPECT_EQ(SecondsMaterial(), "house_Mat001");
  EXPECT_EQ(FirstsMaterial(), "house_Mat");

  Run(L"second.UseNamePrefix = false");
  EXPECT_EQ(SecondsMaterial(), "Mat001");
  EXPECT_EQ(FirstsMaterial(), "house_Mat");
}

const SameNameCase kSameNameCases[] = {
    {"MergedSceneFileBringsIt",
     L"mergeMaxFile incoming\nsecond = Vantorel.GetVantorel 2\nsecond.Reload()"},
    {"UserGivesItTheFirstsName",
     L"second = Vantorel.AddVantorel master\nsecond.name = \"house\"\nsecond.UseNamePrefix = true\n"
     L"second.Reload()"},
};

INSTANTIATE_TEST_SUITE_P(Cases, PrefixedUniqueMaterialNameTest, ::testing::ValuesIn(kSameNameCases),
                         testsupport::CaseNames());

}  // namespace
