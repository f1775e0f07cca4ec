// The scene the parameter-block record tests work on: a referenced node
// whose object keeps its parameters in blocks (a version-2 block with every
// value type and an older block), optionally with a custom attribute whose
// own version-2 block has tables; its file for reloads; and the reload
// itself as the plug-in runs it (a fresh merge, the records re-applied to
// it while the load operation runs, the old node deleted). After every
// step the tests compare the flags of all records of the reference: the
// user's edits are marked, nothing else is.
#pragma once

#include <functional>
#include <map>
#include <string>

#include "Hold.h"
#include "INodeTab.h"
#include "Mtl.h"
#include "ParamSample.h"
#include "SceneFile.h"
#include "core/OperationState.h"
#include "core/VantorelNotifyCodes.h"
#include "refanim_kinds/RefAnimPblock.h"
#include "refanim_kinds/RefAnimPblock2.h"
#include "tests/model/ModelTestScene.h"

namespace pbtest {

using testsupport::SampleAttrib;
using testsupport::SampleObject;

// Every record of the reference by its place ("Sample01:BO/Parameters"),
// with its flag byte; a second record at one place is "...#2".
using FlagMap = std::map<std::string, int>;

class ParamBlockScene : public modeltest::SceneFixture {
 protected:
  void SetUp() override {
    SceneFixture::SetUp();
    SampleObject::Register();
    SampleAttrib::Register();
    source_ = FilePath("source.max");
  }

  // The source: the sample node, with the attribute when asked; edit
  // changes its values before it is written.
  void WriteSource(const std::function<void(SampleObject*)>& edit = {}, bool withAttribute = false) {
    auto* object = new SampleObject(FALSE);
    if (withAttribute) {
      object->AllocCustAttribContainer();
      object->GetCustAttribContainer()->AppendCustAttrib(new SampleAttrib(FALSE));
    }
    if (edit) edit(object);
    INode* node = GetCOREInterface()->CreateObjectNode(object, L"Sample01");
    INodeTab nodes;
    nodes.Append(node);
    host::SaveNodes(nodes, source_);
    GetCOREInterface()->DeleteNode(node);
  }

  // Merges the source and references its node.
  void ReferenceSource() {
    helper_ = MakeHelper(L"Ref");
    node_ = MergeSource();
    ASSERT_NE(node_, nullptr);
    record_ = helper_->CreateRefNode(node_);
    ASSERT_NE(record_, nullptr);
    baseline_ = Flags();
  }

  INode* MergeSource() {
    INodeTab merged;
    host::MergeScene(source_, host::MergeOptions(), &merged);
    return merged.Count() == 1 ? merged[0] : nullptr;
  }

  void Reload() {
    INode* fresh = MergeSource();
    ASSERT_NE(fresh, nullptr);
    {
      // The update deletes the record's old node itself.
      OperationPhaseScope load(VT_PHASE_LOAD);
      record_->Update(fresh);
    }
    BroadcastNotification(NOTIFY_VT_OPERATION_END);
    node_ = fresh;
  }

  void SaveAndOpen() {
    WStr path = FilePath("scene.max");
    host::SaveScene(path);
    host::OpenScene(path);
    INode* helperNode = GetCOREInterface()->GetINodeByName(L"Ref");
    ASSERT_NE(helperNode, nullptr);
    helper_ = dynamic_cast<VantorelHelper*>(helperNode->GetObjectRef());
    ASSERT_NE(helper_, nullptr);
    ASSERT_EQ(helper_->NumRefNodes(), 1);
    record_ = helper_->GetRefNode(0);
    node_ = record_->GetNode();
    ASSERT_NE(node_, nullptr);
  }

  // One undoable user step.
  static void UserEdit(const std::function<void()>& edit) {
    theHold.Begin();
    edit();
    theHold.Accept(L"Edit");
  }

  FlagMap Flags() const {
    FlagMap flags;
    for (RefAnim* record : record_->GetRefAnims()) {
      if (!record) continue;
      std::string key = "Sample01:";
      for (int i = 0; i < record->GetPathSize(); ++i) key += (i ? "/" : "") + record->GetPathItem(i).ToUTF8();
      std::string unique = key;
      for (int n = 2; flags.count(unique); ++n) unique = key + "#" + std::to_string(n);
      flags[unique] = record->GetFlags();
    }
    return flags;
  }
  FlagMap BaselineWith(std::initializer_list<std::pair<const std::string, int>> marks) const {
    FlagMap expected = baseline_;
    for (const auto& mark : marks) expected[mark.first] = mark.second;
    return expected;
  }

  SampleObject* Object() const { return dynamic_cast<SampleObject*>(BaseObjectOf(node_)); }
  IParamBlock2* Block() const { return Object()->GetParamBlock(0); }
  IParamBlock* OldBlock() const { return Object()->OldBlock(); }
  SampleAttrib* Attribute() const {
    ICustAttribContainer* container = Object()->GetCustAttribContainer();
    return container && container->GetNumCustAttribs() > 0 ? dynamic_cast<SampleAttrib*>(container->GetCustAttrib(0))
                                                           : nullptr;
  }
  IParamBlock2* AttributeBlock() const { return Attribute() ? Attribute()->GetParamBlock(0) : nullptr; }

  template <class R>
  R* RecordOf(Animatable* anim) const {
    for (RefAnim* record : record_->GetRefAnims())
      if (record && record->GetAnim() == anim) return dynamic_cast<R*>(record);
    return nullptr;
  }
  RefAnimPblock2* BlockRecord() const { return RecordOf<RefAnimPblock2>(Block()); }

  // A block's level is named after the block.
  static inline const std::string kBlock = "Sample01:BO/SampleParams";
  static inline const std::string kOldBlock = "Sample01:BO/OldParameters";

  WStr source_;
  VantorelHelper* helper_ = nullptr;
  INode* node_ = nullptr;
  RefNode* record_ = nullptr;
  FlagMap baseline_;
};

}  // namespace pbtest
