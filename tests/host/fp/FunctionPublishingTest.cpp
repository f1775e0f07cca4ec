// Function publishing: description lists, the core interface registry,
// dispatch by id, and calls from scripts with their argument conversions
// (1-based indices, keyword defaults) and results.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "ClassDesc.h"
#include "FunctionPublishing.h"
#include "Hold.h"
#include "HostFixture.h"
#include "INode.h"
#include "Interface.h"
#include "MaxScript.h"
#include "PluginLoader.h"
#include "ReferenceTarget.h"
#include "StdObjects.h"
#include "script/ScriptBuiltins.h"

namespace {

// TestCore registers under this id. A second TestCore with the same id is refused, and
// GetCOREInterface keeps answering the first one.
constexpr Interface_ID kTestCoreId(0x7e57c0de, 0x00000001);
// TestObject::GetInterface answers its ping mixin only for this id, and the VtPing description is
// built with it.
constexpr Interface_ID kMixinId(0x7e57c0de, 0x00000002);
// Shared by TestObject and TestObjectDesc, so the created object and its class description agree.
constexpr Class_ID kTestObjectClassId(0x7e57c0de, 0x00000003);

// These ids appear twice, in the description list and in the switch of _dispatch_fn, and the two
// must match. Ids 20 to 22 are reached only as property getters and setters, never as function
// entries.
enum TestFn : int {
  fnAdd = 0,
  fnItem = 1,
  fnOpt = 2,
  fnPick = 3,
  fnIndices = 4,
  fnEcho = 5,
  fnIdentity = 6,
  fnNodes = 7,
  fnFirst = 8,
  fnMissing = 9,  // declared, but the dispatcher does not know it
  fnReadsArgument = 10,
  fnGetFlag = 20,
  fnSetFlag = 21,
  fnGetCount = 22,
};

// A core interface as a plug-in writes one: the list form, then a dispatcher.
class TestCore : public FPStaticInterface {
 public:
  // clang-format off
  TestCore()
      : FPStaticInterface(kTestCoreId, L"VtTest", 0, nullptr, FP_CORE,
          fnAdd, L"Add", 0, TYPE_INT, 0, 2,
            L"a", 0, TYPE_INT,
            L"b", 0, TYPE_INT,
          fnItem, L"Item", 0, TYPE_STRING, 0, 1,
            L"Index", 0, TYPE_INDEX,
          fnOpt, L"Opt", 0, TYPE_VOID, 0, 3,
            L"value", 0, TYPE_INT,
            L"mode", 0, TYPE_INDEX, f_keyArgDefault, 0,
            L"ref", 0, TYPE_REFTARG, f_keyArgDefault, static_cast<ReferenceTarget*>(nullptr),
          fnPick, L"Pick", 0, TYPE_INDEX, 0, 0,
          fnIndices, L"Indices", 0, TYPE_INT, 0, 1,
            L"list", 0, TYPE_INDEX_TAB,
          fnEcho, L"Echo", 0, TYPE_STRING, 0, 2,
            L"text", 0, TYPE_STRING,
            L"suffix", 0, TYPE_STRING, f_keyArgDefault, L"!",
          fnIdentity, L"Identity", 0, TYPE_REFTARG, 0, 1,
            L"target", 0, TYPE_REFTARG,
          fnNodes, L"Nodes", 0, TYPE_INODE_TAB, 0, 0,
          fnFirst, L"First", 0, TYPE_INODE, 0, 1,
            L"list", 0, TYPE_INODE_TAB,
          fnMissing, L"Missing", 0, TYPE_VOID, 0, 0,
          fnReadsArgument, L"ReadsArgument", 0, TYPE_VOID, 0, 0,
          properties,
            fnGetFlag, fnSetFlag, L"Flag", 0, TYPE_BOOL,
            fnGetCount, FP_NO_FUNCTION, L"Count", 0, TYPE_INT,
          p_end) {}
  // clang-format on

