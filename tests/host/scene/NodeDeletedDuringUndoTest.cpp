// A user's handler deletes a node while an undo or redo runs (from the
// replay's own announcement of a property it puts back). The deletion is
// the user's: the replay's remaining restores, and later replays of the
// entry, leave the node out of the scene tree and out of every slot, and
// the rest of the entry is still undone and redone.
#include "Hold.h"
#include "Mtl.h"
#include "SceneTestUtil.h"

using namespace scenetest;

namespace {

// Deletes one node, once, from the first user-properties announcement.
struct DeleteOnAnnouncement {
  AnimHandle victim = 0;
  bool done = false;
  static void Proc(void* param, NotifyInfo*) {
    auto* self = static_cast<DeleteOnAnnouncement*>(param);
    if (self->done) return;
    self->done = true;
    if (auto* node = dynamic_cast<INode*>(Animatable::GetAnimByHandle(self->victim)))
      GetCOREInterface()->DeleteNode(node);
  }
};

class NodeDeletedDuringUndo : public HostFixture {
 protected:
  void TearDown() override { UnRegisterNotification(&DeleteOnAnnouncement::Proc, &handler_); }
  // From now on the next announcement of user properties deletes node.
  void DeleteOnNextAnnouncement(INode* node) {
    handler_ = DeleteOnAnnouncement{Animatable::GetHandleByAnim(node), false};
    RegisterNotification(&DeleteOnAnnouncement::Proc, &handler_, NOTIFY_NODE_USER_PROPERTIES_CHANGED);
  }
  bool HandlerRan() const { return handler_.done; }
  // The scene's nodes below the root, depth first, by name.
  static std::vector<std::wstring> SceneNames() {
    std::vector<std::wstring> names;
    std::vector<INode*> stack{GetCOREInterface()->GetRootNode()};
    while (!stack.empty()) {
      INode* n = stack.back();
      stack.pop_back();
      if (!n->IsRootNode()) names.push_back(n->GetName());
      for (int i = n->NumberOfChildren() - 1; i >= 0; --i) stack.push_back(n->GetChildNode(i));
    }
    return names;
  }
  static std::wstring UserProps(INode* node) {
    MSTR buf;
    node->GetUserPropBuffer(buf);
    return buf.data();
  }
  static bool Deleted(AnimHandle h) { return Animatable::GetAnimByHandle(h) == nullptr; }

