// The plug-in's numbering of path children and the walk of a recorded
// path over fresh content: node children, modifier stacks counted from the
// bottom, parameter blocks with their table levels, the search by name when
// a number no longer fits, and the undo of path numbers.
#include "CaseNames.h"
#include "CustAttrib.h"
#include "DerivedObject.h"
#include "Hold.h"
#include "LinkControl.h"
#include "Modifier.h"
#include "ParamBlock2.h"
#include "PluginLoader.h"
#include "RefAnimTestSupport.h"
#include "core/SharedStrings.h"
#include "refanim/SubAnimPaths.h"

namespace {

using refanimtest::Numbers;
using refanimtest::RefAnimFixture;
using refanimtest::SetRecordPath;

// Parameter IDs shared by the three block descriptions. A parameter's path child number is its
// index in the block plus one, because child 0 of a block is not a parameter. So in FourParams,
// size is child 1, the unnamed count is child 2, weights is child 3 and target is child 4.
enum : ParamID { p_size = 1, p_count = 2, p_weights = 3, p_target = 4, p_extra = 5 };

// Four parameters: a float, an unnamed int, a table of three floats and a
// node.
ParamBlockDesc2& FourParams() {
  // clang-format off
  static ParamBlockDesc2 desc(0, L"FourParams", 0, nullptr, 0,
      p_size, L"size", TYPE_FLOAT, P_ANIMATABLE, 0, p_end,
      p_count, L"", TYPE_INT, 0, 0, p_end,
      p_weights, L"weights", TYPE_FLOAT_TAB, 3, P_ANIMATABLE, 0, p_end,
      p_target, L"target", TYPE_INODE, 0, 0, p_end,
      p_end);
  // clang-format on
  return desc;
}

// The same block in two versions of a file: the newer one has a parameter
// in front, so the table moved by one place.
ParamBlockDesc2& OldBlock() {
  // clang-format off
  static ParamBlockDesc2 desc(0, L"BlockParams", 0, nullptr, 0,
      p_size, L"size", TYPE_FLOAT, P_ANIMATABLE, 0, p_end,
      p_weights, L"weights", TYPE_FLOAT_TAB, 3, P_ANIMATABLE, 0, p_end,
      p_end);
  // clang-format on
  return desc;
}
// Because extra comes first, size moves to index 1 and weights to index 2. Path child 3 is now
// weights, while in OldBlock child 2 was weights. Both blocks share the name BlockParams, so a
// recorded path names the same block in either one.
ParamBlockDesc2& NewBlock() {
  // clang-format off
  static ParamBlockDesc2 desc(0, L"BlockParams", 0, nullptr, 0,
      p_extra, L"extra", TYPE_FLOAT, P_ANIMATABLE, 0, p_end,
      p_size, L"size", TYPE_FLOAT, P_ANIMATABLE, 0, p_end,
      p_weights, L"weights", TYPE_FLOAT_TAB, 3, P_ANIMATABLE, 0, p_end,
      p_end);
  // clang-format on
  return desc;
}

// Builds an owner class with one reference, declared as its parameter-block reference. The owner's
// path child 1 is then that block, and a recorded path starts with number 1. classB tells two
// owner classes apart in one test.
host::ConfigurableClassSpec BlockOwnerSpec(ULONG classB) {
  host::ConfigurableClassSpec spec;
  spec.superClassID = REF_TARGET_CLASS_ID;
  spec.classID = Class_ID(0x7e5ab001, classB);
  spec.className = L"BlockOwner";
  spec.numRefs = 1;
  spec.paramBlockRefs = {0};
  return spec;
}

// Exposes the two references as sub-anims under the given names. Sub-anim i becomes path child i +
// 1, so first is child 1 and second is child 2, which FindPathSub looks up by number or by name.
host::ConfigurableClassSpec TwoSubSpec(ULONG classB, const MCHAR* first, const MCHAR* second) {
  host::ConfigurableClassSpec spec;
  spec.superClassID = REF_TARGET_CLASS_ID;
  spec.classID = Class_ID(0x7e5ab002, classB);
  spec.className = L"TwoSubs";
  spec.numRefs = 2;
  spec.subAnims = {{first, 0}, {second, 1}};
  return spec;
}

class SubAnimPathsTest : public RefAnimFixture {
 protected:
  // The modifier's name is what GetPathSub reports for it, so the stack tests can read the
  // numbering as a sequence of names.
  static Modifier* NewBend(const MCHAR* name) {
    auto* bend = static_cast<Modifier*>(CreateInstance(OSM_CLASS_ID, BENDOSM_CLASS_ID));
    bend->SetName(name);
    return bend;
  }
  // A box node whose top derived object (T0, T1) sits on an inner one (I0,
  // I1, I2); modifier 0 is the top of each.
  INode* NewStackedNode(Object*& box, IDerivedObject*& top) {
    box = static_cast<Object*>(CreateInstance(GEOMOBJECT_CLASS_ID, BOXOBJ_CLASS_ID));
    IDerivedObject* inner = CreateDerivedObject(box);
    // AddModifier at index 0 puts each new modifier on top of the stack. Adding I2, I1, I0 in that
    // order leaves I0 on top and I2 at the bottom, which is the order the path numbering reads
    // from the bottom up.
    for (const MCHAR* name : {L"I2", L"I1", L"I0"}) inner->AddModifier(NewBend(name), nullptr, 0);
    top = CreateDerivedObject(inner);
    for (const MCHAR* name : {L"T1", L"T0"}) top->AddModifier(NewBend(name), nullptr, 0);
    INode* node = NewBoxNode(L"Stacked");
    // The node's object reference becomes the top derived object, so the node's Mods child is top,
    // and BO reaches the box through both derived objects.
    node->SetObjectRef(top);
    return node;
  }
  // For checks that only need the child's name: the child GetPathSub returns is dropped.
  static WStr NameOf(Animatable* anim, Animatable* parent, int c, int paramIndex = -1) {
    WStr name;
    GetPathSub(anim, parent, c, name, paramIndex);
    return name;
  }
  // A block owner of the given block description with controllers on the
  // table items.
  ReferenceTarget* NewBlockOwner(ParamBlockDesc2& desc, ULONG classB, Control* items[3]) {
    ReferenceTarget* owner = Keep(NewConfigurable(BlockOwnerSpec(classB)));
    IParamBlock2* pb = CreateParameterBlock2(&desc, owner);
    owner->ReplaceReference(0, pb);
    // Each table item gets its own controller, with values 0, 1 and 2, so a walk that reaches an
    // item can be checked by pointer against items[i].
    for (int i = 0; i < 3; ++i) {
      items[i] = NewFloat(static_cast<float>(i));
      pb->SetController(p_weights, i, items[i], FALSE);
    }
    return owner;
  }
};

TEST_F(SubAnimPathsTest, NodeChildrenHaveFixedNumbersAndTokens) {
  Object* box = nullptr;
  IDerivedObject* top = nullptr;
  INode* node = NewStackedNode(box, top);
  Control* vis = NewFloat(1.0f);
  Control* blur = NewFloat(1.0f);
  Control* blurOn = NewFloat(1.0f);
  node->SetVisController(vis);
  node->SetImageBlurMultController(blur);
  node->SetMotBlurOnOffController(blurOn);
  node->AllocCustAttribContainer();

  struct Child {
    int number;
    const MCHAR* name;
    Animatable* anim;
  } children[] = {
      {0, L"CAC", node->GetCustAttribContainer()},
      {1, L"Vis", vis},
      {2, L"Mods", top},
      {3, L"TM", node->GetTMController()},
      {4, L"BO", box},
      {5, L"", nullptr},
      {6, L"IMBM", blur},
      {7, L"MBO", blurOn},
      {8, L"", nullptr},
      {-1, L"", nullptr},
  };
  // Numbers 5 and 8 and -1 all give no child and an empty name. Number 5 is a gap inside the
  // range, while 8 and -1 lie outside it.
  for (const Child& c : children) {
    WStr name;
    EXPECT_EQ(GetPathSub(node, nullptr, c.number, name, -1), c.anim) << c.number;
    EXPECT_EQ(name, WStr(c.name)) << c.number;
    // The item compares the same as a record's shared copy and as a text of
    // its own, and differs from another child's.
    EXPECT_TRUE(IsPathSubName(node, nullptr, c.number, -1, *SharedString(WStr(c.name)))) << c.number;
    EXPECT_TRUE(IsPathSubName(node, nullptr, c.number, -1, WStr(c.name))) << c.number;
    // other always differs from c.name. TM gets BO and every other name gets TM; an empty name has
    // L'\0' as its first character, so it also gets TM.
    const WStr other(c.name[0] == L'T' ? L"BO" : L"TM");
    EXPECT_FALSE(IsPathSubName(node, nullptr, c.number, -1, other)) << c.number;
    EXPECT_FALSE(IsPathSubName(node, nullptr, c.number, -1, *SharedString(other))) << c.number;
  }
  // With no parent the node counts children 0 to 7, gap included. When top is given as the parent,
  // the node counts none.
  EXPECT_EQ(GetNumPathSubs(node, nullptr, -1), 8);
  EXPECT_EQ(GetNumPathSubs(node, top, -1), 0);
}

// Without a derived object there is no Mods child. Number 4 still answers with the object
// reference, which here is the plain object itself.
TEST_F(SubAnimPathsTest, NodeWithoutModifiersHasNoModsChild) {
  INode* node = NewBoxNode(L"Plain");
  WStr name;
  EXPECT_EQ(GetPathSub(node, nullptr, 2, name, -1), nullptr);
  EXPECT_EQ(GetPathSub(node, nullptr, 4, name, -1), node->GetObjectRef());
}

TEST_F(SubAnimPathsTest, ModifiersAreNumberedFromTheBottomOfTheWholeStack) {
  Object* box = nullptr;
  IDerivedObject* top = nullptr;
  INode* node = NewStackedNode(box, top);
  // Under the node, child 0 is the container and the five modifiers of both derived objects follow
  // bottom first at 1 to 5. That covers inner and top, though only top is asked.
  EXPECT_EQ(GetNumPathSubs(top, node, -1), 6);
  const MCHAR* belowNode[] = {L"CAC", L"I2", L"I1", L"I0", L"T1", L"T0"};
  for (int c = 0; c < 6; ++c) EXPECT_EQ(NameOf(top, node, c), WStr(belowNode[c])) << c;
  EXPECT_EQ(NameOf(top, node, 6), L"");

  // Reached other than from a node: child 1 is the base object and the
  // modifiers start at 2.
  EXPECT_EQ(GetNumPathSubs(top, nullptr, -1), 7);
  // A count of 7 covers children 0 to 6, so from here T0 sits at 6, one place later than under the
  // node.
  WStr name;
  EXPECT_EQ(GetPathSub(top, nullptr, 1, name, -1), box);
  EXPECT_EQ(name, L"BO");
  const MCHAR* elsewhere[] = {L"I2", L"I1", L"I0", L"T1", L"T0"};
  for (int c = 2; c < 7; ++c) EXPECT_EQ(NameOf(top, nullptr, c), WStr(elsewhere[c - 2])) << c;
}

TEST_F(SubAnimPathsTest, ParameterBlockParametersAndTableItems) {
  IParamBlock2* pb = Keep(CreateParameterBlock2(&FourParams(), nullptr));
  Control* size = NewFloat();
  pb->SetController(p_size, 0, size, FALSE);
  Control* item = NewFloat();
  pb->SetController(p_weights, 2, item, FALSE);

  // One container slot plus four parameters gives 5.
  EXPECT_EQ(GetNumPathSubs(pb, nullptr, -1), 5);
  WStr name;
  EXPECT_EQ(GetPathSub(pb, nullptr, 1, name, -1), size);
  EXPECT_EQ(name, L"size");
  // The int parameter has no controller and an empty name, so the child is null and its name is
  // reported as unnamed.
  EXPECT_EQ(GetPathSub(pb, nullptr, 2, name, -1), nullptr);
  EXPECT_EQ(name, L"unnamed");
  EXPECT_EQ(GetPathSub(pb, nullptr, 3, name, -1), pb);  // the table: its items are the next level
  EXPECT_EQ(name, L"weights");
  // Number 5 would be a fifth parameter, which the block does not have.
  EXPECT_EQ(GetPathSub(pb, nullptr, 5, name, -1), nullptr);

  // Passing the table's parameter index as the level makes the items the children. They are
  // numbered 0 to 2 with no slot in front, so the count is the table length, 3.
  int table = pb->IDtoIndex(p_weights);
  EXPECT_EQ(GetNumPathSubs(pb, nullptr, table), 3);
  EXPECT_EQ(GetPathSub(pb, nullptr, 2, name, table), item);
  EXPECT_EQ(name, L"TabItem");
  EXPECT_EQ(GetPathSub(pb, nullptr, 0, name, table), nullptr);  // no container child at a table level
  EXPECT_EQ(name, L"TabItem");
}

TEST_F(SubAnimPathsTest, FindPathSubTakesTheNumberAndElseSearchesByName) {
  ReferenceTarget* obj = Keep(NewConfigurable(TwoSubSpec(1, L"Beta", L"Alpha")));
  Animatable* child = nullptr;
  // Number 1 is Beta and the name matches, so the number is taken as it stands.
  EXPECT_EQ(FindPathSub(&child, obj, nullptr, 1, L"Beta", -1), 1);
  // Number 1 names Beta, not Alpha, so the children are searched by name and Alpha is found at 2.
  EXPECT_EQ(FindPathSub(&child, obj, nullptr, 1, L"Alpha", -1), 2);
  // Number 9 is out of range, so the name decides.
  EXPECT_EQ(FindPathSub(&child, obj, nullptr, 9, L"Alpha", -1), 2);
  // No child has the name. The answer is -1 and the child output is null.
  EXPECT_EQ(FindPathSub(&child, obj, nullptr, 1, L"Gamma", -1), -1);
  EXPECT_EQ(child, nullptr);

  // A table level is never searched by name.
  IParamBlock2* pb = Keep(CreateParameterBlock2(&FourParams(), nullptr));
  int table = pb->IDtoIndex(p_weights);
  // Number 7 is beyond the three items. The name TabItem matches every item, but there is no
  // search, so the answer is -1.
  EXPECT_EQ(FindPathSub(&child, pb, nullptr, 7, L"TabItem", table), -1);
  EXPECT_EQ(FindPathSub(&child, pb, nullptr, 1, L"TabItem", table), 1);
}

TEST_F(SubAnimPathsTest, TransformControllerOfAMergedNodeIsFoundByItsNumber) {
  INode* node = NewBoxNode(L"Merged");
  RefAnim* record = NewRecord();
  SetRecordPath(record, {L"TM"}, {3});
  Animatable* anim = nullptr;
  Animatable* owner = nullptr;
  int subNum = -1;
  int paramIndex = 0;
  Tab<int> numbers;
  // A walk starting at the node resolves the one recorded level TM/3 to the node's own transform
  // controller.
  EXPECT_TRUE(record->GetAnimByPath(node, &anim, &owner, &subNum, &paramIndex, &numbers));
  EXPECT_EQ(anim, node->GetTMController());
  EXPECT_EQ(owner, node);
  EXPECT_EQ(subNum, 3);
  // The last level was not a table, so the table level comes back as -1.
  EXPECT_EQ(paramIndex, -1);
  EXPECT_EQ(Numbers(numbers), std::vector<int>{3});
  EXPECT_EQ(record->GetLastOperation(), REFANIM_OP_GET_ANIM_BY_PATH);
}

TEST_F(SubAnimPathsTest, PathsThatCannotBeWalkedAnswerFalseWithEmptyResults) {
  ReferenceTarget* obj = Keep(NewConfigurable(TwoSubSpec(2, L"Beta", L"Alpha")));
  RefAnim* record = NewRecord();
  struct Case {
    std::initializer_list<const MCHAR*> items;
    std::initializer_list<int> numbers;
    bool ownerKept;
  } cases[] = {
      {{}, {}, false},                   // no level
      {{L"Alpha"}, {2, 1}, false},       // tables of different lengths
      {{L"Gamma"}, {1}, true},           // renamed: nothing of that name any more
      {{L"Alpha", L"X"}, {2, 1}, false}  // the path goes on below an empty slot
  };
  // Each output is seeded with a non-empty value so the test sees whether the failed walk resets
  // it. The anim must end null and subNum -1. The owner stays obj only in the renamed case and
  // must be null in the others.
  for (const Case& c : cases) {
    SetRecordPath(record, c.items, c.numbers);
    Animatable* anim = obj;
    Animatable* owner = obj;
    int subNum = 5;
    Tab<int> numbers;
    // A null pointer for the table level is accepted, so callers can leave out outputs they do not
    // need.
    EXPECT_FALSE(record->GetAnimByPath(obj, &anim, &owner, &subNum, nullptr, &numbers));
    EXPECT_EQ(anim, nullptr);
    EXPECT_EQ(owner, c.ownerKept ? obj : nullptr);
    EXPECT_EQ(subNum, -1);
    EXPECT_EQ(record->GetLastOperation(), REFANIM_OP_GET_ANIM_BY_PATH);
  }
}

TEST_F(SubAnimPathsTest, EmptyPlaceAtTheEndOfThePathResolves) {
  INode* node = NewBoxNode(L"NoVis");
  RefAnim* record = NewRecord();
  SetRecordPath(record, {L"Vis"}, {1});
  Animatable* anim = node;
  Animatable* owner = nullptr;
  // A null visibility slot at the end of the path still counts as walked: the result is true with
  // a null anim and the node as owner.
  EXPECT_TRUE(record->GetAnimByPath(node, &anim, &owner, nullptr, nullptr, nullptr));
  EXPECT_EQ(anim, nullptr);
  EXPECT_EQ(owner, node);
}

// Number 2 now names size, not weights, so the second level falls back to a search by name and
// finds weights at 3. The returned numbers show the new place, {1, 3, 1}.
TEST_F(SubAnimPathsTest, TableParameterThatMovedIsFollowedToItsNewPlace) {
  Control* oldItems[3];
  Control* newItems[3];
  NewBlockOwner(OldBlock(), 1, oldItems);
  // The old owner only sets up the old layout. The walk starts at fresh, so it must end in
  // newItems, not oldItems.
  ReferenceTarget* fresh = NewBlockOwner(NewBlock(), 2, newItems);
  RefAnim* record = NewRecord();
  // Recorded in the old file: block, parameter 2 ("weights"), item 1.
  SetRecordPath(record, {L"BlockParams", L"weights", L"TabItem"}, {1, 2, 1});

  Animatable* anim = nullptr;
  Animatable* owner = nullptr;
  int subNum = -1;
  int paramIndex = -1;
  Tab<int> numbers;
  ASSERT_TRUE(record->GetAnimByPath(fresh, &anim, &owner, &subNum, &paramIndex, &numbers));
  auto* pb = static_cast<ReferenceTarget*>(fresh)->GetParamBlock(0);
  EXPECT_EQ(anim, newItems[1]);
  EXPECT_EQ(owner, pb);
  // subNum is the item's number inside the table, and the table level names the table parameter in
  // the fresh block.
  EXPECT_EQ(subNum, 1);
  EXPECT_EQ(paramIndex, pb->IDtoIndex(p_weights));
  EXPECT_EQ(Numbers(numbers), (std::vector<int>{1, 3, 1}));
}

TEST_F(SubAnimPathsTest, SecondRecordOfTheSameOwnerAndNumbersFindsNothing) {
  INode* node = NewBoxNode(L"Twice");
  Control* tm = node->GetTMController();
  RefAnim* first = NewRecord();
  RefAnim* second = NewRecord();
  SetRecordPath(first, {L"TM"}, {3});
  SetRecordPath(second, {L"TM"}, {3});
  // Only first claims the transform controller.
  first->SetAnim(tm);
  Animatable* anim = nullptr;
  // second has the same start and numbers, but tm is already claimed by first, so second's walk
  // finds nothing, while first's walk still resolves.
  EXPECT_FALSE(second->GetAnimByPath(node, &anim, nullptr, nullptr, nullptr, nullptr));
  EXPECT_TRUE(first->GetAnimByPath(node, &anim, nullptr, nullptr, nullptr, nullptr));
  EXPECT_EQ(anim, tm);

  // Only the record that claimed tm is listed; the node itself has no records.
  Tab<RefAnim*> records;
  GetRefAnimsOfAnim(tm, records);
  ASSERT_EQ(records.Count(), 1);
  EXPECT_EQ(records[0], first);
  EXPECT_TRUE(HasRefAnims(tm));
  EXPECT_FALSE(HasRefAnims(node));
}

TEST_F(SubAnimPathsTest, UndoBringsBackThePathNumbersAndRedoTheNewOnes) {
  RefAnim* record = NewRecord();
  SetRecordPath(record, {L"TM", L"Position"}, {3, 1});
  Tab<int> renumbered;
  renumbered.Append(4);
  renumbered.Append(2);
  theHold.Begin();
  // The change of numbers is made inside a hold, with TRUE as the second argument, so the hold can
  // restore {3, 1} and then {4, 2}.
  record->SetPathByNumber(renumbered, TRUE);
  theHold.Accept(L"Renumber");
  EXPECT_EQ(Numbers(record->GetPathByNumber()), (std::vector<int>{4, 2}));
  ASSERT_TRUE(theHold.Undo());
  EXPECT_EQ(Numbers(record->GetPathByNumber()), (std::vector<int>{3, 1}));
  ASSERT_TRUE(theHold.Redo());
  EXPECT_EQ(Numbers(record->GetPathByNumber()), (std::vector<int>{4, 2}));
}

TEST_F(SubAnimPathsTest, UndoOfNumbersOfAFreedRecordDoesNothing) {
  auto* record = new RefAnim;
  record->HoldInScene();
  SetRecordPath(record, {L"TM"}, {3});
  Tab<int> renumbered;
  renumbered.Append(4);
  theHold.Begin();
  record->SetPathByNumber(renumbered, TRUE);
  theHold.Accept(L"Renumber");
  // The record leaves the scene and is deleted before the undo. Undo is still expected to succeed.
  record->ReleaseFromScene();
  record->DeleteThis();
  EXPECT_TRUE(theHold.Undo());
}

// The child number to ask for, the name expected for it, and the expected child count, where -1
// means the count is not checked.
struct SpecialCase {
  const char* label;
  SClass_ID sc;
  Class_ID cid;
  int number;
  const MCHAR* name;
  int count;
};

class PathSpecialChildTest : public SubAnimPathsTest, public ::testing::WithParamInterface<SpecialCase> {};

TEST_P(PathSpecialChildTest, ClassesWithTheirOwnNumbering) {
  const SpecialCase& c = GetParam();
  host::ConfigurableClassSpec spec;
  spec.superClassID = c.sc;
  spec.classID = c.cid;
  spec.className = WStr::FromUTF8(c.label);
  // With First and Second as sub-anims 0 and 1, a class with no numbering of its own shows Second
  // at child 2 out of 3, as the Other case expects.
  spec.numRefs = 2;
  spec.subAnims = {{L"First", 0}, {L"Second", 1}};
  // A class the host has of its own is made as the host makes it.
  ReferenceTarget* obj =
      !host::FindConfigurableClass(c.sc, c.cid) && host::FindClass(c.sc, c.cid)
          ? Keep(static_cast<ReferenceTarget*>(static_cast<Animatable*>(CreateInstance(c.sc, c.cid))))
          : Keep(NewConfigurable(spec));
  EXPECT_EQ(NameOf(obj, nullptr, c.number), WStr(c.name));
  // A negative count marks a case whose count is not checked.
  if (c.count >= 0) {
    EXPECT_EQ(GetNumPathSubs(obj, nullptr, -1), c.count);
  }
}

// Each case names a class and the path child it is asked for. The expected names and counts are
// the ones the cases list, and the labels serve as test names.
INSTANTIATE_TEST_SUITE_P(
    Classes, PathSpecialChildTest,
    ::testing::Values(SpecialCase{"ListLikeFloat", CTRL_FLOAT_CLASS_ID, Class_ID(0x72ED43DC, 0x3EC96A0A), 1, L"L", 3},
                      // The host's CAT layered transform, made afresh, holds only its weights.
                      SpecialCase{"ListLikeMatrix", CTRL_MATRIX3_CLASS_ID, Class_ID(0x18D026A1, 0x347D1CF3), 2, L"L",
                                  2},
                      // Path child 2 of the host's Morpher is its reference 1: channel 2's
                      // block, by the Morpher's own sub-anim name.
                      SpecialCase{"Morpher", OSM_CLASS_ID, Class_ID(0x17BB6854, 0xA5CBA2A3), 2, L"Channel 2", 101},
                      // The host's Cloth has no sub-anims: number 3 leads nowhere, one path
                      // child (the object's own sub-anims plus one).
                      SpecialCase{"Cloth", OSM_CLASS_ID, Class_ID(0x67C1CD47, 0x7782F878), 3, L"", 1},
                      SpecialCase{"SkippedTexmap", TEXMAP_CLASS_ID, Class_ID(0x6EC3730C, 0), 7, L"", -1},
                      SpecialCase{"Other", REF_TARGET_CLASS_ID, Class_ID(0x7e5ab0ff, 0), 2, L"Second", 3}),
    testsupport::CaseNamesBy([](const SpecialCase& c) { return testsupport::CaseName(c.label); }));

TEST_F(SubAnimPathsTest, LinkConstraintShowsItsTransformAsItsOnlyChild) {
  auto* link = Keep(static_cast<ReferenceTarget*>(CreateInstance(CTRL_MATRIX3_CLASS_ID, LINK_CONTROL_CLASS_ID)));
  // Child 1 is Transform and the count is 2, so child 1 is the only child after slot 0.
  EXPECT_EQ(NameOf(link, nullptr, 1), WStr(L"Transform"));
  EXPECT_EQ(GetNumPathSubs(link, nullptr, -1), 2);
}

TEST_F(SubAnimPathsTest, CustomAttributesAreChildrenOfTheirContainer) {
  INode* node = NewBoxNode(L"WithAttributes");
  Control* tm = node->GetTMController();
  tm->AllocCustAttribContainer();
  ICustAttribContainer* container = tm->GetCustAttribContainer();
  host::ConfigurableClassSpec spec;
  spec.superClassID = CUST_ATTRIB_CLASS_ID;
  spec.classID = Class_ID(0x7e5ab003, 1);
  spec.className = L"Rig Data";
  auto* attribute = static_cast<CustAttrib*>(NewConfigurable(spec));
  container->AppendCustAttrib(attribute);
  // The container counts slot 0 plus its one attribute.
  EXPECT_EQ(GetNumPathSubs(container, tm, -1), 2);
  WStr name;
  // A controller's child 0 is its own container, named CAC as a node's is.
  EXPECT_EQ(GetPathSub(tm, node, 0, name, -1), container);
  EXPECT_EQ(name, L"CAC");
  EXPECT_EQ(GetPathSub(container, tm, 1, name, -1), attribute);
  // An attribute is listed under the name its own GetName(true) gives.
  EXPECT_EQ(name, WStr(attribute->GetName(true)));
  // Number 2 lies past the only attribute.
  EXPECT_EQ(GetPathSub(container, tm, 2, name, -1), nullptr);
}

}  // namespace