  FPStatus _dispatch_fn(FunctionID fid, TimeValue, FPValue& result, FPParams* p) override {
    // Keeps a copy of each call's converted arguments so tests can read back what a script
    // delivered. For example, after VtTest.Opt 5 mode:3, last.params[1].i is 2.
    last = *p;
    switch (fid) {
      case fnAdd:
        // VtTest.Add 2 3 arrives as the ints 2 and 3 and answers 5.
        result.LoadInt(TYPE_INT, p->params[0].i + p->params[1].i);
        return FPS_OK;
      case fnItem:
        // The index arrives already 0-based: the script call ITEM 1 gets 0 here and answers
        // "item0".
        result.LoadString(TYPE_STRING, WStr(L"item") + std::to_wstring(p->params[0].i));
        return FPS_OK;
      case fnOpt:
        return FPS_OK;
      case fnPick:
        // Answers index 0, which the script side sees as 1 because index results are turned back
        // into 1-based numbers.
        result.LoadInt(TYPE_INDEX, 0);
        return FPS_OK;
      case fnIndices:
        // The list entries arrive 0-based, but the count is unchanged: #(1, 2, 5) gives 3 entries,
        // and the last entry is 4.
        result.LoadInt(TYPE_INT, p->params[0].i_tab->Count());
        return FPS_OK;
      case fnEcho:
        // When suffix is left out, the keyword default "!" is passed, so Echo "a" answers "a!".
        result.LoadString(TYPE_STRING, WStr(p->params[0].s) + p->params[1].s);
        return FPS_OK;
      case fnIdentity:
        // Passes the target straight back. A node passed in comes back typed as a node, and an
        // object comes back as the same object.
        result.LoadRefTarg(TYPE_REFTARG, p->params[0].r);
        return FPS_OK;
      case fnNodes:
        // Hands out a fresh copy of the nodes table, so the result never aliases the field that
        // tests fill.
        result.LoadNodeTab(TYPE_INODE_TAB, new INodeTab(nodes));
        return FPS_OK;
      case fnFirst:
        // With Nodes holding A then B, VtTest.First (VtTest.Nodes()) answers A.
        result.LoadNode((*p->params[0].n_tab)[0]);
        return FPS_OK;
      // Declared with no parameters, but reads one anyway. The out-of-range read throws
      // MAXException, which a script reports as a runtime error instead of crashing.
      case fnReadsArgument:
        (void)p->params[0].i;
        return FPS_OK;
      case fnGetFlag:
        // Loads the flag with TYPE_BOOL so a script reads true or false rather than an integer.
        result.LoadInt(TYPE_BOOL, flag);
        return FPS_OK;
      case fnSetFlag:
        flag = p->params[0].i;
        return FPS_OK;
      case fnGetCount:
        // Count has a getter only, with FP_NO_FUNCTION as its setter. It always answers 3, and
        // assigning to it from a script is the read-only error.
        result.LoadInt(TYPE_INT, 3);
        return FPS_OK;
      default:
        // Every id without a case lands here, including fnMissing, which the description declares.
        // Scripts then see "the interface has no function 9".
        return FPS_NO_SUCH_FUNCTION;
    }
  }