 private:
  DeleteOnAnnouncement handler_;
};

// The entry links the node, gives it a material and sets its user
// properties; the undo's announcement of the last deletes the node before
// the material's and the link's restores run.
TEST_F(NodeDeletedDuringUndo, TheLinkRestoreLeavesTheDeletedNodeOut) {
  Interface* ip = GetCOREInterface();
  INode* tgt = MakeNode(L"Tgt");
  INode* crate = MakeNode(L"Crate");
  const AnimHandle tgtHandle = Animatable::GetHandleByAnim(tgt);
  theHold.Begin();
  crate->AttachChild(tgt);
  tgt->SetMtl(NewDefaultStdMat(L"Mu"));
  tgt->SetUserPropBuffer(MSTR(L"x=1"));
  theHold.Accept(L"Edit");

  DeleteOnNextAnnouncement(tgt);
  ASSERT_TRUE(theHold.Undo());
  ASSERT_TRUE(HandlerRan());
  EXPECT_TRUE(Deleted(tgtHandle));
  EXPECT_EQ(ip->GetINodeByName(L"Tgt"), nullptr);
  EXPECT_EQ(SceneNames(), std::vector<std::wstring>{L"Crate"});

  ASSERT_TRUE(theHold.Redo());
  EXPECT_TRUE(Deleted(tgtHandle));
  EXPECT_EQ(SceneNames(), std::vector<std::wstring>{L"Crate"});
  ASSERT_TRUE(theHold.Undo());
  EXPECT_TRUE(Deleted(tgtHandle));
  EXPECT_EQ(SceneNames(), std::vector<std::wstring>{L"Crate"});
}

// The parent the link's undo would move the node back to is the one the
// handler deleted: the node stays where the edit put it, in the scene.
TEST_F(NodeDeletedDuringUndo, ANodeWhoseFormerParentWasDeletedStaysWhereItIs) {
  INode* old = MakeNode(L"Old");
  INode* tgt = MakeNode(L"Tgt");
  INode* crate = MakeNode(L"Crate");
  old->AttachChild(tgt);
  const AnimHandle oldHandle = Animatable::GetHandleByAnim(old);
  theHold.Begin();
  old->SetMtl(NewDefaultStdMat(L"Mo"));  // its record keeps Old in memory once deleted
  crate->AttachChild(tgt);
  tgt->SetUserPropBuffer(MSTR(L"x=1"));
  theHold.Accept(L"Edit");

  DeleteOnNextAnnouncement(old);
  ASSERT_TRUE(theHold.Undo());
  ASSERT_TRUE(HandlerRan());
  EXPECT_TRUE(Deleted(oldHandle));
  EXPECT_EQ(tgt->GetParentNode(), crate);
  EXPECT_EQ(UserProps(tgt), L"");
  ASSERT_TRUE(theHold.Redo());
  EXPECT_EQ(tgt->GetParentNode(), crate);
  EXPECT_EQ(UserProps(tgt), L"x=1");
}

// A maker let go of the node in the entry: the undo of that puts the
// deleted node into no slot (which would bring it back to life, and the
// link's restore after it would put it back into the scene).
TEST_F(NodeDeletedDuringUndo, ASlotRestoreDoesNotBringTheDeletedNodeBack) {
  INode* tgt = MakeNode(L"Tgt");
  INode* crate = MakeNode(L"Crate");
  const AnimHandle tgtHandle = Animatable::GetHandleByAnim(tgt);
  MsgRecorder holder(tgt);
  theHold.Begin();
  crate->AttachChild(tgt);
  holder.DeleteReference(0, FALSE);
  tgt->SetUserPropBuffer(MSTR(L"x=1"));
  theHold.Accept(L"Edit");

  DeleteOnNextAnnouncement(tgt);
  ASSERT_TRUE(theHold.Undo());
  ASSERT_TRUE(HandlerRan());
  EXPECT_TRUE(Deleted(tgtHandle));
  EXPECT_EQ(holder.target_, nullptr);
  EXPECT_EQ(SceneNames(), std::vector<std::wstring>{L"Crate"});
  ASSERT_TRUE(theHold.Redo());
  ASSERT_TRUE(theHold.Undo());
  EXPECT_TRUE(Deleted(tgtHandle));
  EXPECT_EQ(holder.target_, nullptr);
  EXPECT_EQ(SceneNames(), std::vector<std::wstring>{L"Crate"});
}

// The undo of a new look-at target would pair the node with its former
// target again, which the handler deleted: the node is left without one.
TEST_F(NodeDeletedDuringUndo, ANodeIsNotPairedWithADeletedFormerTarget) {
  INode* cam = MakeNode(L"Cam");
  INode* old = MakeNode(L"Old");
  INode* aim = MakeNode(L"Aim");
  cam->SetTarget(old);
  theHold.Begin();
  old->SetMtl(NewDefaultStdMat(L"Mo"));  // its record keeps Old in memory once deleted
  cam->SetTarget(aim);
  cam->SetUserPropBuffer(MSTR(L"x=1"));
  theHold.Accept(L"Edit");

  DeleteOnNextAnnouncement(old);
  ASSERT_TRUE(theHold.Undo());
  ASSERT_TRUE(HandlerRan());
  EXPECT_EQ(cam->GetTarget(), nullptr);
  EXPECT_EQ(aim->GetLookatNode(), nullptr);
  ASSERT_TRUE(theHold.Redo());
  EXPECT_EQ(cam->GetTarget(), aim);
}

// The handler runs during the redo of an entry that deletes the node after
// setting its user properties: the redo's deletion finds it gone, and the
// next undo of the entry, which takes back that deletion, does not bring
// back the node the user deleted.
TEST_F(NodeDeletedDuringUndo, AnUndoAfterARedoDoesNotBringBackTheNodeTheRedosHandlerDeleted) {
  Interface* ip = GetCOREInterface();
  INode* tgt = MakeNode(L"Tgt");
  MakeNode(L"Crate");
  const AnimHandle tgtHandle = Animatable::GetHandleByAnim(tgt);
  theHold.Begin();
  tgt->SetUserPropBuffer(MSTR(L"x=1"));
  ip->DeleteNode(tgt);
  theHold.Accept(L"Edit");
  ASSERT_TRUE(theHold.Undo());
  ASSERT_EQ(SceneNames(), (std::vector<std::wstring>{L"Tgt", L"Crate"}));

  DeleteOnNextAnnouncement(tgt);
  ASSERT_TRUE(theHold.Redo());
  ASSERT_TRUE(HandlerRan());
  EXPECT_TRUE(Deleted(tgtHandle));
  ASSERT_TRUE(theHold.Undo());
  EXPECT_TRUE(Deleted(tgtHandle));
  EXPECT_EQ(SceneNames(), std::vector<std::wstring>{L"Crate"});
}

}  // namespace
