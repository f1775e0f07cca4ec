// The registry as the host sees it: every class index answers its own
// descriptor with the names and ids scene files depend on.
#include <gtest/gtest.h>

#include <climits>
#include <set>

#include "PluginLoader.h"
#include "core/ClassDescriptors.h"
#include "module/DllEntry.h"

namespace {

// One row per class index: the descriptor getter that index must return, the name expected from
// both ClassName and NonLocalizedClassName, and the super class id. classIDA and classIDB are
// joined into one Class_ID for comparison, so rows that share a classIDB of 0 still differ by
// classIDA.
struct RegistryCase {
  int index;
  const wchar_t* name;
  ULONG superClassID;
  ULONG classIDA;
  ULONG classIDB;
  ClassDesc2* (*accessor)();
};

// Class index order, names and ids: a file format, fixed from the start.
const RegistryCase kRegistryCases[] = {
    {0, L"VantorelHelper", 0x50, 0x8663dfa5, 0x3f273879, &GetVantorelHelperDesc},
    {1, L"RefBase", 0x8663dfa6, 0x8663dfa6, 0x3f273883, &GetRefBaseDesc},
    {2, L"RefNode", 0x8663dfa6, 0x8663dfa6, 0x3f273884, &GetRefNodeDesc},
    {3, L"RefMaterial", 0x8663dfa6, 0x8663dfa6, 0x3f273885, &GetRefMaterialDesc},
    {4, L"EmptyBaseObject", 0x10, 0x8663dfa5, 0x3f273888, &GetEmptyBaseObjectDesc},
    {5, L"EmptyController", 0x9008, 0x8663dfa5, 0x3f273889, &GetEmptyControllerDesc},
    {6, L"RefHolder", 0x10, 0x8663dfa5, 0x3f273890, &GetRefHolderDesc},
    {7, L"RefAnim", 0x8663dfa8, 0x00010001, 0, &GetRefAnimDesc},
    {8, L"RefAnimPblock", 0x8663dfa8, 0x00030003, 0, &GetRefAnimPblockDesc},
    {9, L"RefAnimPblock2", 0x8663dfa8, 0x00030004, 0, &GetRefAnimPblock2Desc},
    {10, L"RefAnimIndepRefs", 0x8663dfa8, 0x00030006, 0, &GetRefAnimIndepRefsDesc},
    {11, L"RefAnimCA", 0x8663dfa8, 0x00030007, 0, &GetRefAnimCADesc},
    {12, L"RefAnimListCtrl", 0x8663dfa8, 0x00030008, 0, &GetRefAnimListCtrlDesc},
    {13, L"RefAnimWithRefs", 0x8663dfa8, 0x00030009, 0, &GetRefAnimWithRefsDesc},
    {14, L"RefAnimLocDep", 0x8663dfa8, 0x0000000C, 0, &GetRefAnimLocDepDesc},
    {15, L"RefAnimLinkCtrl", 0x8663dfa8, 0x0003000D, 0, &GetRefAnimLinkCtrlDesc},
    {16, L"RefAnimBip", 0x8663dfa8, 0x0001000E, 0, &GetRefAnimBipDesc},
    {17, L"RefAnimPointObj", 0x8663dfa8, 0x00090010, 0, &GetRefAnimPointObjDesc},
    {18, L"RefAnimStdLight", 0x8663dfa8, 0x000B0011, 0, &GetRefAnimStdLightDesc},
    {19, L"RefAnimPointMod", 0x8663dfa8, 0x00010012, 0, &GetRefAnimPointModDesc},
    {20, L"RefAnimMod", 0x8663dfa8, 0x00030014, 0, &GetRefAnimModDesc},
    {21, L"RefAnimWithRefsMod", 0x8663dfa8, 0x00030015, 0, &GetRefAnimWithRefsModDesc},
    {22, L"RefAnimPFSource", 0x8663dfa8, 0x00030016, 0, &GetRefAnimPFSourceDesc},
    {23, L"RefAnimSkin", 0x8663dfa8, 0x00030018, 0, &GetRefAnimSkinDesc},
    {24, L"RefAnimMtl", 0x8663dfa8, 0x0003001A, 0, &GetRefAnimMtlDesc},
    {25, L"RefAnimTexmap", 0x8663dfa8, 0x0003001B, 0, &GetRefAnimTexmapDesc},
    {26, L"RefAnimText", 0x8663dfa8, 0x0003001C, 0, &GetRefAnimTextDesc},
    {27, L"RefAnimLinkedXForm", 0x8663dfa8, 0x0003001D, 0, &GetRefAnimLinkedXFormDesc},
    {28, L"RefAnimCloth", 0x8663dfa8, 0x0003001E, 0, &GetRefAnimClothDesc},
    {29, L"RefAnimConstraint", 0x8663dfa8, 0x0003001F, 0, &GetRefAnimConstraintDesc},
    {30, L"RefAnimMultiSubMtl", 0x8663dfa8, 0x00030020, 0, &GetRefAnimMultiSubMtlDesc},
    {31, L"RefAnimReaction", 0x8663dfa8, 0x00030024, 0, &GetRefAnimReactionDesc},
    {32, L"RefAnimMorpher", 0x8663dfa8, 0x00030019, 0, &GetRefAnimMorpherDesc},
    {33, L"RefAnimBevelProfile", 0x8663dfa8, 0x00030025, 0, &GetRefAnimBevelProfileDesc},
    {34, L"RefAnimEuler", 0x8663dfa8, 0x00030026, 0, &GetRefAnimEulerDesc},
    {35, L"RefAnimPRS", 0x8663dfa8, 0x00030027, 0, &GetRefAnimPRSDesc},
    {36, L"RefAnimRWMS", 0x8663dfa8, 0x00030028, 0, &GetRefAnimRWMSDesc},
    {37, L"RefAnimCAT", 0x8663dfa8, 0x0003002B, 0, &GetRefAnimCATDesc},
    {38, L"RefAnimCam", 0x8663dfa8, 0x000B002C, 0, &GetRefAnimCamDesc},
    {39, L"RefAnimBoolean", 0x8663dfa8, 0x0003002D, 0, &GetRefAnimBooleanDesc},
    {40, L"RefAnimTextPlus", 0x8663dfa8, 0x0003002E, 0, &GetRefAnimTextPlusDesc},
    {41, L"RefAnimDerivObj", 0x8663dfa8, 0x000B002F, 0, &GetRefAnimDerivObjDesc},
    {42, L"RefAnimLayerCtrl", 0x8663dfa8, 0x000B0030, 0, &GetRefAnimLayerCtrlDesc},
    {43, L"RefAnimXRef", 0x8663dfa8, 0x00030031, 0, &GetRefAnimXRefDesc},
    {44, L"RefAnimContainer", 0x8663dfa8, 0x00090032, 0, &GetRefAnimContainerDesc},
    {45, L"RefAnimCATCtrl", 0x8663dfa8, 0x000B0033, 0, &GetRefAnimCATCtrlDesc},
    {46, L"RefAnimDataChannel", 0x8663dfa8, 0x000B0035, 0, &GetRefAnimDataChannelDesc},
    {47, L"RefAnimPFTest", 0x8663dfa8, 0x00230037, 0, &GetRefAnimPFTestDesc},
    {48, L"EmptyShape", 0x40, 0x8663dfa5, 0x3f273891, &GetEmptyShapeDesc},
    {49, L"RefAnimRailClone", 0x8663dfa8, 0x00030038, 0, &GetRefAnimRailCloneDesc},
    {50, L"RefAnimBipCtrl", 0x8663dfa8, 0x00030039, 0, &GetRefAnimBipCtrlDesc},
    {51, L"RefAnimForest", 0x8663dfa8, 0x0003003A, 0, &GetRefAnimForestDesc},
    {52, L"RefAnimLinkTM", 0x8663dfa8, 0x0003003B, 0, &GetRefAnimLinkTMDesc},
};

// AllClasses feeds every row of kRegistryCases to each TEST_P of this fixture, so each class index
// is checked three ways.
class RegistryOrderTest : public ::testing::TestWithParam<RegistryCase> {};

TEST_P(RegistryOrderTest, IndexAnswersItsClassWithExactNamesAndIds) {
  const RegistryCase& c = GetParam();
  ClassDesc* desc = LibClassDesc(c.index);
  ASSERT_NE(desc, nullptr);
  // Comparing pointers checks that index lookup and the class's own accessor give one and the same
  // descriptor object, not two with equal contents.
  EXPECT_EQ(desc, c.accessor());
  // The ClassName text is wrapped in a WStr at once. ClassName answers a shared buffer that the
  // next string load overwrites, so the text has to be copied before anything else loads a string.
  EXPECT_EQ(WStr(desc->ClassName()), WStr(c.name));
  EXPECT_EQ(WStr(desc->NonLocalizedClassName()), WStr(c.name));
  EXPECT_EQ(WStr(desc->Category()), WStr(L"Vantorel"));
  EXPECT_EQ(desc->SuperClassID(), c.superClassID);
  EXPECT_EQ(desc->ClassID(), Class_ID(c.classIDA, c.classIDB));
  // Every class in the table is expected to report non-public; the name, category and module
  // checks hold for all rows alike.
  EXPECT_EQ(desc->IsPublic(), 0);
  EXPECT_EQ(desc->HInstance(), GetModuleInstance());
}

// This is the lookup a scene load makes by ids. The entry must point at the very descriptor that
// the row's index gives, so each id pair leads back to exactly one index.
TEST_P(RegistryOrderTest, HostClassDirectoryFindsTheDescriptorByItsIds) {
  const RegistryCase& c = GetParam();
  const host::ClassEntry* entry = host::FindClass(c.superClassID, Class_ID(c.classIDA, c.classIDB));
  ASSERT_NE(entry, nullptr);
  EXPECT_EQ(entry->desc, LibClassDesc(c.index));
  EXPECT_EQ(entry->className, WStr(c.name));
  EXPECT_EQ(entry->category, WStr(L"Vantorel"));
}

TEST_P(RegistryOrderTest, ClassWithoutCreatorCreatesNothing) {
  const RegistryCase& c = GetParam();
  // A non-null create in the registry row means the class is built, so the test is reported as
  // skipped rather than passed. Only classes without a creator go on to the Create checks.
  if (GetClassRegistryRow(c.index).create) GTEST_SKIP() << "class is built";
  // Both values of Create's flag are tried, because a class without a creator must give nullptr on
  // either path.
  EXPECT_EQ(LibClassDesc(c.index)->Create(FALSE), nullptr);
  EXPECT_EQ(LibClassDesc(c.index)->Create(TRUE), nullptr);
}

INSTANTIATE_TEST_SUITE_P(AllClasses, RegistryOrderTest, ::testing::ValuesIn(kRegistryCases),
                         [](const ::testing::TestParamInfo<RegistryCase>& info) {
                           // The case name is the row's name in UTF-8, for example
                           // AllClasses/RegistryOrderTest.IndexAnswersItsClassWithExactNamesAndIds/RefAnimPRS.
                           // Every name is letters and digits only, so gtest accepts it.
                           return WStr(info.param.name).ToUTF8();
                         });

TEST(ClassRegistryTest, CountsFiftyThreeClassesAndNothingOutsideTheRange) {
  // 53 is the count of indices 0 through 52. Checking the table size as well makes a registry
  // class without a matching row fail here.
  EXPECT_EQ(LibNumberClasses(), 53);
  EXPECT_EQ(sizeof(kRegistryCases) / sizeof(kRegistryCases[0]), 53u);
  // Probes just past the end (53, 54), negatives, a large power of two and INT_MIN. Each must give
  // nullptr rather than reach past the descriptor list.
  for (int i : {53, 54, -1, -53, 1 << 30, INT_MIN}) EXPECT_EQ(LibClassDesc(i), nullptr) << i;
}

TEST(ClassRegistryTest, NoTwoClassesShareAnId) {
  std::set<Class_ID> seen;
  for (int i = 0; i < LibNumberClasses(); ++i)
    EXPECT_TRUE(seen.insert(LibClassDesc(i)->ClassID()).second) << "class id reused at " << i;
}

TEST(ClassRegistryTest, DescriptorsAnswerTheSameOnEveryCall) {
  for (int i = 0; i < LibNumberClasses(); ++i) {
    ClassDesc* desc = LibClassDesc(i);
    // The first name is copied before the second ClassName call. Because of the shared buffer,
    // keeping only the pointer would compare the buffer with itself and prove nothing.
    WStr first = desc->ClassName();
    EXPECT_EQ(WStr(desc->ClassName()), first);
    EXPECT_EQ(desc->ClassID(), LibClassDesc(i)->ClassID());
    // A repeated LibClassDesc(i) must give back the same pointer, so each index keeps one
    // descriptor for the life of the module.
    EXPECT_EQ(LibClassDesc(i), desc);
  }
}

// ClassName answers the string loader's shared buffer: a caller must copy
// the text before the next load replaces it.
TEST(ClassRegistryTest, ClassNameTextIsReplacedByTheNextStringLoad) {
  const MCHAR* helperName = GetVantorelHelperDesc()->ClassName();
  WStr copy = helperName;
  const MCHAR* shapeName = GetEmptyShapeDesc()->ClassName();
  // Both calls answer the same address. After the second load the first pointer reads
  // "EmptyShape", and only the WStr copy still holds "VantorelHelper".
  EXPECT_EQ(helperName, shapeName);
  EXPECT_EQ(WStr(helperName), WStr(L"EmptyShape"));
  EXPECT_EQ(copy, WStr(L"VantorelHelper"));
}

}  // namespace