  // Arguments of the most recent dispatch; it is overwritten on every call, including property
  // gets and sets.
  FPParams last;
  BOOL flag = FALSE;
  // Empty until a test appends nodes, so VtTest.Nodes() counts 0 by default.
  INodeTab nodes;  // what Nodes answers
};

// A core interface written the other way: header first, then appended
// properties and functions (how a global interface adds its entries).
class AppendedCore : public FPStaticInterface {
 public:
  // The descriptor starts with no entries. Level gets getter id 1 and setter id 2, and Twice gets
  // id 0, which are the ids the switch below handles.
  AppendedCore() {
    LoadDescriptor(Interface_ID(0x7e57c0de, 0x10), L"VtAppended", 0, nullptr, FP_CORE, p_end);
    AppendProperty(1, 2, L"Level", 0, TYPE_INT, p_end);
    AppendFunction(0, L"Twice", 0, TYPE_INT, 0, 1, L"n", 0, TYPE_INT, p_end);
  }
  FPStatus _dispatch_fn(FunctionID fid, TimeValue, FPValue& result, FPParams* p) override {
    switch (fid) {
      case 0:
        // After Level is set to 7, Twice VtAppended.Level answers 14.
        result.LoadInt(TYPE_INT, 2 * p->params[0].i);
        return FPS_OK;
      case 1:
        result.LoadInt(TYPE_INT, level);
        return FPS_OK;
      case 2:
        level = p->params[0].i;
        return FPS_OK;
      default:
        return FPS_NO_SUCH_FUNCTION;
    }
  }
  // Backing store for the appended Level property; it starts at 0.
  int level = 0;
};

// Every test owns a TestCore, so VtTest stays registered exactly as long as the fixture.
class FunctionPublishing : public HostFixture {
 protected:
  void SetUp() override {
    HostFixture::SetUp();
    // Starts each test with an empty script log, so Exec reads the entry from its own run.
    host::ClearScriptLog();
  }
  struct Outcome {
    bool ok;
    FPValue result;
    WStr error;
  };
  // Runs one script and gathers its success, its result value, and the error text logged for that
  // run.
  static Outcome Exec(const wchar_t* text) {
    Outcome o;
    o.ok = ExecuteMAXScriptScript(text, 2, TRUE, &o.result, TRUE) != FALSE;
    // The newest log entry belongs to the script just run; it is empty when that script succeeded.
    o.error = host::ExecutedScripts().back().error;
    return o;
  }
  TestCore core;
};

TEST_F(FunctionPublishing, DescriptionListKeepsIdsNamesTypesAndDefaults) {
  // A null loadError means the whole variadic description list was parsed without complaint.
  EXPECT_TRUE(core.loadError.isNull()) << core.loadError.ToUTF8();
  EXPECT_EQ(core.internal_name, WStr(L"VtTest"));
  EXPECT_EQ(core.flags, FP_CORE);
  // Counts the 11 function entries only; the two properties are kept in props. Entries stay in
  // declared order, so index 9 is Missing.
  ASSERT_EQ(core.functions.Count(), 11);
  EXPECT_EQ(core.functions[9]->ID, fnMissing);

  FPFunctionDef* opt = core.GetFnDef(static_cast<FunctionID>(fnOpt));
  ASSERT_NE(opt, nullptr);
  EXPECT_EQ(opt->internal_name, WStr(L"Opt"));
  EXPECT_EQ(opt->result_type, TYPE_VOID);
  ASSERT_EQ(opt->params.Count(), 3);
  // Both mode and ref are keyword parameters, and value is the only positional one.
  EXPECT_EQ(opt->keyparam_count, 2);
  EXPECT_FALSE(opt->params[0]->keyArg);
  EXPECT_EQ(opt->params[1]->internal_name, WStr(L"mode"));
  EXPECT_EQ(opt->params[1]->type, TYPE_INDEX);
  EXPECT_TRUE(opt->params[1]->keyArg);
  // The default 0 is stored as written; no index shift is applied to it.
  EXPECT_EQ(opt->params[1]->defaultValue.i, 0);
  EXPECT_EQ(opt->params[2]->defaultValue.type, TYPE_REFTARG);
  EXPECT_EQ(opt->params[2]->defaultValue.r, nullptr);
  // Function lookup by name ignores case, so "echo" finds Echo.
  EXPECT_EQ(core.GetFnDef(L"echo")->params[1]->defaultValue.GetText(), WStr(L"!"));
  EXPECT_EQ(core.GetFnDef(L"Nodes")->result_type, 2065);

  ASSERT_EQ(core.props.Count(), 2);
  EXPECT_EQ(core.props[0]->getter_ID, fnGetFlag);
  EXPECT_EQ(core.props[0]->setter_ID, fnSetFlag);
  EXPECT_EQ(core.props[1]->setter_ID, FP_NO_FUNCTION);
  // FindFn also ignores case, and an unknown name gives FP_NO_FUNCTION.
  EXPECT_EQ(core.FindFn(L"PICK"), fnPick);
  EXPECT_EQ(core.FindFn(L"NoSuch"), FP_NO_FUNCTION);
}

TEST_F(FunctionPublishing, CoreInterfaceIsFoundByIdOnlyWhileItExists) {
  int before = NumCOREInterfaces();
  {
    AppendedCore appended;
    // Registration happens in the constructor and lasts until destruction, and lookup by name
    // ignores case.
    EXPECT_EQ(GetCOREInterface(Interface_ID(0x7e57c0de, 0x10)), &appended);
    EXPECT_EQ(NumCOREInterfaces(), before + 1);
    EXPECT_EQ(host::FindCOREInterfaceByName(L"vtappended"), &appended);
  }
  EXPECT_EQ(GetCOREInterface(Interface_ID(0x7e57c0de, 0x10)), nullptr);
  EXPECT_EQ(NumCOREInterfaces(), before);

  {
    TestCore duplicate;  // same id: refused, the first keeps it
    EXPECT_EQ(GetCOREInterface(kTestCoreId), &core);
  }
  // Destroying the refused duplicate must not unregister the first interface that holds the id.
  EXPECT_EQ(GetCOREInterface(kTestCoreId), &core);
}

TEST_F(FunctionPublishing, DispatchByIdAndMinusOneForAnUnknownId) {
  FPValue result;
  FPParams params(2, TYPE_INT, 2, TYPE_INT, 3);
  EXPECT_EQ(core.Invoke(static_cast<FunctionID>(fnAdd), result, &params), FPS_OK);
  EXPECT_EQ(result.type, TYPE_INT);
  EXPECT_EQ(result.i, 5);
  // Id 99 is in neither the description nor the switch, so the status comes back as
  // FPS_NO_SUCH_FUNCTION.
  EXPECT_EQ(core.Invoke(static_cast<FunctionID>(99), result), FPS_NO_SUCH_FUNCTION);
  // fnMissing reaches the dispatcher's default case; this form of Invoke, with no result, reports
  // that as -1.
  EXPECT_EQ(core.Invoke(static_cast<FunctionID>(fnMissing)), -1);
}

TEST_F(FunctionPublishing, MissingArgumentThrowsTheArrayExceptionNotACrash) {
  FPParams none;
  try {
    (void)none.params[0];
    FAIL() << "no exception";
  } catch (const MAXException& e) {
    EXPECT_EQ(e.GetMessage(), WStr(L"Argument index out of bounds, passed into a MaxSDK::Array::operator[]"));
  }
  EXPECT_THROW(core.Invoke(static_cast<FunctionID>(fnAdd)), MAXException);  // no parameter list at all

  // In a script the same exception becomes a failed run with a runtime error message.
  auto o = Exec(L"VtTest.ReadsArgument()");
  EXPECT_FALSE(o.ok);
  EXPECT_NE(
      o.error.str().find(L"-- Runtime error: Argument index out of bounds, passed into a MaxSDK::Array::operator[]"),
      std::wstring::npos)
      << o.error.ToUTF8();
}

TEST_F(FunctionPublishing, ScriptCallsConvertIndicesAndFillKeywordDefaults) {
  auto add = Exec(L"VtTest.Add 2 3");
  ASSERT_TRUE(add.ok) << add.error.ToUTF8();
  EXPECT_EQ(add.result.i, 5);

  auto item = Exec(L"vttest.ITEM 1");  // names are case-insensitive
  ASSERT_TRUE(item.ok) << item.error.ToUTF8();
  EXPECT_EQ(item.result.GetText(), WStr(L"item0"));

  ASSERT_TRUE(Exec(L"VtTest.Opt 5").ok);
  EXPECT_EQ(core.last.params[0].i, 5);
  EXPECT_EQ(core.last.params[1].i, 0);  // the default, passed as it stands
  EXPECT_EQ(core.last.params[2].r, nullptr);
  ASSERT_TRUE(Exec(L"VtTest.Opt 5 mode:3").ok);
  // Keyword index values are converted too: mode:3 from the script arrives as 2.
  EXPECT_EQ(core.last.params[1].i, 2);
  ASSERT_TRUE(Exec(L"VtTest.Opt 5 MODE:1").ok);
  // Keyword names ignore case, and MODE:1 arrives as 0.
  EXPECT_EQ(core.last.params[1].i, 0);

  auto pick = Exec(L"VtTest.Pick()");
  EXPECT_EQ(pick.result.type, TYPE_INT);
  EXPECT_EQ(pick.result.i, 1);  // index results come back 1-based

  ASSERT_TRUE(Exec(L"VtTest.Indices #(1, 2, 5)").ok);
  ASSERT_EQ(core.last.params[0].type, TYPE_INDEX_TAB);
  EXPECT_EQ(core.last.params[0].i_tab->Count(), 3);
  // The last entry, 5, arrives as 4, since each entry of an index list is shifted to 0-based.
  EXPECT_EQ((*core.last.params[0].i_tab)[2], 4);

  EXPECT_EQ(Exec(L"VtTest.Echo \"a\"").result.GetText(), WStr(L"a!"));
  EXPECT_EQ(Exec(L"VtTest.Echo \"a\" suffix:\"?\"").result.GetText(), WStr(L"a?"));
  // The copied empty table converts to a script array with count 0.
  EXPECT_EQ(Exec(L"(VtTest.Nodes()).count").result.i, 0);
  EXPECT_EQ(Exec(L"f = VtTest.Add; f 4 4").result.i, 8);  // a function is a value
}

TEST_F(FunctionPublishing, PropertiesUseTheirGetterAndSetter) {
  // Assignment goes through the setter id, and the read goes through the getter, which keeps the
  // TYPE_BOOL result.
  auto set = Exec(L"VtTest.Flag = true; VtTest.flag");
  ASSERT_TRUE(set.ok) << set.error.ToUTF8();
  EXPECT_EQ(set.result.type, TYPE_BOOL);
  EXPECT_EQ(set.result.i, TRUE);
  EXPECT_EQ(core.flag, TRUE);
  EXPECT_EQ(Exec(L"VtTest.Count").result.i, 3);
  EXPECT_NE(Exec(L"VtTest.Count = 4").error.str().find(L"Cannot set read-only property: Count"), std::wstring::npos);

  AppendedCore appended;
  // Properties that were appended work the same way as properties from the list form.
  ASSERT_TRUE(Exec(L"VtAppended.Level = 7").ok);
  EXPECT_EQ(Exec(L"VtAppended.Twice VtAppended.Level").result.i, 14);
}

TEST_F(FunctionPublishing, BadCallsAreScriptErrors) {
  struct Case {
    const wchar_t* text;
    const wchar_t* message;
  };
  // Each entry pairs a bad call with the text its error must contain, covering argument count,
  // conversion, undispatched id, unknown name, and wrong target type.
  const Case cases[] = {
      {L"VtTest.Add 1", L"-- Argument count error: Add wanted 2, got 1"},
      {L"VtTest.Add \"x\" 1", L"-- Unable to convert: \"x\" to type: Integer (a)"},
      {L"VtTest.Indices #(1, \"b\")", L"-- Unable to convert: \"b\" to type: Integer (index) (list)"},
      {L"VtTest.Missing()", L"VtTest.Missing: the interface has no function 9"},
      {L"VtTest.Nope 1", L"-- Unknown property: \"Nope\" in <Interface:VtTest>"},
      {L"VtTest.Identity 5", L"-- Unable to convert: 5 to type: MAXObject (target)"},
  };
  for (const Case& c : cases) {
    auto o = Exec(c.text);
    EXPECT_FALSE(o.ok) << WStr(c.text).ToUTF8();
    EXPECT_NE(o.error.str().find(c.message), std::wstring::npos) << o.error.ToUTF8();
  }
}

TEST_F(FunctionPublishing, ParameterListsAndValuesOwnWhatTheyHold) {
  INodeTab nodes;
  nodes.Append(nullptr);
  // The first argument is the count, followed by that many type and value pairs.
  FPParams p(4, TYPE_INT, 5, TYPE_STRING, L"abc", TYPE_FLOAT, 2.5, TYPE_INODE_TAB, &nodes);
  ASSERT_EQ(p.Count(), 4);
  EXPECT_EQ(p.params[0].i, 5);
  EXPECT_EQ(p.params[1].GetText(), WStr(L"abc"));
  EXPECT_FLOAT_EQ(p.params[2].f, 2.5f);
  ASSERT_NE(p.params[3].n_tab, &nodes);  // a copy
  EXPECT_EQ(p.params[3].n_tab->Count(), 1);

  FPValue a;
  a.LoadString(TYPE_STRING, L"text");
  // The copy keeps its own string, so reloading a with an int leaves b's text intact.
  FPValue b = a;
  a.LoadInt(TYPE_INT, 1);
  EXPECT_EQ(b.GetText(), WStr(L"text"));
  FPValue c;
  c = b;
  // Free empties b but leaves c untouched, because c was assigned before the Free.
  b.Free();
  EXPECT_EQ(c.GetText(), WStr(L"text"));
  EXPECT_TRUE(b.IsVoid());
}

TEST_F(FunctionPublishing, NodesPassAsNodesTablesAndTargets) {
  INode* a = GetCOREInterface()->CreateObjectNode(new DummyObject, L"A");
  INode* b = GetCOREInterface()->CreateObjectNode(new DummyObject, L"B");
  core.nodes.Append(a);
  core.nodes.Append(b);

  // Script arrays are 1-based, so [2] is the second node, B.
  auto second = Exec(L"(VtTest.Nodes())[2]");
  ASSERT_TRUE(second.ok) << second.error.ToUTF8();
  EXPECT_EQ(second.result.type, TYPE_INODE);
  EXPECT_EQ(second.result.n, b);

  auto first = Exec(L"VtTest.First (VtTest.Nodes())");
  ASSERT_TRUE(first.ok) << first.error.ToUTF8();
  EXPECT_EQ(first.result.n, a);
  EXPECT_EQ(core.last.params[0].type, TYPE_INODE_TAB);
  EXPECT_EQ(core.last.params[0].n_tab->Count(), 2);

  // A node is a reference target too, and comes back as a node.
  auto same = Exec(L"VtTest.Identity (VtTest.Nodes())[1]");
  ASSERT_TRUE(same.ok) << same.error.ToUTF8();
  EXPECT_EQ(same.result.type, TYPE_INODE);
  EXPECT_EQ(same.result.n, a);
  // An array of integers cannot be converted to a node table, so the call fails.
  EXPECT_FALSE(Exec(L"VtTest.First #(1)").ok);
}

// ---------------------------------------------------------------- mixins

class PingInterface : public FPMixinInterface {
 public:
  // Defined further down, once GetTestObjectDesc exists to own the description.
  FPInterfaceDesc* GetDesc() override;
  // Ids 0, 1 and 2 are Ping, the Label getter and the Label setter, matching the description in
  // GetDesc.
  FPStatus _dispatch_fn(FunctionID fid, TimeValue, FPValue& result, FPParams* p) override {
    if (fid == 0) {
      result.LoadInt(TYPE_INT, p->params[0].i + 1);
      return FPS_OK;
    }
    if (fid == 1) {
      result.LoadString(TYPE_STRING, label);
      return FPS_OK;
    }
    if (fid == 2) {
      label = p->params[0].GetText();
      return FPS_OK;
    }
    return FPS_NO_SUCH_FUNCTION;
  }
  // Backing store for the Label property.
  WStr label;
};

class TestObject : public ReferenceTarget {
 public:
  SClass_ID SuperClassID() override { return REF_TARGET_CLASS_ID; }
  Class_ID ClassID() override { return kTestObjectClassId; }
  // Any other id answers null, so the object exposes VtPing and nothing else.
  FPInterface* GetInterface(Interface_ID id) override { return id == kMixinId ? &ping : nullptr; }
  PingInterface ping;
};

class TestObjectDesc : public ClassDesc2 {
 public:
  int IsPublic() override { return 0; }
  void* Create(BOOL) override { return new TestObject; }
  const MCHAR* ClassName() override { return L"VtTestObject"; }
  SClass_ID SuperClassID() override { return REF_TARGET_CLASS_ID; }
  Class_ID ClassID() override { return kTestObjectClassId; }
  const MCHAR* Category() override { return L"Test"; }
};

// The lambda initializer registers the class description exactly once, on the first call, however
// often the function runs.
TestObjectDesc* GetTestObjectDesc() {
  static TestObjectDesc desc;
  static bool registered = [] {
    host::RegisterHostClass(&desc);
    return true;
  }();
  (void)registered;
  return &desc;
}

// clang-format off
FPInterfaceDesc* PingInterface::GetDesc() {
  // One static description shared by every PingInterface. It ties the mixin to TestObjectDesc and
  // gives Label getter id 1 and setter id 2.
  static FPInterfaceDesc desc(kMixinId, L"VtPing", 0, GetTestObjectDesc(), 0,
      0, L"Ping", 0, TYPE_INT, 0, 1,
        L"n", 0, TYPE_INT,
      properties,
        1, 2, L"Label", 0, TYPE_STRING,
      p_end);
  return &desc;
}
// clang-format on

TEST_F(FunctionPublishing, ObjectsAnswerTheirMixinFunctionsInScripts) {
  PingInterface{}.GetDesc();  // the class and its interface exist
  // The class description answers the same interface description that the mixin reports.
  EXPECT_EQ(GetTestObjectDesc()->GetInterface(kMixinId), PingInterface{}.GetDesc());

  auto* obj = new TestObject;
  host::SetScriptGlobal(L"vtObj", host::ScriptValue::HostObject(obj));
  // The mixin function can be called on the object directly, without naming VtPing.
  auto direct = Exec(L"vtObj.Ping 3");
  ASSERT_TRUE(direct.ok) << direct.error.ToUTF8();
  EXPECT_EQ(direct.result.i, 4);
  // Calling through the interface name reaches the same function.
  EXPECT_EQ(Exec(L"vtObj.VtPing.Ping 1").result.i, 2);
  ASSERT_TRUE(Exec(L"vtObj.Label = \"tag\"").ok);
  EXPECT_EQ(obj->ping.label, WStr(L"tag"));
  EXPECT_EQ(Exec(L"vtObj.label").result.GetText(), WStr(L"tag"));

  // Objects pass as reference targets and come back as the same object.
  auto same = Exec(L"(VtTest.Identity vtObj) == vtObj");
  ASSERT_TRUE(same.ok) << same.error.ToUTF8();
  EXPECT_EQ(same.result.i, TRUE);
  ASSERT_TRUE(Exec(L"VtTest.Opt 1 ref:vtObj").ok);
  EXPECT_EQ(core.last.params[2].r, obj);
  auto result = Exec(L"vtObj");
  // A plain object comes back typed as a reference target, unlike a node.
  EXPECT_EQ(result.result.type, TYPE_REFTARG);
  EXPECT_EQ(result.result.r, obj);

  // The global is dropped before the object is destroyed, so no script value outlives it.
  host::ResetScriptGlobals();
  obj->DeleteThis();
}

// Interface values and the functions bound from them follow their object:
// once it is deleted every use is the deleted object error (never a call
// into freed memory), and an undo that brings it back makes them work again.
TEST_F(FunctionPublishing, InterfaceValuesFollowTheLifeOfTheirObject) {
  PingInterface{}.GetDesc();  // the class and its interface exist
  auto* obj = new TestObject;
  host::SetScriptGlobal(L"vtObj", host::ScriptValue::HostObject(obj));
  // Binds an interface value and two function values that all depend on obj.
  ASSERT_TRUE(Exec(L"global vtPingIface = vtObj.VtPing").ok);
  ASSERT_TRUE(Exec(L"global vtPingFn = vtObj.Ping").ok);
  ASSERT_TRUE(Exec(L"global vtPingIfaceFn = vtPingIface.Ping").ok);
  EXPECT_EQ(Exec(L"vtPingFn 1").result.i, 2);

  const wchar_t* const uses[] = {
      L"vtPingIface.Label = \"late\"", L"vtPingIface.Label", L"vtPingIface.Ping 1", L"vtPingFn 1",
      L"vtPingIfaceFn 1",
  };
  // Deleting inside a hold leaves the deletion undoable, so the later Undo can restore the object.
  theHold.Begin();
  obj->DeleteMe();
  theHold.Accept(L"Delete");
  for (const wchar_t* use : uses) {
    auto o = Exec(use);
    EXPECT_FALSE(o.ok) << WStr(use).ToUTF8();
    EXPECT_NE(o.error.str().find(L"-- Runtime error: Attempt to access deleted scene object"), std::wstring::npos)
        << o.error.ToUTF8();
  }
  // Converting to a string still works on a deleted interface and names it as deleted.
  EXPECT_EQ(Exec(L"vtPingIface as string").result.GetText(), WStr(L"<Deleted interface:VtPing>"));

  // Undo restores the object, and the same bound values work again.
  ASSERT_TRUE(theHold.Undo());
  EXPECT_EQ(Exec(L"vtPingFn 5").result.i, 6);
  ASSERT_TRUE(Exec(L"vtPingIface.Label = \"back\"").ok);
  EXPECT_EQ(obj->ping.label, WStr(L"back"));

  // Freed for good: the values still answer the error.
  host::SetScriptGlobal(L"vtObj", host::ScriptValue());
  theHold.Begin();
  obj->DeleteMe();
  theHold.Accept(L"Delete");
  // Reset discards the undo record, so the deletion becomes final.
  theHold.Reset();
  for (const wchar_t* use : uses) EXPECT_FALSE(Exec(use).ok) << WStr(use).ToUTF8();
  host::ResetScriptGlobals();
}

// A core interface whose module took it away (its description destroyed)
// is gone for the values that named it.
TEST_F(FunctionPublishing, CoreInterfaceValuesEndWithTheirRegistration) {
  // Held by a unique_ptr so that reset() unregisters the interface partway through the test.
  auto appended = std::make_unique<AppendedCore>();
  ASSERT_TRUE(Exec(L"global vtCore = VtAppended").ok);
  ASSERT_TRUE(Exec(L"global vtTwice = VtAppended.Twice").ok);
  EXPECT_EQ(Exec(L"vtTwice 4").result.i, 8);
  // Destroying the interface ends its registration, and every value bound from it now answers the
  // deleted-object error.
  appended.reset();
  for (const wchar_t* use : {L"vtTwice 4", L"vtCore.Level = 2", L"vtCore.Level"}) {
    auto o = Exec(use);
    EXPECT_FALSE(o.ok) << WStr(use).ToUTF8();
    EXPECT_NE(o.error.str().find(L"Attempt to access deleted scene object"), std::wstring::npos) << o.error.ToUTF8();
  }
  host::ResetScriptGlobals();
}

}  // namespace
