// The record itself: identity, its chunks through a scene file and through
// damaged data, its published path functions, which references may move,
// what keeps its animatable alive and what a clone takes along.
#include <climits>
#include <string>

#include "CaseNames.h"
#include "ChunkStream.h"
#include "RefAnimTestSupport.h"
#include "RemapDir.h"
#include "SceneFile.h"
#include "core/ClassDescriptors.h"
#include "core/InterfaceDescriptors.h"
#include "core/RefHolder.h"
#include "refanim/RefAnimLocDep.h"

namespace {

using refanimtest::Numbers;
using refanimtest::RefAnimFixture;
using refanimtest::SetRecordPath;

// Each test gets the fixture's reset globals and teardown; these helpers add two more ways to look
// at a record: through its published function interface and through the chunks it saves.
class RefAnimRecordTest : public RefAnimFixture {
 protected:
  // Dispatches by function id through the record's published interface. The calls below therefore
  // go through the same argument unpacking and index checks as any caller of that interface, and
  // exceptions from them reach the test.
  FPStatus Call(RefAnim* record, FunctionID fid, FPParams* params, FPValue& result) {
    FPInterface* fpi = record->GetInterface(REFANIM_INTERFACE_ID);
    EXPECT_NE(fpi, nullptr);
    return fpi->Invoke(fid, result, params);
  }
  // Copies each name by value through GetPathSize and GetPathItem. Records can share their name
  // strings, so comparing these copies compares text rather than pointers.
  std::vector<WStr> Items(RefAnim* record) {
    std::vector<WStr> items;
    for (int i = 0; i < record->GetPathSize(); ++i) items.push_back(record->GetPathItem(i));
    return items;
  }
  // The ids of the chunks a record writes at its top level.
  static std::vector<int> ChunkIds(RefAnim* record) {
    // Saves into a writer held in memory, then reads the bytes back with a reader that spans the
    // whole buffer.
    host::ChunkWriter out;
    EXPECT_EQ(record->Save(&out), IO_OK);
    std::vector<std::uint8_t> bytes = out.Bytes();
    host::ChunkReader in(bytes.data(), 0, bytes.size());
    std::vector<int> ids;
    // OpenChunk and CloseChunk step over each chunk as a whole. Only top-level ids are listed,
    // never the ids of chunks nested inside one.
    while (in.OpenChunk() == IO_OK) {
      ids.push_back(in.CurChunkID());
      in.CloseChunk();
    }
    return ids;
  }
};

// A fresh record has one reference slot, no owner, node, target or helper, last operation -1 and
// stamp 0. A loaded record must show the same defaults.
TEST_F(RefAnimRecordTest, IsAPlainRecordWithTheRecordIdentity) {
  RefAnim* record = NewRecord();
  EXPECT_EQ(record->SuperClassID(), REFANIM_SUPERCLASS_ID);
  EXPECT_EQ(record->ClassID(), Class_ID(0x10001, 0));
  EXPECT_EQ(record->GetKind(), 0x10001);
  EXPECT_TRUE(record->IsGenericKind());
  EXPECT_EQ(record->GetTypeName(), L"RefAnim");
  EXPECT_EQ(record->NumRefs(), 1);
  EXPECT_EQ(record->GetLastOperation(), -1);
  EXPECT_EQ(record->GetOperationStamp(), 0);
  EXPECT_EQ(record->GetOwner(), nullptr);
  EXPECT_EQ(record->GetRefNode(), nullptr);
  EXPECT_EQ(record->GetOwnerNode(), nullptr);
  EXPECT_EQ(record->GetOwnerTarget(), nullptr);
  EXPECT_EQ(record->GetHelper(), nullptr);
  EXPECT_FALSE(record->GetPersistRef());
  EXPECT_NE(record->GetInterface(REFANIM_INTERFACE_ID), nullptr);
}

TEST_F(RefAnimRecordTest, DescriptorsCreateTheRecordClasses) {
  // Create returns the instance untyped, so it is cast through Animatable and then down to
  // ReferenceTarget.
  auto* plain = static_cast<ReferenceTarget*>(static_cast<Animatable*>(GetRefAnimDesc()->Create(TRUE)));
  ASSERT_NE(plain, nullptr);
  // Registered so the fixture deletes it at teardown.
  Keep(plain);
  EXPECT_EQ(plain->ClassID(), Class_ID(0x10001, 0));
  auto* locdep = static_cast<ReferenceTarget*>(static_cast<Animatable*>(GetRefAnimLocDepDesc()->Create(TRUE)));
  ASSERT_NE(locdep, nullptr);
  Keep(locdep);
  EXPECT_EQ(locdep->ClassID(), Class_ID(0xC, 0));
  // The location-dependent record reports its own class ID, kind and type name, so it can be told
  // apart from a plain record after creation.
  EXPECT_EQ(static_cast<RefAnim*>(locdep)->GetKind(), 0x3000C);
  EXPECT_EQ(static_cast<RefAnim*>(locdep)->GetTypeName(), L"RefAnimLocDep");
}

TEST_F(RefAnimRecordTest, RecordComesBackFromASavedAndOpenedScene) {
  Interface* ip = GetCOREInterface();
  Control* ctrl = NewFloat(4.5f);
  // Not passed to Keep, because the holder that the scene node owns holds it. Saving the scene
  // therefore writes the record as one of the holder's references.
  auto* record = new RefAnim;
  SetRecordPath(record, {L"TM", L"Position", L"X Position"}, {3, 1, 1});
  record->SetFlags(0x47);  // Replaced, Modified, LocDep, Toggled
  record->SetReplaceAlways(1);
  record->ReplaceReference(0, ctrl);
  auto* holder = new RefHolder(1);
  holder->ReplaceReference(0, record);
  // The node is named so that it can be found again by name after the scene is reopened.
  ip->CreateObjectNode(holder, L"RecordHolder");

  WStr path = WStr::FromUTF8(host::TestTempFolder() + "/record.max");
  host::SaveScene(path);
  host::OpenScene(path);

  INode* node = ip->GetINodeByName(L"RecordHolder");
  ASSERT_NE(node, nullptr);
  auto* loadedHolder = dynamic_cast<RefHolder*>(node->GetObjectRef());
  ASSERT_NE(loadedHolder, nullptr);
  auto* loaded = dynamic_cast<RefAnim*>(loadedHolder->GetReference(0));
  ASSERT_NE(loaded, nullptr);
  // Reopening builds a new record from the file rather than handing back the one made above.
  EXPECT_NE(loaded, record);
  EXPECT_EQ(Items(loaded), (std::vector<WStr>{L"TM", L"Position", L"X Position"}));
  EXPECT_EQ(Numbers(loaded->GetPathByNumber()), (std::vector<int>{3, 1, 1}));
  EXPECT_EQ(loaded->GetFlags(), 0x47);
  EXPECT_EQ(loaded->GetReplaceAlways(), 1);
  // The last operation and stamp come back at their defaults, -1 and 0, while path, flags and
  // replace-always are restored.
  EXPECT_EQ(loaded->GetLastOperation(), -1);
  EXPECT_EQ(loaded->GetOperationStamp(), 0);
  // The referenced controller is restored along with the record and still reads 4.5.
  auto* anim = dynamic_cast<Control*>(loaded->GetAnim());
  ASSERT_NE(anim, nullptr);
  EXPECT_FLOAT_EQ(FloatValue(anim), 4.5f);
}

TEST_F(RefAnimRecordTest, EmptyPathWritesZeroCountsAndNoItems) {
  RefAnim* record = NewRecord();
  // With an empty path the record still writes chunks 35, 37, 39 and 40. Adding items A and B puts
  // one 36 after 35 and one 38 after 37 for each entry, giving eight chunks. RecordChunksWithCount
  // below writes 35 and 37 as counts, 36 as item, 38 as number and 39 as flags.
  EXPECT_EQ(ChunkIds(record), (std::vector<int>{35, 37, 39, 40}));
  SetRecordPath(record, {L"A", L"B"}, {1, 2});
  EXPECT_EQ(ChunkIds(record), (std::vector<int>{35, 36, 36, 37, 38, 38, 39, 40}));
}

// Writes the chunks of a record by hand: a count chunk that claims
// count entries, followed by two entries.
std::vector<std::uint8_t> RecordChunksWithCount(int count) {
  host::ChunkWriter out;
  // Each int goes into its own chunk of exactly sizeof(int) bytes.
  auto putInt = [&out](USHORT id, int v) {
    out.BeginChunk(id);
    out.Write(&v, sizeof v, nullptr);
    out.EndChunk();
  };
  // The same count goes into both count chunks, yet exactly two items and two numbers always
  // follow. Any count other than 2 therefore disagrees with the data that comes after it.
  putInt(35, count);
  for (const MCHAR* item : {L"TM", L"%s%n%d"}) {
    out.BeginChunk(36);
    out.WriteWString(item);
    out.EndChunk();
  }
  putInt(37, count);
  putInt(38, 3);
  putInt(38, 7);
  // The unknown chunk wraps a nested chunk 1. The loader has to skip chunk 1234 whole and must not
  // read the 99 inside it as one of its own values.
  out.BeginChunk(1234);  // a chunk the base does not know
  putInt(1, 99);
  out.EndChunk();
  // The flags are written as a single byte, so Load has to read back just that one byte.
  out.BeginChunk(39);
  std::uint8_t flags = 0x22;
  out.Write(&flags, 1, nullptr);
  out.EndChunk();
  return out.Bytes();
}

// Parameterized by the count written into both count chunks.
class RecordBadCountTest : public RefAnimRecordTest, public ::testing::WithParamInterface<int> {};

// Whatever the counts claim, the loaded path holds exactly the two items and two numbers present
// in the data, and the flags byte after the unknown chunk is still read.
TEST_P(RecordBadCountTest, CountsFromTheFileAreOnlyHints) {
  std::vector<std::uint8_t> bytes = RecordChunksWithCount(GetParam());
  host::ChunkReader in(bytes.data(), 0, bytes.size());
  RefAnim* record = NewRecord();
  EXPECT_EQ(record->Load(&in), IO_OK);
  EXPECT_EQ(Items(record), (std::vector<WStr>{L"TM", L"%s%n%d"}));
  EXPECT_EQ(Numbers(record->GetPathByNumber()), (std::vector<int>{3, 7}));
  EXPECT_EQ(record->GetFlags(), 0x22);
}

// The values cover a matching count, zero, a negative count and both int extremes.
INSTANTIATE_TEST_SUITE_P(Counts, RecordBadCountTest, ::testing::Values(2, 0, -1, INT_MIN, INT_MAX),
                         testsupport::CaseNames());

// A number chunk holding a two-byte short where a four-byte int is read makes Load return
// IO_ERROR. The item read before it stays in the path and no number is added.
TEST_F(RefAnimRecordTest, ShortChunkIsALoadErrorAndKeepsWhatWasRead) {
  host::ChunkWriter out;
  out.BeginChunk(36);
  out.WriteWString(L"TM");
  out.EndChunk();
  out.BeginChunk(38);
  short half = 3;
  out.Write(&half, sizeof half, nullptr);
  out.EndChunk();
  std::vector<std::uint8_t> bytes = out.Bytes();
  host::ChunkReader in(bytes.data(), 0, bytes.size());
  RefAnim* record = NewRecord();
  EXPECT_EQ(record->Load(&in), IO_ERROR);
  EXPECT_EQ(Items(record), (std::vector<WStr>{L"TM"}));
  EXPECT_EQ(record->GetPathByNumber().Count(), 0);
}

// One SetPathSize case: the path length before the call, the size passed, and the length both
// tables must have afterwards.
struct PathSizeCase {
  int startSize;
  int newSize;
  int expectedSize;
};

class RecordPathSizeTest : public RefAnimRecordTest, public ::testing::WithParamInterface<PathSizeCase> {};

// The path starts with items "0".."startSize-1" and numbers 1..startSize, and is resized through
// the published SetPathSize.
TEST_P(RecordPathSizeTest, SetPathSizeCutsOrGrowsItemsAndNumbersTogether) {
  const PathSizeCase& c = GetParam();
  RefAnim* record = NewRecord();
  Tab<WStr*> path;
  Tab<int> numbers;
  for (int i = 0; i < c.startSize; ++i) {
    path.Append(new WStr(std::to_wstring(i)));
    numbers.Append(i + 1);
  }
  record->SetPath(path);
  record->SetPathByNumber(numbers, FALSE);
  // One argument of type int: the new size.
  FPParams size(1, TYPE_INT, c.newSize);
  FPValue result;
  EXPECT_EQ(Call(record, RefAnimFn::SetPathSize, &size, result), FPS_OK);
  ASSERT_EQ(record->GetPathSize(), c.expectedSize);
  ASSERT_EQ(record->GetPathByNumber().Count(), c.expectedSize);
  // Surviving entries keep their values and added ones are empty text with number 0. For the case
  // From3To6 the items are 0,1,2 followed by three empty ones, and the numbers are 1,2,3,0,0,0.
  for (int i = 0; i < c.expectedSize; ++i) {
    EXPECT_EQ(record->GetPathItem(i), i < c.startSize ? WStr(std::to_wstring(i)) : WStr()) << i;
    EXPECT_EQ(record->GetPathByNumberItem(i), i < c.startSize ? i + 1 : 0) << i;
  }
}

// Cases: cut 5 to 3, grow 3 to 6, -1 leaves the size at 3, and 0 empties the path.
INSTANTIATE_TEST_SUITE_P(Sizes, RecordPathSizeTest,
                         ::testing::Values(PathSizeCase{5, 3, 3}, PathSizeCase{3, 6, 6}, PathSizeCase{3, -1, 3},
                                           PathSizeCase{2, 0, 0}),
                         testsupport::CaseNamesBy([](const PathSizeCase& c) {
                           return testsupport::CaseName("From", c.startSize, "To", c.newSize);
                         }));

TEST_F(RefAnimRecordTest, PublishedFunctionsReadAndWriteThePath) {
  RefAnim* record = NewRecord();
  SetRecordPath(record, {L"TM", L"Position"}, {3, 1});
  FPValue result;
  EXPECT_EQ(Call(record, RefAnimFn::GetPathSize, nullptr, result), FPS_OK);
  EXPECT_EQ(result.i, 2);

  // TYPE_INDEX 1 names the second entry, here "Position".
  FPParams one(1, TYPE_INDEX, 1);
  EXPECT_EQ(Call(record, RefAnimFn::GetPathItem, &one, result), FPS_OK);
  EXPECT_EQ(result.GetText(), L"Position");
  FPParams setItem(2, TYPE_INDEX, 0, TYPE_STRING, L"Transform");
  EXPECT_EQ(Call(record, RefAnimFn::SetPathItem, &setItem, result), FPS_OK);
  EXPECT_EQ(record->GetPathItem(0), L"Transform");
  FPParams setNumber(2, TYPE_INDEX, 1, TYPE_INT, 9);
  EXPECT_EQ(Call(record, RefAnimFn::SetPathByNumberItem, &setNumber, result), FPS_OK);
  EXPECT_EQ(Call(record, RefAnimFn::GetPathByNumberItem, &one, result), FPS_OK);
  EXPECT_EQ(result.i, 9);

  // Past the end: empty text, -1, and setters that change nothing.
  FPParams past(1, TYPE_INDEX, 5);
  EXPECT_EQ(Call(record, RefAnimFn::GetPathItem, &past, result), FPS_OK);
  EXPECT_EQ(result.GetText(), L"");
  EXPECT_EQ(Call(record, RefAnimFn::GetPathByNumberItem, &past, result), FPS_OK);
  EXPECT_EQ(result.i, -1);
  FPParams setPast(2, TYPE_INDEX, 5, TYPE_STRING, L"X");
  EXPECT_EQ(Call(record, RefAnimFn::SetPathItem, &setPast, result), FPS_OK);
  EXPECT_EQ(record->GetPathSize(), 2);

  // Function id 6 is not among those the interface dispatches, and the call reports
  // FPS_NO_SUCH_FUNCTION rather than throwing.
  EXPECT_EQ(Call(record, 6, nullptr, result), FPS_NO_SUCH_FUNCTION);
}

// Records of one scene keep one copy of each path name between them: a
// name costs a pointer per record, and renaming one record's item leaves
// the others' as they were.
TEST_F(RefAnimRecordTest, RecordsShareTheirPathNamesAndRenameTheirOwnItem) {
  RefAnim* a = NewRecord();
  RefAnim* b = NewRecord();
  SetRecordPath(a, {L"Transform", L"Position"}, {3, 1});
  SetRecordPath(b, {L"Transform", L"Rotation"}, {3, 2});
  // These compare WStr pointers. An equal first pointer shows both records hold one "Transform"
  // string, and differing second pointers show distinct names.
  EXPECT_EQ(a->GetPath()[0], b->GetPath()[0]);
  EXPECT_NE(a->GetPath()[1], b->GetPath()[1]);

  // Renaming changes only which string a's first item points to. b still reads "Transform".
  a->SetPathItem(0, WStr(L"Moved"));
  EXPECT_EQ(Items(a), (std::vector<WStr>{L"Moved", L"Position"}));
  EXPECT_EQ(Items(b), (std::vector<WStr>{L"Transform", L"Rotation"}));

  // A table from GetPath handed back keeps its items; a grown path gets
  // empty items.
  b->SetPath(b->GetPath());
  EXPECT_EQ(Items(b), (std::vector<WStr>{L"Transform", L"Rotation"}));
  // Growing to three appends an empty item, as in the SetPathSize cases above.
  b->SetPathSize(3);
  EXPECT_EQ(Items(b), (std::vector<WStr>{L"Transform", L"Rotation", L""}));

  // A clone and a record read back from its chunks share them too.
  RemapDir remap;
  // A clone points at the same name strings as its source.
  auto* copy = Keep(static_cast<RefAnim*>(a->Clone(remap)));
  EXPECT_EQ(copy->GetPath()[1], a->GetPath()[1]);
  host::ChunkWriter out;
  ASSERT_EQ(a->Save(&out), IO_OK);
  std::vector<std::uint8_t> bytes = out.Bytes();
  host::ChunkReader in(bytes.data(), 0, bytes.size());
  RefAnim* read = NewRecord();
  ASSERT_EQ(read->Load(&in), IO_OK);
  EXPECT_EQ(Items(read), Items(a));
  // Load hands back the same shared string as a, not a new copy.
  EXPECT_EQ(read->GetPath()[0], a->GetPath()[0]);
}

// Records with the same path read one kept copy of it; changing one
// record's names or numbers, by any setter, leaves the others' as they were.
TEST_F(RefAnimRecordTest, RecordsWithOnePathShareItAndChangeOnlyTheirOwn) {
  RefAnim* a = NewRecord();
  RefAnim* b = NewRecord();
  SetRecordPath(a, {L"TM", L"Position"}, {3, 1});
  SetRecordPath(b, {L"TM", L"Position"}, {3, 1});
  // Two records with identical paths return the same item table and number table objects, compared
  // here by address.
  EXPECT_EQ(&a->PathItems(), &b->PathItems());
  EXPECT_EQ(&a->PathNumbers(), &b->PathNumbers());

  // Each setter in this test changes only the record it is called on, even though both records
  // read the same tables before the call.
  a->SetPathByNumberItem(1, 7);
  EXPECT_EQ(a->GetPathByNumberItem(1), 7);
  EXPECT_EQ(b->GetPathByNumberItem(1), 1);
  Tab<int> numbers;
  numbers.Append(4);
  numbers.Append(2);
  b->SetPathByNumber(numbers, FALSE);
  EXPECT_EQ(a->GetPathByNumberItem(0), 3);
  EXPECT_EQ(b->GetPathByNumberItem(0), 4);
  a->SetPathItem(1, WStr(L"Rotation"));
  EXPECT_EQ(Items(a), (std::vector<WStr>{L"TM", L"Rotation"}));
  EXPECT_EQ(Items(b), (std::vector<WStr>{L"TM", L"Position"}));
  // Cutting a to one entry leaves b with two entries and with the number 2 from b's own
  // SetPathByNumber.
  a->SetPathSize(1);
  EXPECT_EQ(b->GetPathSize(), 2);
  EXPECT_EQ(b->GetPathByNumberItem(1), 2);
}

// For each of the four item functions, an index of -1 reaches the table's operator[], which throws
// MAXException with this message. The entry is unchanged afterwards.
TEST_F(RefAnimRecordTest, NegativeIndexRaisesTheTableErrorAndChangesNothing) {
  RefAnim* record = NewRecord();
  SetRecordPath(record, {L"TM"}, {3});
  FPValue result;
  for (FunctionID fid : {RefAnimFn::GetPathItem, RefAnimFn::SetPathItem, RefAnimFn::GetPathByNumberItem,
                         RefAnimFn::SetPathByNumberItem}) {
    // One parameter set, index then int, serves all four functions.
    FPParams negative(2, TYPE_INDEX, -1, TYPE_INT, 5);
    try {
      Call(record, fid, &negative, result);
      ADD_FAILURE() << "no error for function " << fid;
    } catch (const MAXException& e) {
      EXPECT_EQ(e.message, L"Invalid index passed into a Max SDK Tab::operator[]");
    }
  }
  EXPECT_EQ(record->GetPathItem(0), L"TM");
  EXPECT_EQ(record->GetPathByNumberItem(0), 3);
}

TEST_F(RefAnimRecordTest, CallWithTooFewArgumentsRaisesTheArgumentError) {
  RefAnim* record = NewRecord();
  FPValue result;
  FPParams none;
  // Missing arguments make the dispatch throw MAXException, and the path stays empty because no
  // setter ran.
  EXPECT_THROW(Call(record, RefAnimFn::SetPathSize, &none, result), MAXException);
  FPParams one(1, TYPE_INDEX, 0);
  EXPECT_THROW(Call(record, RefAnimFn::SetPathItem, &one, result), MAXException);
  EXPECT_EQ(record->GetPathSize(), 0);
}

// One transfer case: the global operation phase, whether a replacement is in progress, the
// record's flags, and the expected answer for slot 0.
struct TransferCase {
  int phase;
  bool replacing;
  BYTE flags;
  BOOL expected;
};

class RecordTransferTest : public RefAnimRecordTest, public ::testing::WithParamInterface<TransferCase> {};

// Slot 0 may move only during VT_PHASE_LOAD. Within a load, of these cases only a replacement with
// REFANIM_MODIFIED set refuses, while REFANIM_REPLACED allows it. Slot 1 is allowed in every case.
TEST_P(RecordTransferTest, ReferenceZeroMovesOnlyDuringALoad) {
  const TransferCase& c = GetParam();
  RefAnim* record = NewRecord();
  record->SetFlags(c.flags);
  // Phase and replacing-anim are globals. The fixture resets them in SetUp and TearDown so that
  // one case's values never reach the next.
  SetOperationPhase(c.phase);
  SetReplacingAnim(c.replacing ? 1 : 0);
  EXPECT_EQ(record->CanTransferReference(0), c.expected);
  EXPECT_TRUE(record->CanTransferReference(1));
}

INSTANTIATE_TEST_SUITE_P(Phases, RecordTransferTest,
                         ::testing::Values(TransferCase{VT_PHASE_NONE, false, 0, FALSE},
                                           TransferCase{VT_PHASE_UNLOAD, false, 0, FALSE},
                                           TransferCase{VT_PHASE_PRESAVE, false, 0, FALSE},
                                           TransferCase{VT_PHASE_LOAD, false, 0, TRUE},
                                           TransferCase{VT_PHASE_LOAD, true, 0, TRUE},
                                           TransferCase{VT_PHASE_LOAD, false, REFANIM_MODIFIED, TRUE},
                                           TransferCase{VT_PHASE_LOAD, true, REFANIM_MODIFIED, FALSE},
                                           TransferCase{VT_PHASE_LOAD, true, REFANIM_REPLACED, TRUE}),
                         testsupport::CaseNamesBy([](const TransferCase& c) {
                           return testsupport::CaseName("Phase", c.phase, c.replacing ? "Replacing" : "Keeping",
                                                        "Flags", testsupport::Hex(c.flags));
                         }));

// One dependency case: the record's flags and the expected IsRealDependency result.
struct DependencyCase {
  BYTE flags;
  BOOL real;
};

class RecordDependencyTest : public RefAnimRecordTest, public ::testing::WithParamInterface<DependencyCase> {};

// Only REFANIM_REPLACED, REFANIM_MODIFIED and REFANIM_LOCDEP make the record a real dependency. No
// flags, ADDED, TOGGLED or RENAMED|REMOVED leave it weak.
TEST_P(RecordDependencyTest, OnlyAnOverrideKeepsTheAnimatableAlive) {
  RefAnim* record = NewRecord();
  record->SetFlags(GetParam().flags);
  EXPECT_EQ(record->IsRealDependency(nullptr), GetParam().real);
}

INSTANTIATE_TEST_SUITE_P(Flags, RecordDependencyTest,
                         ::testing::Values(DependencyCase{0, FALSE}, DependencyCase{REFANIM_REPLACED, TRUE},
                                           DependencyCase{REFANIM_MODIFIED, TRUE}, DependencyCase{REFANIM_LOCDEP, TRUE},
                                           DependencyCase{REFANIM_ADDED, FALSE}, DependencyCase{REFANIM_TOGGLED, FALSE},
                                           DependencyCase{REFANIM_RENAMED | REFANIM_REMOVED, FALSE}),
                         testsupport::CaseNamesBy([](const DependencyCase& c) {
                           return testsupport::CaseName("Flags", testsupport::Hex(c.flags));
                         }));

TEST_F(RefAnimRecordTest, RecordWithoutOverrideLosesItsAnimatableWithItsLastUser) {
  Control* ctrl = NewFloat();
  AnimHandle handle = ctrl->GetHandle();
  RefAnim* record = NewRecordOf(ctrl);
  auto* user = Keep(new refanimtest::RecordingMaker(1));
  user->ReplaceReference(0, ctrl);
  // The user held the only real reference. Dropping it deletes ctrl even though the record still
  // referred to it, and the record's slot is cleared.
  user->DeleteReference(0);
  EXPECT_EQ(Animatable::GetAnimByHandle(handle), nullptr);
  EXPECT_EQ(record->GetAnim(), nullptr);
}

// With only REFANIM_TOGGLED, the record holds ctrl weakly and the clone gets no anim. With
// REFANIM_REPLACED the clone gets its own copy of the controller through the remap.
TEST_F(RefAnimRecordTest, CloneCopiesPathAndFlagsAndTheAnimOnlyWhenItIsReallyHeld) {
  Control* ctrl = NewFloat(2.0f);
  auto* user = Keep(new refanimtest::RecordingMaker(1));
  user->ReplaceReference(0, ctrl);
  RefAnim* record = NewRecordOf(ctrl, L"TM", 3);
  record->SetFlags(REFANIM_TOGGLED);
  record->SetReplaceAlways(1);

  RemapDir remap;
  auto* copy = Keep(static_cast<RefAnim*>(record->Clone(remap)));
  EXPECT_EQ(copy->ClassID(), record->ClassID());
  EXPECT_EQ(copy->GetAnim(), nullptr);
  EXPECT_EQ(copy->GetPathItem(0), L"TM");
  EXPECT_EQ(Numbers(copy->GetPathByNumber()), std::vector<int>{3});
  EXPECT_EQ(copy->GetFlags(), REFANIM_TOGGLED);
  // ReplaceAlways is not carried into the clone; it reads 0 even though the source has 1.
  EXPECT_EQ(copy->GetReplaceAlways(), 0);

  record->SetFlags(REFANIM_REPLACED);
  RemapDir remap2;
  auto* replacedCopy = Keep(static_cast<RefAnim*>(record->Clone(remap2)));
  ASSERT_NE(replacedCopy->GetAnim(), nullptr);
  EXPECT_NE(replacedCopy->GetAnim(), ctrl);
  // The controller's clone is entered in remap2, so FindMapping returns the very object the clone
  // refers to, holding the same value 2.0.
  EXPECT_EQ(replacedCopy->GetAnim(), remap2.FindMapping(ctrl));
  EXPECT_FLOAT_EQ(FloatValue(static_cast<Control*>(replacedCopy->GetAnim())), 2.0f);
}

TEST_F(RefAnimRecordTest, SetAnimReplacesTheReferenceAndNotesTheStep) {
  Control* first = Keep(NewFloat());
  Control* second = Keep(NewFloat());
  RefAnim* record = NewRecordOf(first);
  record->SetAnim(second);
  EXPECT_EQ(record->GetAnim(), second);
  EXPECT_EQ(record->GetLastOperation(), REFANIM_OP_SET_ANIM);
  // The first controller loses its only dependent, the record, once SetAnim puts the second in
  // slot 0.
  EXPECT_EQ(first->NumDependents(), 0);
}

}  // namespace
