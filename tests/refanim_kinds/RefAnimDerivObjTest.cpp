// The record of a derived object below another: the names and toggles it
// reads over the chain, what marks it, and its description.
#include <gtest/gtest.h>

#include "CreateInstance.h"
#include "DerivedObject.h"
#include "Hold.h"
#include "Interface.h"
#include "StdObjects.h"
#include "VertexEditModifier.h"
#include "core/OperationState.h"
#include "refanim_kinds/RefAnimDerivObj.h"
#include "tests/support/HostFixture.h"

namespace {

// The fixture builds a box under an inner derived object holding Select and then Low, and an outer
// derived object over the inner one that holds Top.
class RefAnimDerivObjTest : public HostFixture {
 protected:
  void SetUp() override {
    HostFixture::SetUp();
    // With no operation running, each edit counts as the user's unless a test sets a phase.
    SetOperationPhase(VT_PHASE_NONE);
    auto* box = static_cast<Object*>(CreateInstance(GEOMOBJECT_CLASS_ID, BOXOBJ_CLASS_ID));
    inner_ = CreateDerivedObject(box);
    // The name holds format marks on purpose; the description test checks that they come out
    // unchanged.
    low_ = NewModifier(BENDOSM_CLASS_ID, L"Low%s%d");
    select_ = NewModifier(POLY_SELECT_MOD_CLASS_ID, L"Select");
    inner_->AddModifier(select_, nullptr, 0);
    // Low is added after Select, yet the names list it first, so each stack reads from its top
    // down.
    inner_->AddModifier(low_, nullptr, 0);
    outer_ = CreateDerivedObject(inner_);
    top_ = NewModifier(BENDOSM_CLASS_ID, L"Top");
    outer_->AddModifier(top_, nullptr, 0);
    // A node holds the chain: the record's own reference is weak.
    GetCOREInterface()->CreateObjectNode(outer_, L"Holder");
    // The record starts unbound; each test binds it with SetAnim.
    record_ = new RefAnimDerivObj;
  }
  void TearDown() override {
    // The record is released through MaybeAutoDelete before the host fixture's own teardown runs.
    record_->MaybeAutoDelete();
    HostFixture::TearDown();
  }
  static Modifier* NewModifier(const Class_ID& cid, const MCHAR* name) {
    auto* mod = static_cast<Modifier*>(CreateInstance(OSM_CLASS_ID, cid));
    mod->SetName(name);
    return mod;
  }
  IDerivedObject* inner_ = nullptr;
  IDerivedObject* outer_ = nullptr;
  Modifier* low_ = nullptr;
  Modifier* select_ = nullptr;
  Modifier* top_ = nullptr;
  RefAnimDerivObj* record_ = nullptr;
};

TEST_F(RefAnimDerivObjTest, ReadsTheWholeChainInOrder) {
  record_->SetAnim(outer_);
  // One modifier on the outer stack and two on the inner stack give 3 modifiers and 1 nested
  // derived object; each toggle entry reads 7 for modifiers left as created.
  EXPECT_EQ(record_->GetNumMods(), 3);
  EXPECT_EQ(record_->GetNumNestedDerivObj(), 1);
  EXPECT_EQ(record_->GetModNames(), (std::vector<WStr>{L"Top", L"Low%s%d", L"Select"}));
  EXPECT_EQ(record_->GetModToggles(), (std::vector<std::uint8_t>{7, 7, 7}));
}

// Binding another derived object reads its chain from empty tables: the
// first entries are the new chain's, so an unchanged name is not taken for
// the user's rename.
TEST_F(RefAnimDerivObjTest, RebindingStartsFromEmptyTables) {
  record_->SetAnim(outer_);
  // Binding the same object a second time leaves 3 names, not 6.
  record_->SetAnim(outer_);
  EXPECT_EQ(record_->GetModNames().size(), 3u);
  record_->SetAnim(inner_);
  EXPECT_EQ(record_->GetModNames(), (std::vector<WStr>{L"Low%s%d", L"Select"}));
  EXPECT_EQ(record_->GetNumNestedDerivObj(), 0);
  // The name message and the change message come after the rebind, and the tables already hold the
  // inner chain's names, so the record stays unmarked.
  inner_->NotifyDependents(FOREVER, PART_ALL, REFMSG_NODE_NAMECHANGE);
  inner_->NotifyDependents(FOREVER, PART_ALL, REFMSG_CHANGE);
  EXPECT_FALSE(record_->TestFlag(REFANIM_MODIFIED));
}

struct EditCase {
  const char* name;
  int phase;
  void (*edit)(RefAnimDerivObjTest*, Modifier* low, IDerivedObject* inner);
  bool marks;
};

// Lets gtest print a case by its name instead of its raw bytes.
void PrintTo(const EditCase& c, std::ostream* os) { *os << c.name; }

class DerivObjEditTest : public RefAnimDerivObjTest, public ::testing::WithParamInterface<EditCase> {};

TEST_P(DerivObjEditTest, UsersStackEditMarksTheRecord) {
  const EditCase& c = GetParam();
  record_->SetAnim(outer_);
  {
    OperationPhaseScope phase(c.phase);
    c.edit(this, low_, inner_);
  }
  EXPECT_EQ(record_->TestFlag(REFANIM_MODIFIED) != FALSE, c.marks);
}

// Every edit made with no operation running marks the record. A toggle during a load also marks
// it, but a toggle during a pre-save does not.
INSTANTIATE_TEST_SUITE_P(
    Edits, DerivObjEditTest,
    ::testing::Values(EditCase{"ViewportToggle", VT_PHASE_NONE,
                               [](RefAnimDerivObjTest*, Modifier* m, IDerivedObject*) { m->DisableModInViews(); },
                               true},
                      EditCase{"Rename", VT_PHASE_NONE,
                               [](RefAnimDerivObjTest*, Modifier* m, IDerivedObject*) { m->SetName(L"Mine"); }, true},
                      EditCase{"ModifierAdded", VT_PHASE_NONE,
                               [](RefAnimDerivObjTest*, Modifier*, IDerivedObject* d) {
                                 // A new Bend modifier is added to the inner stack, which makes
                                 // its modifier count grow.
                                 d->AddModifier(static_cast<Modifier*>(CreateInstance(OSM_CLASS_ID, BENDOSM_CLASS_ID)),
                                                nullptr, 0);
                               },
                               true},
                      EditCase{"ModifierDeleted", VT_PHASE_NONE,
                               [](RefAnimDerivObjTest*, Modifier*, IDerivedObject* d) { d->DeleteModifier(0); }, true},
                      EditCase{"ToggleDuringALoad", VT_PHASE_LOAD,
                               [](RefAnimDerivObjTest*, Modifier* m, IDerivedObject*) { m->DisableMod(); }, true},
                      EditCase{"ToggleDuringASave", VT_PHASE_PRESAVE,
                               [](RefAnimDerivObjTest*, Modifier* m, IDerivedObject*) { m->DisableMod(); }, false}),
    [](const ::testing::TestParamInfo<EditCase>& info) { return info.param.name; });

// A modifier's name from the file goes into the description as it is,
// however many format marks it holds.
TEST_F(RefAnimDerivObjTest, DescriptionCarriesNamesAsData) {
  record_->SetAnim(outer_);
  const WStr text = record_->GetDataString();
  const std::string utf8 = text.ToUTF8();
  EXPECT_NE(utf8.find("\nNumMods: 3\nNumNestedDerivObj: 1"), std::string::npos) << utf8;
  // Each list entry is followed by ", ", the last entry included, and the format marks in names
  // stay as written.
  EXPECT_NE(utf8.find("\nModNames: Top, Low%s%d, Select, "), std::string::npos) << utf8;
  EXPECT_NE(utf8.find("\nModToggles: 7, 7, 7, "), std::string::npos) << utf8;
}

}  // namespace
