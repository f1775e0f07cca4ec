// Derived objects: stack order, nesting, the modifier applications between
// a stack and its modifiers, ModContext ownership, messages and undo.
#include <gtest/gtest.h>

#include "CreateInstance.h"
#include "DependentIterator.h"
#include "HostFixture.h"
#include "MessageListener.h"
#include "RemapDir.h"
#include "StdObjects.h"

using objtest::MessageListener;
using objtest::Undoable;

namespace {

// Every box, modifier and derived object these tests create is passed through loose.
class DerivedObjectTest : public HostFixture {
 protected:
  Modifier* NewBend(const MCHAR* name) {
    auto* m = loose(static_cast<Modifier*>(CreateInstance(OSM_CLASS_ID, BENDOSM_CLASS_ID)));
    m->SetName(name);
    return m;
  }
  Object* NewBox() { return loose(static_cast<Object*>(CreateInstance(GEOMOBJECT_CLASS_ID, BOXOBJ_CLASS_ID))); }
  // Names are read from index 0, which is the top of the stack, downward.
  static std::vector<std::wstring> Names(IDerivedObject* d) {
    std::vector<std::wstring> out;
    for (int i = 0; i < d->NumModifiers(); ++i) out.push_back(d->GetModifier(i)->GetName().str());
    return out;
  }
  objtest::Loose loose;
};

// A place counts from the top: 0 puts the modifier on top, the count or
// more at the bottom, anything between just above the modifier there.
TEST_F(DerivedObjectTest, AddModifierInsertsAtItsPlaceCountingFromTheTop) {
  IDerivedObject* d = loose(CreateDerivedObject(NewBox()));
  d->AddModifier(NewBend(L"A"));
  d->AddModifier(NewBend(L"B"), nullptr, 0);
  d->AddModifier(NewBend(L"C"), nullptr, 99);
  d->AddModifier(NewBend(L"D"), nullptr, 1);
  d->AddModifier(NewBend(L"E"), nullptr, -3);
  // Trace: A gives [A]. B at 0 goes on top: [B,A]. C at 99 goes to the bottom: [B,A,C]. D at 1
  // goes just above A: [B,D,A,C]. E at -3 is treated like the top: [E,B,D,A,C].
  EXPECT_EQ(Names(d), (std::vector<std::wstring>{L"E", L"B", L"D", L"A", L"C"}));
  EXPECT_EQ(d->GetModifierIndex(d->GetModifier(2)), 2);
  // An index equal to the count, here 5, returns null.
  EXPECT_EQ(d->GetModifier(5), nullptr);

  Modifier* gone = d->GetModifier(1);
  AnimHandle goneHandle = gone->GetHandle();
  d->DeleteModifier(1);
  EXPECT_EQ(Names(d), (std::vector<std::wstring>{L"E", L"D", L"A", L"C"}));
  EXPECT_EQ(Animatable::GetAnimByHandle(goneHandle), nullptr);  // nothing else held it
  // Deleting at an index past the end is ignored, and the count stays 4.
  d->DeleteModifier(7);
  EXPECT_EQ(d->NumModifiers(), 4);
}

// Each modifier's only dependent is an application of the matching superclass. The object-space
// bend gets a MODAPP application and the world-space bend a WSMODAPP one, and that application's
// first dependent is the derived object holding it.
TEST_F(DerivedObjectTest, ModifiersAreHeldThroughApplicationsOfTheirOwnSuperclass) {
  Object* box = NewBox();
  IDerivedObject* os = loose(CreateDerivedObject(box));
  IDerivedObject* ws = loose(CreateWSDerivedObject(os));
  Modifier* bend = NewBend(L"Bend");
  auto* wsBend = loose(static_cast<Modifier*>(CreateInstance(WSM_CLASS_ID, BENDWSM_CLASS_ID)));
  os->AddModifier(bend);
  ws->AddModifier(wsBend);

  struct Case {
    Modifier* mod;
    SClass_ID app;
    IDerivedObject* holder;
  };
  for (const Case& c : {Case{bend, MODAPP_CLASS_ID, os}, Case{wsBend, WSMODAPP_CLASS_ID, ws}}) {
    DependentIterator mods(c.mod);
    ReferenceMaker* app = mods.Next();
    ASSERT_NE(app, nullptr);
    EXPECT_EQ(app->SuperClassID(), c.app);
    EXPECT_EQ(mods.Next(), nullptr);
    DependentIterator apps(static_cast<ReferenceTarget*>(app));
    EXPECT_EQ(apps.Next(), c.holder);
  }
  EXPECT_EQ(os->ClassID(), DERIVOB_CLASS_ID);
  EXPECT_EQ(ws->ClassID(), WSM_DERIVOB_CLASS_ID);
  // The world-space stack has its own class ID but shares the general derived-object superclass.
  EXPECT_EQ(ws->SuperClassID(), GEN_DERIVOB_CLASS_ID);
  // Asking for I_DERIVEDOBJECT returns the stack itself, while a plain box returns null.
  EXPECT_EQ(ws->GetInterface(I_DERIVEDOBJECT), static_cast<void*>(ws));
  EXPECT_EQ(box->GetInterface(I_DERIVEDOBJECT), nullptr);
}

TEST_F(DerivedObjectTest, NestedStacksLeadDownToTheBaseObject) {
  Object* box = NewBox();
  IDerivedObject* inner = loose(CreateDerivedObject(box));
  IDerivedObject* outer = loose(CreateDerivedObject(inner));
  inner->AddModifier(NewBend(L"Inner"));
  outer->AddModifier(NewBend(L"Outer"));
  EXPECT_EQ(outer->GetObjRef(), inner);
  EXPECT_EQ(inner->GetObjRef(), box);
  // Both FindBaseObject and Eval at time 0 reach the box through the inner stack.
  EXPECT_EQ(outer->FindBaseObject(), box);
  EXPECT_EQ(outer->Eval(0).obj, box);
  // Sub-anims: the modifiers, then the object below.
  ASSERT_EQ(outer->NumSubs(), 2);
  EXPECT_EQ(outer->SubAnim(0), outer->GetModifier(0));
  EXPECT_EQ(outer->SubAnim(1), inner);
  // With one modifier, sub-anim 1, the object below, is reference 0.
  EXPECT_EQ(outer->SubNumToRefNum(1), 0);

  Object* other = NewBox();
  // ReferenceObject replaces the object below the stack.
  outer->ReferenceObject(other);
  EXPECT_EQ(outer->GetObjRef(), other);
}

// The shared counter goes up in each constructor and down in each destructor, so a clone shows up
// as one more live instance.
struct CountingData : LocalModData {
  explicit CountingData(int* live) : live(live) { ++*live; }
  ~CountingData() override { --*live; }
  LocalModData* Clone() override { return new CountingData(live); }
  int* live;
};

TEST_F(DerivedObjectTest, TheStackKeepsItsOwnCopyOfTheContextGiven) {
  IDerivedObject* d = loose(CreateDerivedObject(NewBox()));
  int live = 0;
  {
    Matrix3 tm;
    tm.SetTrans(Point3(1, 2, 3));
    ModContext mine(new Matrix3(tm), new Box3(), new CountingData(&live));
    d->AddModifier(NewBend(L"A"), &mine);
    // Changing the caller's matrix after adding the modifier shows that the stack kept a copy of
    // its own.
    mine.tm->SetTrans(Point3(9, 9, 9));
    ModContext* held = d->GetModContext(0);
    ASSERT_NE(held, nullptr);
    EXPECT_NE(held, &mine);
    EXPECT_EQ(held->tm->GetTrans(), Point3(1, 2, 3));
    EXPECT_NE(held->localData, mine.localData);
    // The stack cloned the local data, so two instances are live at this point.
    EXPECT_EQ(live, 2);
  }
  EXPECT_EQ(live, 1);  // the caller's context freed what it owned

  // With no context given, the stack builds one with an identity matrix, an empty box and no local
  // data.
  d->AddModifier(NewBend(L"B"));
  ModContext* fresh = d->GetModContext(0);
  ASSERT_NE(fresh->tm, nullptr);
  EXPECT_TRUE(fresh->tm->IsIdentity());
  ASSERT_NE(fresh->box, nullptr);
  EXPECT_TRUE(fresh->box->IsEmpty());
  EXPECT_EQ(fresh->localData, nullptr);

  // B went on top, so A is now at index 1, and deleting it frees the cloned data.
  d->DeleteModifier(1);
  EXPECT_EQ(live, 0);  // the application's context went with it
}

// The watched stack's dependents hear a structure change when a modifier is added or deleted.
TEST_F(DerivedObjectTest, StackAndModifierChangesReachTheStacksDependents) {
  IDerivedObject* d = loose(CreateDerivedObject(NewBox()));
  Modifier* bend = NewBend(L"Bend");
  MessageListener listener;
  listener.Watch(d);
  d->AddModifier(bend);
  EXPECT_EQ(listener.Messages(), std::vector<RefMessage>{REFMSG_SUBANIM_STRUCTURE_CHANGED});

  listener.Clear();
  bend->SetName(L"Renamed");
  bend->DisableModInViews();
  bend->DisableModInViews();  // no change, no message
  // The first disable sends a change message, and the repeated one sends nothing.
  EXPECT_EQ(listener.Messages(), (std::vector<RefMessage>{REFMSG_NODE_NAMECHANGE, REFMSG_CHANGE}));
  EXPECT_FALSE(bend->IsEnabledInViews());
  // Disabling in the views leaves the general and render switches on.
  EXPECT_TRUE(bend->IsEnabled());
  EXPECT_TRUE(bend->IsEnabledInRender());

  listener.Clear();
  d->DeleteModifier(0);
  EXPECT_EQ(listener.Messages(), std::vector<RefMessage>{REFMSG_SUBANIM_STRUCTURE_CHANGED});
}

TEST_F(DerivedObjectTest, UndoAndRedoOfStackEditsAnnounceTheStackOnceItIsBack) {
  IDerivedObject* d = loose(CreateDerivedObject(NewBox()));
  Modifier* a = NewBend(L"A");
  Modifier* b = NewBend(L"B");
  d->AddModifier(a);
  Undoable([&] { d->AddModifier(b); });
  Undoable([&] { d->DeleteModifier(1); });
  // Trace: A gives [A]. The first undoable step gives [B,A], and the second deletes A at index 1,
  // leaving [B]. Each later Undo or Redo reverses or repeats one of these steps.
  EXPECT_EQ(Names(d), std::vector<std::wstring>{L"B"});

  MessageListener listener;
  listener.Watch(d);
  std::vector<size_t> sizes;
  // The stack size is recorded at the moment each structure message arrives. Getting 2, 1, 2 shows
  // that every message comes after the restored stack is complete.
  listener.onHeard = [&](const MessageListener::Heard& h) {
    if (h.msg == REFMSG_SUBANIM_STRUCTURE_CHANGED) sizes.push_back(Names(d).size());
  };
  ASSERT_TRUE(theHold.Undo());
  EXPECT_EQ(Names(d), (std::vector<std::wstring>{L"B", L"A"}));
  ASSERT_TRUE(theHold.Undo());
  EXPECT_EQ(Names(d), std::vector<std::wstring>{L"A"});
  ASSERT_TRUE(theHold.Redo());
  EXPECT_EQ(Names(d), (std::vector<std::wstring>{L"B", L"A"}));
  // One announcement per step, each made with the whole stack in place.
  EXPECT_EQ(sizes, (std::vector<size_t>{2, 1, 2}));
}

TEST_F(DerivedObjectTest, UndoOfARenameAndOfAnEnableSwitch) {
  Modifier* m = NewBend(L"Before");
  // The rename and the disable happen in one undoable step, so the single Undo below reverts both.
  Undoable([&] {
    m->SetName(L"After");
    m->DisableMod();
  });
  ASSERT_TRUE(theHold.Undo());
  EXPECT_EQ(m->GetName(), WStr(L"Before"));
  EXPECT_TRUE(m->IsEnabled());
  ASSERT_TRUE(theHold.Redo());
  EXPECT_EQ(m->GetName(), WStr(L"After"));
  EXPECT_FALSE(m->IsEnabled());
}

TEST_F(DerivedObjectTest, AModifierIsNamedAfterItsClassUntilRenamed) {
  auto* m = loose(static_cast<Modifier*>(CreateInstance(OSM_CLASS_ID, BENDOSM_CLASS_ID)));
  // An unnamed bend reports its class name, and its one parameter block is owned by the modifier.
  EXPECT_EQ(m->GetName(), WStr(L"Bend"));
  EXPECT_EQ(m->SuperClassID(), OSM_CLASS_ID);
  ASSERT_EQ(m->NumParamBlocks(), 1);
  EXPECT_EQ(m->GetParamBlock(0)->GetOwner(), m);
}

TEST_F(DerivedObjectTest, CloneCopiesTheStackWithItsContexts) {
  IDerivedObject* d = loose(CreateDerivedObject(NewBox()));
  Matrix3 tm;
  tm.SetTrans(Point3(4, 5, 6));
  ModContext mc(new Matrix3(tm), nullptr, nullptr);
  d->AddModifier(NewBend(L"A"), &mc);
  // CloneRefHierarchy copies the modifier and the base object, not sharing them. The copied
  // context keeps its matrix translation, and its null box stays null.
  auto* copy = loose(static_cast<IDerivedObject*>(CloneRefHierarchy(d)));
  ASSERT_NE(copy, nullptr);
  ASSERT_EQ(copy->NumModifiers(), 1);
  EXPECT_NE(copy->GetModifier(0), d->GetModifier(0));
  EXPECT_EQ(copy->GetModifier(0)->GetName(), WStr(L"A"));
  EXPECT_NE(copy->GetObjRef(), d->GetObjRef());
  EXPECT_EQ(copy->GetModContext(0)->tm->GetTrans(), Point3(4, 5, 6));
  EXPECT_EQ(copy->GetModContext(0)->box, nullptr);
}

}  // namespace
