// The life of a record over a reload: what collect finds out about outside
// users, how an override puts the user's animatable back (or follows the
// file) below nodes, parameter blocks and other owners, and how the record
// describes itself.
#include "DerivedObject.h"
#include "Hold.h"
#include "MaxScript.h"
#include "Modifier.h"
#include "ParamBlock.h"
#include "ParamBlock2.h"
#include "RefAnimTestSupport.h"
#include "engine/VantorelHelper.h"
#include "model/RefBase.h"
#include "refanim/LocDepFlag.h"
#include "refanim/LocDepPass.h"

namespace {

using refanimtest::Numbers;
using refanimtest::RefAnimFixture;
using refanimtest::SetRecordPath;

// IDs for SizeBlock's two animatable parameters: p_size is a float and p_color an RGBA.
enum : ParamID { p_size = 1, p_color = 2 };

// The descriptor is a function-local static, so it is built once and shared by every block made
// from it in the process.
ParamBlockDesc2& SizeBlock() {
  // clang-format off
  static ParamBlockDesc2 desc(0, L"SizeParams", 0, nullptr, 0,
      p_size, L"size", TYPE_FLOAT, P_ANIMATABLE, 0, p_end,
      p_color, L"color", TYPE_RGBA, P_ANIMATABLE, 0, p_end,
      p_end);
  // clang-format on
  return desc;
}

// Fills in only superclass, class ID and name. Callers then add refs, sub-anims or block refs as
// each owner needs.
host::ConfigurableClassSpec Spec(SClass_ID sc, Class_ID cid, const MCHAR* name) {
  host::ConfigurableClassSpec spec;
  spec.superClassID = sc;
  spec.classID = cid;
  spec.className = name;
  return spec;
}

// Builders for owners of known layouts, against which Override resolves record paths by name and
// number. Each builder uses a class ID of its own.
class OverrideTest : public RefAnimFixture {
 protected:
  // A record owned by a RefBase of a helper, so it has a collect
  // generation.
  RefAnim* NewOwnedRecord(ReferenceTarget* anim, VantorelHelper*& helper, RefBase*& owner) {
    // The helper gets a scene node, and the kept RefBase names it as owner. Appending the record
    // to that RefBase is what later gives the record a helper and a collect generation.
    helper = new VantorelHelper(FALSE);
    GetCOREInterface()->CreateObjectNode(helper, L"Reference");
    owner = Keep(new RefBase(FALSE));
    owner->SetOwner(helper);
    auto* record = new RefAnim;
    SetRecordPath(record, {L"Item"}, {1});
    record->ReplaceReference(0, anim);
    owner->AppendRefAnim(record);
    return record;
  }
  // An object whose one sub-anim "Params" is an older parameter block with
  // one float parameter "Amount" and one point parameter "Offset".
  ReferenceTarget* NewPblock1Owner(Control*& amount) {
    host::ConfigurableClassSpec spec = Spec(REF_TARGET_CLASS_ID, Class_ID(0x7e5ae001, 1), L"OldBlockOwner");
    spec.numRefs = 1;
    spec.subAnims = {{L"Params", 0}};
    ReferenceTarget* owner = Keep(NewConfigurable(spec));
    // Two animatable parameters: index 0 is a float and index 1 a Point3. Tests compare against
    // the float one, at slot 0.
    ParamBlockDescID params[] = {{TYPE_FLOAT, nullptr, TRUE, 0}, {TYPE_POINT3, nullptr, TRUE, 1}};
    IParamBlock* pb = CreateParameterBlock(params, 2);
    pb->SetParamName(0, L"Amount");
    pb->SetParamName(1, L"Offset");
    owner->ReplaceReference(0, pb);
    amount = NewFloat(1.0f);
    // The float controller installed here plays the merged controller that a REPLACED record may
    // or may not displace.
    pb->SetController(0, amount, FALSE);
    return owner;
  }
  ReferenceTarget* NewPblock2Owner(ULONG classB, Control*& size) {
    // classB varies the class ID per test. paramBlockRefs lists ref 0 as a block, so
    // GetParamBlock(0) finds it.
    host::ConfigurableClassSpec spec = Spec(REF_TARGET_CLASS_ID, Class_ID(0x7e5ae002, classB), L"BlockOwner");
    spec.numRefs = 1;
    spec.paramBlockRefs = {0};
    ReferenceTarget* owner = Keep(NewConfigurable(spec));
    IParamBlock2* pb = CreateParameterBlock2(&SizeBlock(), owner);
    owner->ReplaceReference(0, pb);
    // The size controller at 3.0 is the merged one that Override keeps, clears or swaps.
    size = NewFloat(3.0f);
    pb->SetController(p_size, 0, size, FALSE);
    return owner;
  }
  // An object with one sub-anim "Amount" showing slot 0.
  ReferenceTarget* NewAmountOwner(Control* amount) {
    // The given controller sits directly in ref 0 under sub-anim "Amount". A path "Amount"/1
    // therefore resolves to it with no node and no block in between.
    host::ConfigurableClassSpec spec = Spec(REF_TARGET_CLASS_ID, Class_ID(0x7e5ae003, 1), L"AmountOwner");
    spec.numRefs = 1;
    spec.subAnims = {{L"Amount", 0}};
    ReferenceTarget* owner = Keep(NewConfigurable(spec));
    owner->ReplaceReference(0, amount);
    return owner;
  }
};

// ---- location dependence ----

TEST_F(OverrideTest, ControllerUsedByANodeOutsideTheReferenceIsLocationDependent) {
  // The first Collect finds no outside user and leaves a mark on ctrl. The mark's generation is
  // then set to -1, so the next Collect cannot reuse that answer and must scan again. That scan
  // finds the node no reference owns.
  Control* ctrl = Keep(NewFloat());
  RefAnim* record = NewRecordOf(ctrl);
  record->Collect(nullptr);
  EXPECT_FALSE(record->TestFlag(REFANIM_LOCDEP));

  // The controller drives an object of a scene node that no reference owns.
  host::ConfigurableClassSpec spec = Spec(GEOMOBJECT_CLASS_ID, Class_ID(0x7e5ae004, 1), L"Driven");
  spec.numRefs = 1;
  auto* driven = static_cast<Object*>(NewConfigurable(spec));
  driven->ReplaceReference(0, ctrl);
  GetCOREInterface()->CreateObjectNode(driven, L"Outside");
  RefAnim* fresh = NewRecordOf(ctrl);  // a fresh animatable mark was made by the first query
  LocDepFlag* mark = record->GetLocDepFlag(ctrl);
  ASSERT_NE(mark, nullptr);
  mark->generation = -1;  // as if the helper had moved on
  fresh->Collect(nullptr);
  EXPECT_TRUE(fresh->TestFlag(REFANIM_LOCDEP));
  // The same scan also makes ctrl count as a real dependency of the fresh record.
  EXPECT_TRUE(fresh->IsRealDependency(ctrl));
}

TEST_F(OverrideTest, RecordsWithoutOverrideAndSkippedMakersDoNotCount) {
  // Two records with no override flags, and a maker of the skipped class between ctrl and a node.
  // None of these counts as an outside user, so ctrl stays location independent.
  Control* ctrl = Keep(NewFloat());
  NewRecordOf(ctrl);
  NewRecordOf(ctrl);
  // A maker of the skipped class between the controller and a scene node.
  host::ConfigurableClassSpec skipped = Spec(REF_MAKER_CLASS_ID, Class_ID(0x55293BB4, 0x4AD13DAD), L"Skipped");
  skipped.numRefs = 1;
  ReferenceTarget* skip = Keep(NewConfigurable(skipped));
  skip->ReplaceReference(0, ctrl);
  host::ConfigurableClassSpec objSpec = Spec(GEOMOBJECT_CLASS_ID, Class_ID(0x7e5ae005, 1), L"Holder");
  objSpec.numRefs = 1;
  auto* obj = static_cast<Object*>(NewConfigurable(objSpec));
  obj->ReplaceReference(0, skip);
  GetCOREInterface()->CreateObjectNode(obj, L"BehindSkipped");
  RefAnim* record = NewRecordOf(ctrl);
  EXPECT_FALSE(record->IsLocationDependent(ctrl));
}

TEST_F(OverrideTest, ListedDependentDecidesForListedTargetClasses) {
  // One dependent of its own class refers to both targets. Only the target of the listed class
  // comes out location dependent, so the dependent's class and the target's class decide together.
  host::ConfigurableClassSpec targetSpec = Spec(REF_TARGET_CLASS_ID, Class_ID(0xC80, 0), L"ListedTarget");
  ReferenceTarget* listed = Keep(NewConfigurable(targetSpec));
  ReferenceTarget* unlisted = Keep(NewConfigurable(Spec(REF_TARGET_CLASS_ID, Class_ID(0x7e5ae006, 1), L"Other")));
  host::ConfigurableClassSpec depSpec = Spec(REF_MAKER_CLASS_ID, Class_ID(0x2222, 0), L"Listing");
  depSpec.numRefs = 2;
  ReferenceTarget* dependent = Keep(NewConfigurable(depSpec));
  dependent->ReplaceReference(0, listed);
  dependent->ReplaceReference(1, unlisted);
  // The record holds no animatable; the question takes the target directly.
  RefAnim* record = NewRecord();
  EXPECT_TRUE(record->IsLocationDependent(listed));
  EXPECT_FALSE(record->IsLocationDependent(unlisted));
}

// Another record of the same animatable, with these flags, is asked for
// its hold while the animatable's location dependence is decided.
struct SharedRecordCase {
  const char* name;
  BYTE otherFlags;
  bool dependent;  // the answer: the other record holds for a reason of its own
};
// GoogleTest prints a parameter through PrintTo, so failure messages show the case's name.
void PrintTo(const SharedRecordCase& c, std::ostream* os) { *os << c.name; }

class SharedRecordFlagsTest : public OverrideTest, public ::testing::WithParamInterface<SharedRecordCase> {};

TEST_P(SharedRecordFlagsTest, AskingLeavesTheFlagsOfTheOtherRecordAsTheyWere) {
  // The question is asked inside a hold while the asking record carries REFANIM_TOGGLED.
  // Afterwards neither record's flags have changed, and the hold holds no entry.
  const SharedRecordCase& c = GetParam();
  Control* ctrl = Keep(NewFloat());
  RefAnim* asking = NewRecordOf(ctrl, L"Asking", 1);
  asking->SetFlags(REFANIM_TOGGLED);
  RefAnim* other = NewRecordOf(ctrl, L"Other", 2);
  other->SetFlags(c.otherFlags);

  theHold.Begin();
  BOOL answer = asking->IsLocationDependent(ctrl);
  theHold.Accept(L"Ask");

  EXPECT_EQ(answer != FALSE, c.dependent);
  EXPECT_EQ(other->GetFlags(), c.otherFlags);
  EXPECT_EQ(asking->GetFlags(), REFANIM_TOGGLED);
  EXPECT_EQ(theHold.NumUndoEntries(), 0);  // nothing to take back
}

// Only rows with REFANIM_REPLACED make the other record hold for its own reason. REFANIM_LOCDEP
// alone, or with REFANIM_RENAMED, does not.
INSTANTIATE_TEST_SUITE_P(
    Flags, SharedRecordFlagsTest,
    ::testing::Values(SharedRecordCase{"LocationDependentOnly", REFANIM_LOCDEP, false},
                      SharedRecordCase{"LocationDependentAndRenamed", REFANIM_LOCDEP | REFANIM_RENAMED, false},
                      SharedRecordCase{"ReplacedAndLocationDependent", REFANIM_REPLACED | REFANIM_LOCDEP, true},
                      SharedRecordCase{"ReplacedOnly", REFANIM_REPLACED, true},
                      SharedRecordCase{"NoFlags", 0, false}),
    [](const ::testing::TestParamInfo<SharedRecordCase>& info) { return std::string(info.param.name); });

TEST_F(OverrideTest, AnswerIsKeptForOneCollectGenerationAndThenScannedAgain) {
  // The owned record has a collect generation, so the first Collect's "no" is stored under that
  // generation.
  Control* ctrl = Keep(NewFloat());
  VantorelHelper* helper = nullptr;
  RefBase* owner = nullptr;
  RefAnim* record = NewOwnedRecord(ctrl, helper, owner);
  record->Collect(nullptr);
  EXPECT_FALSE(record->TestFlag(REFANIM_LOCDEP));

  // The outside user appears after the answer is stored. The second Collect in the same generation
  // still reads that stored "no".
  INode* outside = NewBoxNode(L"Outside");
  outside->SetVisController(ctrl);
  record->Collect(nullptr);
  EXPECT_FALSE(record->TestFlag(REFANIM_LOCDEP));  // same generation: the stored answer

  // Advancing the generation makes the stored answer stale. The next Collect scans, finds the
  // node, and stamps the mark with the helper's new generation.
  helper->AdvanceCollectGeneration();
  record->Collect(nullptr);
  EXPECT_TRUE(record->TestFlag(REFANIM_LOCDEP));
  EXPECT_EQ(record->GetLocDepFlag(ctrl)->generation, helper->GetCollectGeneration());
}

// A collect pass keeps its answers beside the animatables: the pass's end
// drops them, so the next pass scans again in the same generation.
TEST_F(OverrideTest, AnswersOfACollectPassEndWithThePass) {
  Control* ctrl = Keep(NewFloat());
  VantorelHelper* helper = nullptr;
  RefBase* owner = nullptr;
  RefAnim* record = NewOwnedRecord(ctrl, helper, owner);
  {
    // The pass lives until the closing brace. Answers made while it is alive belong to it, not to
    // the generation.
    const LocDepPass pass;
    record->Collect(nullptr);
    EXPECT_FALSE(record->TestFlag(REFANIM_LOCDEP));
    // Added after the pass has answered, so the second Collect inside the pass still reads "no".
    NewBoxNode(L"Outside")->SetVisController(ctrl);
    record->Collect(nullptr);
    EXPECT_FALSE(record->TestFlag(REFANIM_LOCDEP));  // the pass's answer
  }
  // The same generation as before, but a new pass has no stored answer and scans again.
  const LocDepPass next;
  record->Collect(nullptr);
  EXPECT_TRUE(record->TestFlag(REFANIM_LOCDEP));
}

TEST_F(OverrideTest, LocationDependenceEndsWhenTheOutsideUserIsGone) {
  Control* ctrl = Keep(NewFloat());
  VantorelHelper* helper = nullptr;
  RefBase* owner = nullptr;
  RefAnim* record = NewOwnedRecord(ctrl, helper, owner);
  INode* outside = NewBoxNode(L"Outside");
  outside->SetVisController(ctrl);
  record->Collect(nullptr);
  ASSERT_TRUE(record->TestFlag(REFANIM_LOCDEP));

  outside->SetVisController(nullptr);
  // The generation is advanced so Collect scans again rather than reusing the stored "yes".
  helper->AdvanceCollectGeneration();
  record->Collect(nullptr);
  // The record's own hold on the animatable, which exists only because of
  // the flag, is no outside user.
  EXPECT_FALSE(record->TestFlag(REFANIM_LOCDEP));
}

TEST_F(OverrideTest, CollectLeavesModifiedAndReplacedRecordsAlone) {
  // Even with an outside node using ctrl, Collect adds no REFANIM_LOCDEP to a MODIFIED or a
  // REPLACED record. Its flags stay exactly as set.
  Control* ctrl = Keep(NewFloat());
  INode* outside = NewBoxNode(L"Outside");
  outside->SetVisController(ctrl);
  for (BYTE flags : {REFANIM_MODIFIED, REFANIM_REPLACED}) {
    RefAnim* record = NewRecordOf(ctrl);
    record->SetFlags(flags);
    record->Collect(nullptr);
    EXPECT_EQ(record->GetFlags(), flags);
  }
}

// ---- override below a node ----

TEST_F(OverrideTest, RecordWithoutFlagsFollowsTheMergedController) {
  // A record with no flags follows the file. Override resolves "TM" under the merged node, takes
  // that node's controller, and replaces the recorded number 7 with the 3 found there.
  INode* oldNode = NewBoxNode(L"Old");
  INode* merged = NewBoxNode(L"Merged");
  RefAnim* record = NewRecordOf(oldNode->GetTMController(), L"TM", 7);
  record->Override(merged);
  EXPECT_EQ(record->GetAnim(), merged->GetTMController());
  EXPECT_EQ(Numbers(record->GetPathByNumber()), std::vector<int>{3});
  EXPECT_EQ(record->GetLastOperation(), REFANIM_OP_OVERRIDE_DONE);
  // The old node still has a PRS controller, so following the file moved nothing off it.
  EXPECT_EQ(oldNode->GetTMController()->ClassID(), PRS_CONTROL_CLASS_ID);
}

TEST_F(OverrideTest, RecordThatFindsItsOwnAnimatableOnlyTakesTheNumbers) {
  // The path resolves to the animatable the record already holds. Only the number changes, 9 to 3,
  // and the last step stays the path lookup.
  INode* node = NewBoxNode(L"Same");
  RefAnim* record = NewRecordOf(node->GetTMController(), L"TM", 9);
  record->Override(node);
  EXPECT_EQ(Numbers(record->GetPathByNumber()), std::vector<int>{3});
  EXPECT_EQ(record->GetLastOperation(), REFANIM_OP_GET_ANIM_BY_PATH);
}

TEST_F(OverrideTest, PathThatDoesNotResolveLeavesTheRecordAsItWas) {
  // "Missing" does not resolve under the node. Even for a MODIFIED record, the animatable and the
  // number 4 stay as they were, and the lookup is the last step.
  INode* merged = NewBoxNode(L"Merged");
  Control* recorded = Keep(NewFloat());
  RefAnim* record = NewRecordOf(recorded, L"Missing", 4);
  record->SetFlags(REFANIM_MODIFIED);
  record->Override(merged);
  EXPECT_EQ(record->GetAnim(), recorded);
  EXPECT_EQ(Numbers(record->GetPathByNumber()), std::vector<int>{4});
  EXPECT_EQ(record->GetLastOperation(), REFANIM_OP_GET_ANIM_BY_PATH);
}

TEST_F(OverrideTest, ModifiedTransformControllerIsPutBackOnTheMergedNode) {
  // A MODIFIED record during a load puts the user's own TM controller onto the merged node, and
  // the record keeps pointing at it.
  INode* user = NewBoxNode(L"UserVersion");
  Control* kept = user->GetTMController();
  Keep(kept);
  INode* merged = NewBoxNode(L"Merged");
  RefAnim* record = NewRecordOf(kept, L"TM", 3);
  record->SetFlags(REFANIM_MODIFIED);
  SetOperationPhase(VT_PHASE_LOAD);
  record->Override(merged);
  EXPECT_EQ(merged->GetTMController(), kept);
  EXPECT_EQ(record->GetAnim(), kept);
  EXPECT_EQ(record->GetLastOperation(), REFANIM_OP_OVERRIDE_DONE);
}

TEST_F(OverrideTest, ReplacedTransformControllerTakesTheMergedOnesPlace) {
  // A REPLACED record puts a controller of another class, a look-at, in the merged one's place.
  auto* lookat = Keep(static_cast<Control*>(CreateInstance(CTRL_MATRIX3_CLASS_ID, LOOKAT_CONTROL_CLASS_ID)));
  INode* merged = NewBoxNode(L"Merged");
  RefAnim* record = NewRecordOf(lookat, L"TM", 3);
  record->SetFlags(REFANIM_REPLACED);
  SetOperationPhase(VT_PHASE_LOAD);
  record->Override(merged);
  EXPECT_EQ(merged->GetTMController(), lookat);
  EXPECT_EQ(record->GetLastOperation(), REFANIM_OP_OVERRIDE_DONE);
}

TEST_F(OverrideTest, ReplacedRecordStopsAtAControllerThatRefusesReplacement) {
  // The merged node's controller refuses replacement, so a REPLACED record leaves it alone. The
  // override ends at DEFAULT_OVERRIDE, with the path number 3 still in place.
  host::ConfigurableClassSpec spec = Spec(CTRL_MATRIX3_CLASS_ID, Class_ID(0x7e5ae007, 1), L"Fixed");
  spec.isReplaceable = FALSE;
  auto* fixed = static_cast<Control*>(NewConfigurable(spec));
  INode* merged = NewBoxNode(L"Merged");
  merged->SetTMController(fixed);
  auto* lookat = Keep(static_cast<Control*>(CreateInstance(CTRL_MATRIX3_CLASS_ID, LOOKAT_CONTROL_CLASS_ID)));
  RefAnim* record = NewRecordOf(lookat, L"TM", 3);
  record->SetFlags(REFANIM_REPLACED);
  record->Override(merged);
  EXPECT_EQ(merged->GetTMController(), fixed);
  EXPECT_EQ(record->GetLastOperation(), REFANIM_OP_DEFAULT_OVERRIDE);
  EXPECT_EQ(Numbers(record->GetPathByNumber()), std::vector<int>{3});
}

// ---- override below parameter blocks ----

TEST_F(OverrideTest, ReplacedPoint3ControllerDoesNotFitAFloatParameter) {
  // In an older block, a Point3 controller does not fit the float parameter. The merged controller
  // stays, and the override stops at PBLOCK1_PREOVERRIDE.
  Control* merged = nullptr;
  ReferenceTarget* owner = NewPblock1Owner(merged);
  Control* recorded = Keep(NewPoint3());
  RefAnim* record = NewRecord();
  SetRecordPath(record, {L"Params", L"Amount"}, {1, 1});
  record->ReplaceReference(0, recorded);
  record->SetFlags(REFANIM_REPLACED);
  record->Override(owner);
  auto* pb = static_cast<IParamBlock*>(owner->GetReference(0));
  EXPECT_EQ(pb->GetController(0), merged);
  EXPECT_EQ(record->GetLastOperation(), REFANIM_OP_PBLOCK1_PREOVERRIDE);

  // The same record, once given a float controller, now installs it. The earlier refusal came from
  // the superclass mismatch alone.
  Control* recordedFloat = Keep(NewFloat(9.0f));
  record->SetAnim(recordedFloat);
  record->Override(owner);
  EXPECT_EQ(pb->GetController(0), recordedFloat);
  EXPECT_EQ(record->GetLastOperation(), REFANIM_OP_OVERRIDE_DONE);
}

TEST_F(OverrideTest, ReplacedRecordWithoutAnimatableClearsTheBlockParameter) {
  // A REPLACED record with no animatable clears the parameter's controller instead of keeping the
  // merged one.
  Control* merged = nullptr;
  ReferenceTarget* owner = NewPblock2Owner(1, merged);
  RefAnim* record = NewRecord();
  SetRecordPath(record, {L"SizeParams", L"size"}, {1, 1});
  record->SetFlags(REFANIM_REPLACED);
  record->Override(owner);
  IParamBlock2* pb = owner->GetParamBlock(0);
  EXPECT_EQ(pb->GetController(p_size), nullptr);
  EXPECT_EQ(record->GetLastOperation(), REFANIM_OP_OVERRIDE_DONE);
}

TEST_F(OverrideTest, ReplacedRecordOfAnotherSuperclassLeavesTheBlockParameter) {
  // A Point3 controller recorded for the float "size" leaves the merged controller in the block.
  // The override stops at PBLOCK2_PREOVERRIDE.
  Control* merged = nullptr;
  ReferenceTarget* owner = NewPblock2Owner(2, merged);
  RefAnim* record = NewRecord();
  SetRecordPath(record, {L"SizeParams", L"size"}, {1, 1});
  record->ReplaceReference(0, Keep(NewPoint3()));
  record->SetFlags(REFANIM_REPLACED);
  record->Override(owner);
  EXPECT_EQ(owner->GetParamBlock(0)->GetController(p_size), merged);
  EXPECT_EQ(record->GetLastOperation(), REFANIM_OP_PBLOCK2_PREOVERRIDE);
}

TEST_F(OverrideTest, ModifiedControllerOfTheSameClassReplacesTheBlocksController) {
  // A MODIFIED float controller of the merged one's class replaces it during a load. Reading 8.0
  // through the block shows the block now evaluates the user's controller.
  Control* merged = nullptr;
  ReferenceTarget* owner = NewPblock2Owner(3, merged);
  Control* kept = Keep(NewFloat(8.0f));
  RefAnim* record = NewRecord();
  SetRecordPath(record, {L"SizeParams", L"size"}, {1, 1});
  record->ReplaceReference(0, kept);
  record->SetFlags(REFANIM_MODIFIED);
  SetOperationPhase(VT_PHASE_LOAD);
  record->Override(owner);
  EXPECT_EQ(owner->GetParamBlock(0)->GetController(p_size), kept);
  EXPECT_FLOAT_EQ(owner->GetParamBlock(0)->GetFloat(p_size), 8.0f);
}

// ---- other owners: the fallback copy ----

TEST_F(OverrideTest, ModifiedPlainRecordCopiesIntoAMergedControllerOfAnotherClass) {
  // The owner is neither a node nor a block, so the fallback copy runs. The user's 12.0 is copied
  // into the merged controller of another class, which stays in ref 0, and the record switches to
  // it.
  Control* mergedCtrl = NewFloat(5.0f);
  ReferenceTarget* owner = NewAmountOwner(mergedCtrl);
  host::ConfigurableClassSpec spec = Spec(CTRL_FLOAT_CLASS_ID, Class_ID(0x7e5ae008, 1), L"OtherFloat");
  auto* recorded = Keep(static_cast<Control*>(NewConfigurable(spec)));
  float twelve = 12.0f;
  recorded->SetValue(0, &twelve);
  RefAnim* record = NewRecordOf(recorded, L"Amount", 1);
  record->SetFlags(REFANIM_MODIFIED);
  record->Override(owner);
  EXPECT_EQ(owner->GetReference(0), mergedCtrl);
  EXPECT_FLOAT_EQ(FloatValue(mergedCtrl), 12.0f);
  EXPECT_EQ(record->GetAnim(), mergedCtrl);
  EXPECT_EQ(record->GetLastOperation(), REFANIM_OP_OVERRIDE_DONE);
}

TEST_F(OverrideTest, FallbackCopiesOnlyIntoControllersRatedAsPlainRecords) {
  // A merged controller of this class is not rated a copy target. The record keeps its own
  // animatable, the merged value is still read as 0.0, and the override ends at DEFAULT_OVERRIDE
  // with number 1.
  host::ConfigurableClassSpec spec = Spec(CTRL_FLOAT_CLASS_ID, Class_ID(0x87A6DF24, 0), L"IndependentRefs");
  auto* mergedCtrl = static_cast<Control*>(NewConfigurable(spec));
  ReferenceTarget* owner = NewAmountOwner(mergedCtrl);
  Control* recorded = Keep(NewFloat(12.0f));
  RefAnim* record = NewRecordOf(recorded, L"Amount", 1);
  record->SetFlags(REFANIM_MODIFIED);
  record->Override(owner);
  EXPECT_EQ(record->GetAnim(), recorded);
  EXPECT_FLOAT_EQ(FloatValue(mergedCtrl), 0.0f);
  EXPECT_EQ(record->GetLastOperation(), REFANIM_OP_DEFAULT_OVERRIDE);
  EXPECT_EQ(Numbers(record->GetPathByNumber()), std::vector<int>{1});
}

// The fallback copy into a merged controller of a class the host describes
// by data, for each kind of value such a controller holds.
struct DescribedCopyCase {
  const char* name;
  SClass_ID superClassID;
  Class_ID hostClassID;
};
void PrintTo(const DescribedCopyCase& c, std::ostream* os) { *os << c.name; }

class DescribedControllerCopyTest : public OverrideTest, public ::testing::WithParamInterface<DescribedCopyCase> {};

TEST_P(DescribedControllerCopyTest, FallbackCopiesTheUsersValueIntoAMergedDescribedController) {
  // The merged controller is described by data; the user's controller is the host's own class of
  // the same superclass.
  const DescribedCopyCase& c = GetParam();
  host::ConfigurableClassSpec spec = Spec(c.superClassID, Class_ID(0x7e5ae009, c.superClassID), L"DescribedCtrl");
  auto* mergedCtrl = static_cast<Control*>(NewConfigurable(spec));
  ReferenceTarget* owner = NewAmountOwner(mergedCtrl);
  auto* recorded = Keep(static_cast<Control*>(CreateInstance(c.superClassID, c.hostClassID)));
  // The user's value, written through the value's own type: distinct
  // floats in every component the type has.
  float users[4] = {12.0f, -3.5f, 7.25f, 0.5f};
  recorded->SetValue(0, users);
  // Expected values are read back from the user's controller rather than taken from users, so each
  // kind is compared by the components it actually holds. Both arrays start zeroed, so components
  // a kind does not use match on both sides.
  float expected[4] = {};
  Interval valid = FOREVER;
  recorded->GetValue(0, expected, valid);
  RefAnim* record = NewRecordOf(recorded, L"Amount", 1);
  record->SetFlags(REFANIM_MODIFIED);

  record->Override(owner);

  EXPECT_EQ(owner->GetReference(0), mergedCtrl);
  EXPECT_EQ(record->GetAnim(), mergedCtrl);
  EXPECT_EQ(record->GetLastOperation(), REFANIM_OP_OVERRIDE_DONE);
  float copied[4] = {};
  mergedCtrl->GetValue(0, copied, valid);
  EXPECT_EQ(std::vector<float>(copied, copied + 4), std::vector<float>(expected, expected + 4));
  // An all-zero result would mean nothing was copied, since every stored component of users is
  // nonzero.
  EXPECT_NE(std::vector<float>(copied, copied + 4), std::vector<float>(4, 0.0f));
}

// One case per value kind: float, Point3 and Point4.
INSTANTIATE_TEST_SUITE_P(
    ValueKinds, DescribedControllerCopyTest,
    ::testing::Values(DescribedCopyCase{"Float", CTRL_FLOAT_CLASS_ID, FLOAT_CONTROL_CLASS_ID},
                      DescribedCopyCase{"Point3", CTRL_POINT3_CLASS_ID, POINT3_CONTROL_CLASS_ID},
                      DescribedCopyCase{"Point4", CTRL_POINT4_CLASS_ID, POINT4_CONTROL_CLASS_ID}),
    [](const ::testing::TestParamInfo<DescribedCopyCase>& info) { return std::string(info.param.name); });

// ---- modifiers ----

TEST_F(OverrideTest, ModifiedModifierTakesTheMergedOnesPlaceInTheStack) {
  // Lower is added first and Upper second, and Upper ends up at index 0. The record names Lower
  // with numbers 2 and 1, so OverrideModifier swaps only index 1 for the kept modifier and keeps
  // the numbers.
  INode* merged = NewBoxNode(L"Merged");
  auto* top = static_cast<Modifier*>(CreateInstance(OSM_CLASS_ID, BENDOSM_CLASS_ID));
  auto* bottom = static_cast<Modifier*>(CreateInstance(OSM_CLASS_ID, BENDOSM_CLASS_ID));
  top->SetName(L"Upper");
  bottom->SetName(L"Lower");
  GetCOREInterface()->AddModifier(*merged, *bottom);
  GetCOREInterface()->AddModifier(*merged, *top);
  auto* kept = Keep(static_cast<Modifier*>(CreateInstance(OSM_CLASS_ID, BENDOSM_CLASS_ID)));
  kept->SetName(L"Lower");
  RefAnim* record = NewRecord();
  SetRecordPath(record, {L"Mods", L"Lower"}, {2, 1});
  record->ReplaceReference(0, kept);
  record->SetFlags(REFANIM_MODIFIED);
  SetOperationPhase(VT_PHASE_LOAD);
  record->OverrideModifier(merged, nullptr, nullptr);
  auto* stack = static_cast<IDerivedObject*>(merged->GetObjOrWSMRef());
  ASSERT_EQ(stack->NumModifiers(), 2);
  EXPECT_EQ(stack->GetModifier(0), top);
  EXPECT_EQ(stack->GetModifier(1), kept);
  EXPECT_EQ(Numbers(record->GetPathByNumber()), (std::vector<int>{2, 1}));
}

TEST_F(OverrideTest, WrappedModifierSitsOnAPlaceholderObject) {
  // GetModContext being non-null shows the bend is applied on the node. The wrapper holds it at
  // index 0 over a placeholder object of a fixed class.
  INode* node = NewBoxNode(L"Wrapped");
  auto* bend = static_cast<Modifier*>(CreateInstance(OSM_CLASS_ID, BENDOSM_CLASS_ID));
  GetCOREInterface()->AddModifier(*node, *bend);
  RefAnim* record = NewRecordOf(bend, L"Bend", 1);
  SetRecordPath(record, {L"Mods", L"Bend"}, {2, 1});
  EXPECT_NE(record->GetModContext(node), nullptr);
  IDerivedObject* wrapper = record->WrapModifier(node);
  ASSERT_NE(wrapper, nullptr);
  Keep(wrapper);
  EXPECT_EQ(wrapper->GetModifier(0), bend);
  EXPECT_EQ(wrapper->GetObjRef()->ClassID(), Class_ID(0x8663dfa5, 0x3f273888));
  // mc starts non-null, so the nullptr that comes back is the call's own answer.
  ModContext* mc = reinterpret_cast<ModContext*>(1);
  EXPECT_EQ(record->WrapModifierWithLocalData(node, &mc), nullptr);  // no local data
}

// ---- reset, re-anchoring and descriptions ----

// A record of a kind that re-applies details, to see the reset answers of
// kinds that are not generic.
class DetailRecord : public RefAnim {
 public:
  Class_ID ClassID() override { return Class_ID(0x30003, 0); }
};

TEST_F(OverrideTest, ResetKeepsGenericRecordsAndRenewsLocationDependentOthers) {
  // A generic record answers 0, and asking resets its flags to 0.
  Control* ctrl = Keep(NewFloat());
  RefAnim* plain = NewRecordOf(ctrl);
  plain->SetFlags(REFANIM_MODIFIED | REFANIM_TOGGLED);
  EXPECT_EQ(plain->GetResetAction(), 0);
  EXPECT_EQ(plain->GetFlags(), 0);

  // A non-generic record answers 1 while no one outside uses its controller. It answers 2 once a
  // box node uses that controller for visibility.
  auto* detail = Keep(new DetailRecord);
  detail->ReplaceReference(0, ctrl);
  EXPECT_EQ(detail->GetResetAction(), 1);
  auto* detail2 = Keep(new DetailRecord);
  detail2->ReplaceReference(0, Keep(NewFloat()));
  NewBoxNode(L"Outside")->SetVisController(static_cast<Control*>(detail2->GetAnim()));
  EXPECT_EQ(detail2->GetResetAction(), 2);
}

TEST_F(OverrideTest, ReanchoringAOneLevelPathDoesNothing) {
  // A one-level path has no parent to move to, so the animatable and path size stay unchanged.
  Control* ctrl = Keep(NewFloat());
  RefAnim* record = NewRecordOf(ctrl, L"TM", 3);
  record->ReanchorToParent();
  EXPECT_EQ(record->GetAnim(), ctrl);
  EXPECT_EQ(record->GetPathSize(), 1);
}

TEST_F(OverrideTest, DescriptionListsTypePathNumbersFlagsAndLastStep) {
  // The path name "%s%d%n" must come out literally. With no owner there is no "Anim Owner" line,
  // and with no operation set the last-operation field stays empty.
  Control* ctrl = Keep(NewFloat());
  RefAnim* record = NewRecordOf(ctrl);
  SetRecordPath(record, {L"TM", L"%s%d%n"}, {3, 12});
  record->SetFlags(REFANIM_REPLACED | REFANIM_LOCDEP);
  WStr text = record->GetDataString();
  const std::wstring& s = text.str();
  EXPECT_EQ(s.rfind(L"\nType: RefAnim\nThe Anim Ref: ", 0), 0u);
  EXPECT_EQ(s.find(L"\nAnim Owner: "), std::wstring::npos);
  const std::wstring tail =
      L"\nPath: TM,%s%d%n,\nPathByN: 3,12,\nOverridden State: Replaced, LocDep, \nLast Operation: ";
  ASSERT_GE(s.size(), tail.size());
  EXPECT_EQ(s.substr(s.size() - tail.size()), tail);

  // With flags at 0 the state reads "None.". Reading the description leaves the last operation as
  // it was set.
  record->SetFlags(0);
  record->SetLastOperation(REFANIM_OP_OVERRIDE_DONE);
  text = record->GetDataString();
  EXPECT_NE(text.str().find(L"\nOverridden State: None.\nLast Operation: Default Override"), std::wstring::npos);
  EXPECT_EQ(record->GetLastOperation(), REFANIM_OP_OVERRIDE_DONE);

  // PrintData writes a newline and then the same description to the listener.
  host::ClearListener();
  record->PrintData();
  EXPECT_EQ(host::ListenerText(), WStr(L"\n") + record->GetDataString());
}

TEST_F(OverrideTest, DescriptionNamesTheAnimOwnerFoundFromTheOwnersItem) {
  // The owner's reference 0 is the node. That is how GetOwnerTarget finds it and how the
  // description gains an "Anim Owner" line.
  INode* node = NewBoxNode(L"Described");
  RefBase* owner = Keep(new RefBase(FALSE));
  owner->ReplaceReference(0, node);
  auto* record = new RefAnim;
  SetRecordPath(record, {L"TM"}, {3});
  record->ReplaceReference(0, node->GetTMController());
  owner->AppendRefAnim(record);
  ASSERT_EQ(record->GetOwner(), owner);
  EXPECT_EQ(record->GetOwnerTarget(), node);
  EXPECT_NE(record->GetDataString().str().find(L"\nAnim Owner: "), std::wstring::npos);
  // A record with no operation yet reports -1.
  EXPECT_EQ(record->GetLastOperation(), -1);
}

// ---- the helper's bookkeeping ----

TEST_F(OverrideTest, RecordsReachTheHelperThroughTheirOwner) {
  // The record reaches the helper only through its RefBase owner. QueuePostOverride adds it to the
  // helper's queue once.
  Control* ctrl = Keep(NewFloat());
  VantorelHelper* helper = nullptr;
  RefBase* owner = nullptr;
  RefAnim* record = NewOwnedRecord(ctrl, helper, owner);
  EXPECT_EQ(record->GetHelper(), helper);
  record->QueuePostOverride();
  ASSERT_EQ(helper->GetRefAnimQueue().Count(), 1);
  EXPECT_EQ(helper->QueuedRefAnim(0), record);

  // UnmarkDeletedNode removes only the entry whose name matches, here "Gone", and keeps "Kept".
  helper->NodesToDelete().Append(new WStr(L"Gone"));
  helper->NodesToDelete().Append(new WStr(L"Kept"));
  WStr gone(L"Gone");
  record->UnmarkDeletedNode(&gone);
  ASSERT_EQ(helper->NodesToDelete().Count(), 1);
  EXPECT_EQ(*helper->NodesToDelete()[0], L"Kept");

  // Without an owner nothing is asked of anybody.
  RefAnim* loose = NewRecordOf(ctrl);
  loose->QueuePostOverride();
  loose->UnmarkDeletedNode(&gone);
  EXPECT_EQ(loose->AdoptNode(NewBoxNode(L"Adopted"), nullptr), nullptr);
  EXPECT_EQ(helper->GetRefAnimQueue().Count(), 1);
}

TEST_F(OverrideTest, MarkingTheWholeAnimatableDropsTheRecordsOfItsParts) {
  // A whole record at TM and a part record at TM/Position, both owned by the same RefBase.
  INode* node = NewBoxNode(L"Parts");
  RefBase* owner = Keep(new RefBase(FALSE));
  owner->ReplaceReference(0, node);
  Control* prs = node->GetTMController();
  auto* whole = new RefAnim;
  SetRecordPath(whole, {L"TM"}, {3});
  whole->ReplaceReference(0, prs);
  owner->AppendRefAnim(whole);
  auto* part = new RefAnim;
  SetRecordPath(part, {L"TM", L"Position"}, {3, 1});
  part->ReplaceReference(0, prs->GetPositionController());
  owner->AppendRefAnim(part);
  AnimHandle partHandle = part->GetHandle();

  // Marking the whole controller as the user's drops the record of its part.
  whole->MarkUserModified();
  EXPECT_TRUE(whole->TestFlag(REFANIM_MODIFIED));
  Tab<RefAnim*> records = owner->GetRefAnims();
  // Entries are counted only when non-null, so the check holds whether the list shrinks or keeps
  // an empty slot.
  int alive = 0;
  for (RefAnim* r : records) alive += r ? 1 : 0;
  EXPECT_EQ(alive, 1);
  // The handle no longer finds the part record, so it was deleted, not just unlinked.
  EXPECT_EQ(Animatable::GetAnimByHandle(partHandle), nullptr);
}

}  // namespace
