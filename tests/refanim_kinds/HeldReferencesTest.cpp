// Whether a record holds any reference, as each kind answers it from its
// own members, against what its reference slots show: a reload re-uses an
// entry of the old node only when it holds nothing of it any more. Every
// slot is filled alone, then emptied again.
#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "refanim/KindClassifier.h"
#include "refanim/RefAnimFactory.h"
#include "tests/refanim/RefAnimTestSupport.h"

namespace {

struct HeldReferencesCase {
  const char* what;
  int kind;
};

void PrintTo(const HeldReferencesCase& c, std::ostream* os) { *os << c.what; }

class HeldReferencesTest : public refanimtest::RefAnimFixture,
                           public ::testing::WithParamInterface<HeldReferencesCase> {};

TEST_P(HeldReferencesTest, AnyOneFilledSlotCountsAndNoneLeftCountsAsNothingHeld) {
  RefAnim* record = Keep(CreateRefAnimOfKind(GetParam().kind), false);
  ASSERT_NE(record, nullptr);
  ASSERT_EQ(record->GetKind(), GetParam().kind);
  // An object with a parameter block gives a record that watches it a slot
  // more; the record then lets go of the object itself.
  ReferenceTarget* box = Keep(static_cast<ReferenceTarget*>(CreateInstance(GEOMOBJECT_CLASS_ID, BOXOBJ_CLASS_ID)));
  record->SetAnim(box);
  record->ReplaceReference(0, nullptr);
  for (int i = 0; i < record->NumRefs(); ++i) record->ReplaceReference(i, nullptr);
  EXPECT_TRUE(record->HoldsNoReference());
  const int slots = record->NumRefs();
  EXPECT_GE(slots, 1);
  ReferenceTarget* held = Keep(NewFloat(1.0f));
  for (int i = 0; i < slots; ++i) {
    record->ReplaceReference(i, held);
    ASSERT_EQ(record->GetReference(i), held) << "slot " << i;
    EXPECT_FALSE(record->HoldsNoReference()) << "slot " << i;
    record->ReplaceReference(i, nullptr);
    EXPECT_TRUE(record->HoldsNoReference()) << "slot " << i;
  }
}

INSTANTIATE_TEST_SUITE_P(Kinds, HeldReferencesTest,
                         ::testing::Values(HeldReferencesCase{"Plain", REFANIM_KIND_PLAIN},
                                           HeldReferencesCase{"Transform", REFANIM_KIND_PRS},
                                           HeldReferencesCase{"Euler", REFANIM_KIND_EULER},
                                           HeldReferencesCase{"WithRefs", REFANIM_KIND_WITHREFS},
                                           HeldReferencesCase{"ParamBlock", REFANIM_KIND_PBLOCK2}),
                         [](const ::testing::TestParamInfo<HeldReferencesCase>& info) {
                           return std::string(info.param.what);
                         });

}  // namespace
