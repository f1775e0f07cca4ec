/*
 * Tests RefHolder, a geometry-class object that holds a resizable table of reference slots. It is
 * exercised through its direct methods, its published script function, chunked Load, Clone through
 * a remap directory, and a scene save-and-open round trip. Most holders come from NewHolder or
 * Make and pass through the fixture's Keep. Rejected input, whether an out-of-range slot, a bad
 * count by script or direct call, or a bad count in a stream, must leave the slot count as it was.
 * Two parameterised suites feed the bad counts and the lowered counts.
 */
#include <gtest/gtest.h>

#include <climits>
#include <vector>

#include "CaseNames.h"
#include "ChunkStream.h"
#include "CoreTestObjects.h"
#include "CreateInstance.h"
#include "DependentIterator.h"
#include "Interface.h"
#include "Mtl.h"
#include "SceneFile.h"
#include "core/ClassDescriptors.h"
#include "core/InterfaceDescriptors.h"
#include "core/RefHolder.h"

namespace {

using coretest::TestTarget;

class RefHolderTest : public coretest::CoreFixture {
 protected:
  // Returns the same pointer Keep is given, so callers use the holder directly.
  RefHolder* NewHolder(int count) { return Keep(new RefHolder(count)); }
  // Looks up the holder's function interface by REFHOLDER_INTERFACE_ID and invokes fid; the call's
  // result value is discarded and only the status is returned.
  FPStatus CallSetNumRefs(RefHolder* holder, FunctionID fid, FPParams* params) {
    FPInterface* fpi = holder->GetInterface(REFHOLDER_INTERFACE_ID);
    EXPECT_NE(fpi, nullptr);
    FPValue result;
    return fpi->Invoke(fid, result, params);
  }
};

// A holder of three slots starts with every slot null; Eval hands back the holder itself as the
// evaluated object.
TEST_F(RefHolderTest, MadeWithACountHasThatManyEmptySlots) {
  RefHolder* holder = NewHolder(3);
  ASSERT_EQ(holder->NumRefs(), 3);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(holder->GetReference(i), nullptr);
  EXPECT_EQ(holder->SuperClassID(), GEOMOBJECT_CLASS_ID);
  EXPECT_EQ(holder->ClassID(), REFHOLDER_CLASS_ID);
  EXPECT_FALSE(holder->IsRenderable());
  EXPECT_TRUE(holder->HasUVW());
  EXPECT_EQ(holder->Eval(0).obj, holder);
}

// With three slots, 5 and 3 lie past the end, and -1 and INT_MIN lie before the start. A write to
// any of them must not land and must not grow the table.
TEST_F(RefHolderTest, SlotsOutsideTheTableReadNullAndIgnoreWrites) {
  RefHolder* holder = NewHolder(3);
  auto* target = Make<TestTarget>(REF_TARGET_CLASS_ID, Class_ID(1, 1));
  for (int i : {5, 3, -1, INT_MIN}) {
    holder->SetReference(i, target);
    EXPECT_EQ(holder->GetReference(i), nullptr) << i;
  }
  EXPECT_EQ(holder->NumRefs(), 3);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(holder->GetReference(i), nullptr);
}

// Growing from 1 to 4 keeps slot 0's target and adds three null slots. Function id 7 is not
// published, so the invoke reports FPS_NO_SUCH_FUNCTION instead of running anything.
TEST_F(RefHolderTest, ScriptFunctionSetsTheCount) {
  RefHolder* holder = NewHolder(1);
  auto* target = Make<TestTarget>(REF_TARGET_CLASS_ID, Class_ID(1, 1));
  holder->ReplaceReference(0, target);
  FPParams four(1, TYPE_INT, 4);
  EXPECT_EQ(CallSetNumRefs(holder, RefHolderFn::SetNumRefs, &four), FPS_OK);
  ASSERT_EQ(holder->NumRefs(), 4);
  EXPECT_EQ(holder->GetReference(0), target);
  for (int i = 1; i < 4; ++i) EXPECT_EQ(holder->GetReference(i), nullptr);
  EXPECT_EQ(CallSetNumRefs(holder, 7, &four), FPS_NO_SUCH_FUNCTION);
}

// With no arguments, reading argument 0 throws from the array's operator[] before any count is
// set; the exact message is checked, and the count stays 2.
TEST_F(RefHolderTest, ScriptCallWithoutArgumentThrowsTheArgumentIndexException) {
  RefHolder* holder = NewHolder(2);
  FPParams none;
  try {
    CallSetNumRefs(holder, RefHolderFn::SetNumRefs, &none);
    FAIL();
  } catch (const MAXException& e) {
    EXPECT_EQ(e.message, L"Argument index out of bounds, passed into a MaxSDK::Array::operator[]");
  }
  EXPECT_EQ(holder->NumRefs(), 2);
}

class BadCountTest : public RefHolderTest, public ::testing::WithParamInterface<int> {};

// The same bad value is rejected both ways: by a throw through the script interface and by a FALSE
// return from SetNumRefs.
TEST_P(BadCountTest, ScriptCallWithABadCountFailsAndKeepsTheCount) {
  RefHolder* holder = NewHolder(2);
  FPParams bad(1, TYPE_INT, GetParam());
  EXPECT_THROW(CallSetNumRefs(holder, RefHolderFn::SetNumRefs, &bad), MAXException);
  EXPECT_EQ(holder->NumRefs(), 2);
  EXPECT_FALSE(holder->SetNumRefs(GetParam()));
  EXPECT_EQ(holder->NumRefs(), 2);
}

// The stream is an outer chunk 0x4242 wrapping chunk 0x0000 that holds one int. The reader opens
// the outer chunk first, so Load starts inside it.
TEST_P(BadCountTest, LoadingABadCountIsALoadError) {
  host::ChunkWriter out;
  out.BeginChunk(0x4242);
  out.BeginChunk(0x0000);
  int count = GetParam();
  out.Write(&count, sizeof count, nullptr);
  out.EndChunk();
  out.EndChunk();
  // The holder comes from the class descriptor, not from NewHolder, and the test expects it to
  // have no slots after the failed Load.
  auto* holder = static_cast<RefHolder*>(static_cast<Animatable*>(GetRefHolderDesc()->Create(TRUE)));
  Keep(holder);
  host::ChunkReader in(out.Bytes().data(), 0, out.Bytes().size());
  ASSERT_EQ(in.OpenChunk(), IO_OK);
  EXPECT_EQ(holder->Load(&in), IO_ERROR);
  EXPECT_EQ(holder->NumRefs(), 0);
}

// RefHolder::kMaxRefs + 1 is the smallest count over the limit; INT_MAX and INT_MIN are the
// extremes.
INSTANTIATE_TEST_SUITE_P(Counts, BadCountTest, ::testing::Values(-1, INT_MIN, RefHolder::kMaxRefs + 1, INT_MAX),
                         testsupport::CaseNames());

// An unknown chunk 0x0077 comes before the count chunk. Load must step over it and still take 5
// from chunk 0x0000.
TEST_F(RefHolderTest, LoadSkipsOtherChunksAndTakesTheCount) {
  host::ChunkWriter out;
  out.BeginChunk(0x4242);
  out.BeginChunk(0x0077);
  int junk = 99;
  out.Write(&junk, sizeof junk, nullptr);
  out.EndChunk();
  out.BeginChunk(0x0000);
  int count = 5;
  out.Write(&count, sizeof count, nullptr);
  out.EndChunk();
  out.EndChunk();
  RefHolder* holder = NewHolder(0);
  host::ChunkReader in(out.Bytes().data(), 0, out.Bytes().size());
  ASSERT_EQ(in.OpenChunk(), IO_OK);
  EXPECT_EQ(holder->Load(&in), IO_OK);
  EXPECT_EQ(holder->NumRefs(), 5);
}

// Lowering 3 to 1 drops slot 2. The handle is read before the drop so the lookup afterwards can
// show the material was deleted.
TEST_F(RefHolderTest, LoweringTheCountReleasesTheDroppedReferences) {
  RefHolder* holder = NewHolder(3);
  StdMat* kept = NewDefaultStdMat(L"Kept");
  StdMat* dropped = NewDefaultStdMat(L"Dropped");
  holder->ReplaceReference(0, kept);
  holder->ReplaceReference(2, dropped);
  AnimHandle droppedHandle = dropped->GetHandle();
  ASSERT_TRUE(holder->SetNumRefs(1));
  EXPECT_EQ(holder->NumRefs(), 1);
  EXPECT_EQ(holder->GetReference(0), kept);
  // Nothing else held the material: it went with its last reference.
  EXPECT_EQ(Animatable::GetAnimByHandle(droppedHandle), nullptr);
}

// Whether maker is among the dependents of target.
bool ListsAsDependent(ReferenceTarget* target, ReferenceMaker* maker) {
  // Walks the dependents until Next returns null.
  DependentIterator it(target);
  while (ReferenceMaker* dep = it.Next())
    if (dep == maker) return true;
  return false;
}

class LoweredCountTest : public RefHolderTest, public ::testing::WithParamInterface<int> {};

// Each of the five targets has its own class id and is held in its own slot. After
// SetNumRefs(count), slot i below count keeps its target and its dependency. For example, with
// count 4, slots 0 to 3 stay, and slot 4 reads null and no longer lists the holder.
TEST_P(LoweredCountTest, ReleasesExactlyTheSlotsFromTheNewCountOn) {
  constexpr int kSlots = 5;
  const int count = GetParam();
  RefHolder* holder = NewHolder(kSlots);
  std::vector<TestTarget*> targets;
  for (int i = 0; i < kSlots; ++i) {
    // Kept alive by the test, not by the holder.
    targets.push_back(Make<TestTarget>(REF_TARGET_CLASS_ID, Class_ID(0x7e5ac001, static_cast<ULONG>(i))));
    holder->ReplaceReference(i, targets.back());
  }

  ASSERT_TRUE(holder->SetNumRefs(count));

  EXPECT_EQ(holder->NumRefs(), count);
  for (int i = 0; i < kSlots; ++i) {
    bool kept = i < count;
    EXPECT_EQ(holder->GetReference(i), kept ? targets[static_cast<size_t>(i)] : nullptr) << "slot " << i;
    EXPECT_EQ(ListsAsDependent(targets[static_cast<size_t>(i)], holder), kept) << "slot " << i;
  }
}

// Lowered to nothing, to one, to one below the old count (the last slot
// alone goes), and kept.
INSTANTIATE_TEST_SUITE_P(NewCounts, LoweredCountTest, ::testing::Values(0, 1, 4, 5), testsupport::CaseNames());

// The clone's slot 1 must be the remap directory's clone of the material, not the original. The
// mapping is read before DeleteThis because the directory is gone afterwards.
TEST_F(RefHolderTest, CloneHoldsTheRemapDirectorysClones) {
  RefHolder* holder = NewHolder(3);
  StdMat* mtl = NewDefaultStdMat(L"Parked");
  holder->ReplaceReference(1, mtl);
  RemapDir& remap = NewRemapDir();
  auto* copy = static_cast<RefHolder*>(holder->Clone(remap));
  Keep(copy);
  ReferenceTarget* mapped = remap.FindMapping(mtl);
  remap.DeleteThis();
  ASSERT_EQ(copy->NumRefs(), 3);
  EXPECT_EQ(copy->GetReference(0), nullptr);
  EXPECT_EQ(copy->GetReference(2), nullptr);
  ASSERT_NE(copy->GetReference(1), nullptr);
  EXPECT_NE(copy->GetReference(1), mtl);
  EXPECT_EQ(copy->GetReference(1), mapped);
  EXPECT_EQ(static_cast<Mtl*>(copy->GetReference(1))->GetName(), L"Parked");
}

// Opening the saved file replaces the scene, so the node found by name holds a different holder.
// Its three slots come back with the material in 0, the controller in 2, and slot 1 still empty.
TEST_F(RefHolderTest, KeepsParkedTargetsAliveThroughSaveAndOpen) {
  Interface* ip = GetCOREInterface();
  auto* holder = new RefHolder(3);
  holder->ReplaceReference(0, NewDefaultStdMat(L"ParkedMaterial"));
  holder->ReplaceReference(2, static_cast<ReferenceTarget*>(CreateInstance(CTRL_FLOAT_CLASS_ID, Class_ID(0x2001, 0))));
  ip->CreateObjectNode(holder, L"VantorelHolder");

  WStr path = WStr::FromUTF8(host::TestTempFolder() + "/holder.max");
  host::SaveScene(path);
  host::OpenScene(path);

  INode* node = ip->GetINodeByName(L"VantorelHolder");
  ASSERT_NE(node, nullptr);
  auto* loaded = dynamic_cast<RefHolder*>(node->GetObjectRef());
  ASSERT_NE(loaded, nullptr);
  EXPECT_NE(loaded, holder);
  ASSERT_EQ(loaded->NumRefs(), 3);
  auto* mtl = dynamic_cast<Mtl*>(loaded->GetReference(0));
  ASSERT_NE(mtl, nullptr);
  EXPECT_EQ(mtl->GetName(), L"ParkedMaterial");
  EXPECT_EQ(loaded->GetReference(1), nullptr);
  ASSERT_NE(loaded->GetReference(2), nullptr);
  EXPECT_EQ(loaded->GetReference(2)->ClassID(), Class_ID(0x2001, 0));
}

}  // namespace
