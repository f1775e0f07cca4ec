// The plug-in as the host loads it from its plug-in folder: the module's
// exports, and its classes in the host's class directory.
#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include "PluginLoader.h"

namespace {

// Finds the loaded module whose path ends in "Vantorel.dlo", 12 characters, or answers nullptr
// when no such module was loaded.
const host::LoadedModule* VantorelModule() {
  for (const host::LoadedModule* module : host::LoadedModules()) {
    const std::string& path = module->path;
    if (path.size() >= 12 && path.compare(path.size() - 12, 12, "Vantorel.dlo") == 0) return module;
  }
  return nullptr;
}

// The expected name, superclass id and the two halves of the Class_ID of one class.
struct ClassCase {
  const wchar_t* name;
  ULONG superClassID;
  ULONG classIDA;
  ULONG classIDB;
};

// The class index order with names and ids, as scene files store them.
const ClassCase kClasses[] = {
    {L"VantorelHelper", 0x50, 0x8663dfa5, 0x3f273879},
    {L"RefBase", 0x8663dfa6, 0x8663dfa6, 0x3f273883},
    {L"RefNode", 0x8663dfa6, 0x8663dfa6, 0x3f273884},
    {L"RefMaterial", 0x8663dfa6, 0x8663dfa6, 0x3f273885},
    {L"EmptyBaseObject", 0x10, 0x8663dfa5, 0x3f273888},
    {L"EmptyController", 0x9008, 0x8663dfa5, 0x3f273889},
    {L"RefHolder", 0x10, 0x8663dfa5, 0x3f273890},
    {L"RefAnim", 0x8663dfa8, 0x00010001, 0},
    {L"RefAnimPblock", 0x8663dfa8, 0x00030003, 0},
    {L"RefAnimPblock2", 0x8663dfa8, 0x00030004, 0},
    {L"RefAnimIndepRefs", 0x8663dfa8, 0x00030006, 0},
    {L"RefAnimCA", 0x8663dfa8, 0x00030007, 0},
    {L"RefAnimListCtrl", 0x8663dfa8, 0x00030008, 0},
    {L"RefAnimWithRefs", 0x8663dfa8, 0x00030009, 0},
    {L"RefAnimLocDep", 0x8663dfa8, 0x0000000C, 0},
    {L"RefAnimLinkCtrl", 0x8663dfa8, 0x0003000D, 0},
    {L"RefAnimBip", 0x8663dfa8, 0x0001000E, 0},
    {L"RefAnimPointObj", 0x8663dfa8, 0x00090010, 0},
    {L"RefAnimStdLight", 0x8663dfa8, 0x000B0011, 0},
    {L"RefAnimPointMod", 0x8663dfa8, 0x00010012, 0},
    {L"RefAnimMod", 0x8663dfa8, 0x00030014, 0},
    {L"RefAnimWithRefsMod", 0x8663dfa8, 0x00030015, 0},
    {L"RefAnimPFSource", 0x8663dfa8, 0x00030016, 0},
    {L"RefAnimSkin", 0x8663dfa8, 0x00030018, 0},
    {L"RefAnimMtl", 0x8663dfa8, 0x0003001A, 0},
    {L"RefAnimTexmap", 0x8663dfa8, 0x0003001B, 0},
    {L"RefAnimText", 0x8663dfa8, 0x0003001C, 0},
    {L"RefAnimLinkedXForm", 0x8663dfa8, 0x0003001D, 0},
    {L"RefAnimCloth", 0x8663dfa8, 0x0003001E, 0},
    {L"RefAnimConstraint", 0x8663dfa8, 0x0003001F, 0},
    {L"RefAnimMultiSubMtl", 0x8663dfa8, 0x00030020, 0},
    {L"RefAnimReaction", 0x8663dfa8, 0x00030024, 0},
    {L"RefAnimMorpher", 0x8663dfa8, 0x00030019, 0},
    {L"RefAnimBevelProfile", 0x8663dfa8, 0x00030025, 0},
    {L"RefAnimEuler", 0x8663dfa8, 0x00030026, 0},
    {L"RefAnimPRS", 0x8663dfa8, 0x00030027, 0},
    {L"RefAnimRWMS", 0x8663dfa8, 0x00030028, 0},
    {L"RefAnimCAT", 0x8663dfa8, 0x0003002B, 0},
    {L"RefAnimCam", 0x8663dfa8, 0x000B002C, 0},
    {L"RefAnimBoolean", 0x8663dfa8, 0x0003002D, 0},
    {L"RefAnimTextPlus", 0x8663dfa8, 0x0003002E, 0},
    {L"RefAnimDerivObj", 0x8663dfa8, 0x000B002F, 0},
    {L"RefAnimLayerCtrl", 0x8663dfa8, 0x000B0030, 0},
    {L"RefAnimXRef", 0x8663dfa8, 0x00030031, 0},
    {L"RefAnimContainer", 0x8663dfa8, 0x00090032, 0},
    {L"RefAnimCATCtrl", 0x8663dfa8, 0x000B0033, 0},
    {L"RefAnimDataChannel", 0x8663dfa8, 0x000B0035, 0},
    {L"RefAnimPFTest", 0x8663dfa8, 0x00230037, 0},
    {L"EmptyShape", 0x40, 0x8663dfa5, 0x3f273891},
    {L"RefAnimRailClone", 0x8663dfa8, 0x00030038, 0},
    {L"RefAnimBipCtrl", 0x8663dfa8, 0x00030039, 0},
    {L"RefAnimForest", 0x8663dfa8, 0x0003003A, 0},
    {L"RefAnimLinkTM", 0x8663dfa8, 0x0003003B, 0},
};

TEST(PluginLoadingTest, LoaderFindsTheSevenExportsAndTheStringTable) {
  const host::LoadedModule* module = VantorelModule();
  // Each test here stops at this check if the host did not load the plug-in.
  ASSERT_NE(module, nullptr);
  EXPECT_NE(module->dlHandle, nullptr);
  EXPECT_TRUE(module->active);
  // Each export pointer the loader resolved, and the string table, must be present.
  const PluginExports& e = module->exports;
  EXPECT_NE(e.DllMain, nullptr);
  EXPECT_NE(e.LibDescription, nullptr);
  EXPECT_NE(e.LibNumberClasses, nullptr);
  EXPECT_NE(e.LibClassDesc, nullptr);
  EXPECT_NE(e.LibVersion, nullptr);
  EXPECT_NE(e.LibInitialize, nullptr);
  EXPECT_NE(e.LibShutdown, nullptr);
  EXPECT_NE(e.CanAutoDefer, nullptr);
  EXPECT_NE(e.StringTable, nullptr);
}

TEST(PluginLoadingTest, ModuleDescribesItselfAndAsksToLoadWithTheHost) {
  const host::LoadedModule* module = VantorelModule();
  ASSERT_NE(module, nullptr);
  EXPECT_EQ(module->description, WStr(L"Vantorel Node"));
  // The module reports 53 classes, one for each entry of kClasses.
  EXPECT_EQ(module->numClasses, 53);
  // FALSE from CanAutoDefer asks the host to load the module with itself rather than defer it.
  EXPECT_EQ(module->canAutoDefer, FALSE);
  EXPECT_TRUE(module->threadCallsDisabled);
  EXPECT_EQ(module->exports.LibVersion(), VERSION_3DSMAX);
  EXPECT_EQ(module->exports.LibShutdown(), TRUE);
}

TEST(PluginLoadingTest, ClassDescriptorIndexOutsideTheRegistryAnswersNull) {
  const host::LoadedModule* module = VantorelModule();
  ASSERT_NE(module, nullptr);
  // Index 53 is one past the last class; negative and large indexes, including INT_MIN, must also
  // answer null rather than reach outside the registry.
  for (int i : {53, -1, 1000, INT_MIN}) EXPECT_EQ(module->exports.LibClassDesc(i), nullptr) << i;
  // Every index from 0 to 52 answers a descriptor.
  for (int i = 0; i < 53; ++i) EXPECT_NE(module->exports.LibClassDesc(i), nullptr) << i;
}

TEST(PluginLoadingTest, ClassDirectoryHoldsTheClassesInRegistryOrder) {
  const host::LoadedModule* module = VantorelModule();
  ASSERT_NE(module, nullptr);
  // Keeps only this module's entries, in the directory's own order, so entry i must match
  // LibClassDesc(i).
  std::vector<const host::ClassEntry*> entries;
  for (const host::ClassEntry& entry : host::AllClasses())
    if (entry.module == module) entries.push_back(&entry);
  // The number of entries must equal the length of kClasses.
  ASSERT_EQ(entries.size(), sizeof(kClasses) / sizeof(kClasses[0]));
  for (size_t i = 0; i < entries.size(); ++i) {
    const ClassCase& want = kClasses[i];
    const host::ClassEntry& got = *entries[i];
    // Each failure in this pass carries the class name.
    SCOPED_TRACE(WStr(want.name).ToUTF8());
    EXPECT_EQ(got.className, WStr(want.name));
    EXPECT_EQ(got.category, WStr(L"Vantorel"));
    EXPECT_EQ(got.superClassID, want.superClassID);
    // The ids of many RefAnim entries have 0 as their second half, so they differ only in the
    // first.
    EXPECT_EQ(got.classID, Class_ID(want.classIDA, want.classIDB));
    EXPECT_EQ(got.desc, module->exports.LibClassDesc(static_cast<int>(i)));
    // A lookup by superclass and class id must reach the same descriptor that the directory lists
    // in this place.
    const host::ClassEntry* found = host::FindClass(want.superClassID, Class_ID(want.classIDA, want.classIDB));
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(found->desc, got.desc);
    // Each descriptor is not public and belongs to the module's own instance.
    EXPECT_EQ(got.desc->IsPublic(), 0);
    EXPECT_EQ(got.desc->HInstance(), module->instance);
  }
}

TEST(PluginLoadingTest, ClassNamesComeFromTheModulesStringTable) {
  const host::LoadedModule* module = VantorelModule();
  ASSERT_NE(module, nullptr);
  MCHAR buffer[512];
  // LoadStringW answers the number of characters copied, so a result above 0 means id 1 was found.
  ASSERT_GT(LoadStringW(module->instance, 1, buffer, 512), 0);
  EXPECT_EQ(WStr(buffer), WStr(L"Vantorel Node"));
  // Id 300 has no entry, so nothing is copied and the answer is 0.
  EXPECT_EQ(LoadStringW(module->instance, 300, buffer, 512), 0);
  // Index 52 is the last class of the registry; its localized and non-localized names are the same
  // table text.
  ClassDesc* linkTM = module->exports.LibClassDesc(52);
  EXPECT_EQ(WStr(linkTM->ClassName()), WStr(L"RefAnimLinkTM"));
  EXPECT_EQ(WStr(linkTM->NonLocalizedClassName()), WStr(L"RefAnimLinkTM"));
}

}  // namespace
