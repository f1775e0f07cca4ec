// The published interface descriptions: ids, names, types, argument names
// and keyword defaults, each bound to its class's descriptor.
#include <gtest/gtest.h>

#include <vector>

#include "FunctionPublishing.h"
#include "core/ClassDescriptors.h"
#include "core/InterfaceDescriptors.h"

namespace {

// One expected argument: its internal name, its type, and whether it is a keyword argument, which
// is false unless stated.
struct ArgSpec {
  const wchar_t* name;
  int type;
  bool keyArg = false;
};

// id is the published function id, which need not match the function's position in the table.
struct FunctionSpec {
  int id;
  const wchar_t* name;
  int resultType;
  std::vector<ArgSpec> args;
};

// label names the test case; desc and classDesc are getters called in each test, so the checks run
// on the live descriptors.
struct InterfaceSpec {
  const char* label;
  FPInterfaceDesc* (*desc)();
  Interface_ID id;
  const wchar_t* name;
  ClassDesc2* (*classDesc)();
  std::vector<FunctionSpec> functions;  // in declaration order
};

// Built once on first call and shared by both parameterised tests and the name generator; Range(0,
// 5) walks these five entries by index. In the helper's table, declaration order puts ids 13 and
// 14 between 4 and 5.
const std::vector<InterfaceSpec>& Specs() {
  static const std::vector<InterfaceSpec> specs = {
      {"RefAnim", &GetRefAnimInterfaceDesc, Interface_ID(0x9663dfa6, 0x4f273894), L"RefAnim", &GetRefAnimDesc,
       {{0, L"GetPathSize", TYPE_INT, {}},
        {1, L"SetPathSize", TYPE_VOID, {{L"Size", TYPE_INT}}},
        {2, L"GetPathItem", TYPE_STRING, {{L"Index", TYPE_INDEX}}},
        {3, L"SetPathItem", TYPE_VOID, {{L"Index", TYPE_INDEX}, {L"PathItem", TYPE_STRING}}},
        {4, L"GetPathByNumberItem", TYPE_INT, {{L"Index", TYPE_INDEX}}},
        {5, L"SetPathByNumberItem", TYPE_VOID, {{L"Index", TYPE_INDEX}, {L"PathItem", TYPE_INT}}}}},
      {"RefBase", &GetRefBaseInterfaceDesc, Interface_ID(0x9663dfa6, 0x4f273883), L"RefBase", &GetRefBaseDesc,
       {{0, L"NumRefAnims", TYPE_INT, {}}, {1, L"GetRefAnim", TYPE_REFTARG, {{L"index", TYPE_INT}}}}},
      {"RefNode", &GetRefNodeInterfaceDesc, Interface_ID(0x9663dfa6, 0x4f273884), L"RefNode", &GetRefNodeDesc,
       {{0, L"NumRefAnims", TYPE_INT, {}},
        {1, L"GetRefAnim", TYPE_REFTARG, {{L"Index", TYPE_INDEX}}},
        {2, L"GetName", TYPE_STRING, {}},
        {3, L"SetName", TYPE_VOID, {{L"Name", TYPE_STRING}}}}},
      {"RefHolder", &GetRefHolderInterfaceDesc, Interface_ID(0x8663dfa5, 0x3f273890), L"RefHolder",
       &GetRefHolderDesc,
       {{0, L"SetNumRefs", TYPE_VOID, {{L"NumRefs", TYPE_INT}}}}},
      {"VantorelHelper", &GetVantorelHelperInterfaceDesc, Interface_ID(0x9663dfa5, 0x4f273879), L"VantorelHelper",
       &GetVantorelHelperDesc,
       {{0, L"Reload", TYPE_INT, {}},
        {1, L"Unload", TYPE_INT, {}},
        {2, L"Merge", TYPE_INT, {}},
        {3, L"Dismiss", TYPE_INT, {}},
        {4, L"Reset", TYPE_INT, {}},
        {13, L"Overwrite", TYPE_INT, {}},
        {14, L"SaveAs", TYPE_INT, {{L"fileName", TYPE_STRING}}},
        {5, L"PrintData", TYPE_VOID, {{L"mode", TYPE_INDEX, true}}},
        {6, L"Action", TYPE_INT, {{L"index", TYPE_INT}, {L"ref", TYPE_REFTARG, true}}},
        {7, L"NumRefNodes", TYPE_INT, {}},
        {8, L"GetRefNode", TYPE_REFTARG, {{L"index", TYPE_INDEX}}},
        {9, L"NumRefMaterials", TYPE_INT, {}},
        {10, L"GetRefMaterial", TYPE_REFTARG, {{L"index", TYPE_INDEX}}},
        {11, L"GetNodes", 2065, {}},
        {12, L"ShowDupNames", TYPE_VOID, {}}}},
  };
  return specs;
}

class InterfaceDescriptorsTest : public ::testing::TestWithParam<size_t> {};

TEST_P(InterfaceDescriptorsTest, TableListsExactlyItsFunctionsWithTypesAndArguments) {
  const InterfaceSpec& spec = Specs()[GetParam()];
  FPInterfaceDesc* desc = spec.desc();
  ASSERT_NE(desc, nullptr);
  // Prints loadError on failure to show why the table did not load.
  EXPECT_TRUE(desc->loadError.isNull()) << desc->loadError.ToUTF8();
  EXPECT_EQ(desc->ID, spec.id);
  EXPECT_EQ(desc->internal_name, WStr(spec.name));
  // Description id, flags and property list are expected to be zero or empty in every table.
  EXPECT_EQ(desc->description, 0);
  EXPECT_EQ(desc->flags, 0u);
  EXPECT_EQ(desc->props.Count(), 0);
  // ASSERT rather than EXPECT, because the loop below indexes the spec by the descriptor's count
  // and would overrun it on a mismatch.
  ASSERT_EQ(desc->functions.Count(), static_cast<int>(spec.functions.size()));
  for (int f = 0; f < desc->functions.Count(); ++f) {
    const FunctionSpec& want = spec.functions[static_cast<size_t>(f)];
    const FPFunctionDef* fn = desc->functions[f];
    // Tags failures with the function's name, since the checks inside the loop otherwise look
    // alike.
    SCOPED_TRACE(WStr(want.name).ToUTF8());
    EXPECT_EQ(fn->ID, want.id);
    EXPECT_EQ(fn->internal_name, WStr(want.name));
    EXPECT_EQ(fn->result_type, want.resultType);
    EXPECT_EQ(fn->flags, 0u);
    ASSERT_EQ(fn->params.Count(), static_cast<int>(want.args.size()));
    for (int a = 0; a < fn->params.Count(); ++a) {
      const ArgSpec& arg = want.args[static_cast<size_t>(a)];
      EXPECT_EQ(fn->params[a]->internal_name, WStr(arg.name));
      EXPECT_EQ(fn->params[a]->type, arg.type);
      EXPECT_EQ(fn->params[a]->keyArg, arg.keyArg);
    }
  }
}

TEST_P(InterfaceDescriptorsTest, TableIsBoundToItsClassDescriptor) {
  const InterfaceSpec& spec = Specs()[GetParam()];
  FPInterfaceDesc* desc = spec.desc();
  // Binding is checked both ways: the descriptor points at its class, the class returns the
  // descriptor by id, and the class has no other interface.
  EXPECT_EQ(desc->cd, spec.classDesc());
  EXPECT_EQ(spec.classDesc()->GetInterface(spec.id), desc);
  EXPECT_EQ(spec.classDesc()->NumInterfaces(), 1);
}

// Each case is named by its label, for example RefAnim, instead of by index.
INSTANTIATE_TEST_SUITE_P(AllTables, InterfaceDescriptorsTest, ::testing::Range<size_t>(0, 5),
                         [](const ::testing::TestParamInfo<size_t>& info) { return Specs()[info.param].label; });

TEST(InterfaceDescriptorsDefaultsTest, KeywordArgumentsDefaultToZeroAndNoTarget) {
  FPInterfaceDesc* helper = GetVantorelHelperInterfaceDesc();
  // GetFnDef looks up by function id, not by position in the table.
  const FPFunctionDef* printData = helper->GetFnDef(VantorelHelperFn::PrintData);
  ASSERT_NE(printData, nullptr);
  EXPECT_EQ(printData->keyparam_count, 1);
  // PrintData's only argument is its keyword argument, and it defaults to 0.
  EXPECT_EQ(printData->params[0]->defaultValue.i, 0);
  const FPFunctionDef* action = helper->GetFnDef(VantorelHelperFn::Action);
  ASSERT_NE(action, nullptr);
  EXPECT_EQ(action->keyparam_count, 1);
  // Action's second argument is its keyword argument; its default has the reference target type
  // and holds a null target.
  EXPECT_EQ(action->params[1]->defaultValue.type, TYPE_REFTARG);
  EXPECT_EQ(action->params[1]->defaultValue.r, nullptr);
}

TEST(InterfaceDescriptorsDefaultsTest, OnlyTheFiveTablesAreBoundToDescriptors) {
  int bound = 0;
  // Sums the interface counts over registry indices 0 to 52; each of the five tables gives its
  // class exactly one interface, so any other binding would push the total above 5.
  for (int i = 0; i < 53; ++i) bound += GetRegistryClassDesc(i)->NumInterfaces();
  EXPECT_EQ(bound, 5);
}

}  // namespace
