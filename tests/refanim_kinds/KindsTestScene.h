// The scene the custom-attribute and container record tests work on: a
// referenced box node (with a bend modifier and a material) whose object
// carries named custom attributes, or a node whose object is a Container
// helper; its file for reloads, saved before the user edits anything; and
// the reload itself, as the plug-in runs it: a fresh merge of the file, the
// records re-applied to it while the load operation runs.
#pragma once

#include <initializer_list>
#include <vector>

#include "ContainerHelper.h"
#include "INodeTab.h"
#include "NamedCustAttrib.h"
#include "SceneFile.h"
#include "core/OperationState.h"
#include "tests/model/ModelTestScene.h"

namespace kindstest {

using testsupport::AttributeNames;
using testsupport::NamedCustAttrib;

class KindsScene : public modeltest::SceneFixture {
 protected:
  // The box node's object gets the named attributes, the one at index i
  // with the value i + 1.
  INode* MakeItem(std::initializer_list<const MCHAR*> names, const MCHAR* nodeName = L"Box01") {
    INode* node = MakeBoxNode(nodeName);
    if (names.size() == 0) return node;
    Object* box = BaseObjectOf(node);
    box->AllocCustAttribContainer();
    float value = 1;
    for (const MCHAR* name : names)
      box->GetCustAttribContainer()->AppendCustAttrib(NamedCustAttrib::Make(name, value++));
    return node;
  }
  INode* MakeContainerNode(const MCHAR* nodeName = L"Container01") {
    auto* container = static_cast<Object*>(CreateInstance(HELPER_CLASS_ID, CONTAINER_CLASS_ID));
    return GetCOREInterface()->CreateObjectNode(container, nodeName);
  }
  // Saves node alone as file.
  WStr SaveItem(INode* node, const char* file) {
    WStr path = FilePath(file);
    INodeTab nodes;
    nodes.Append(node);
    host::SaveNodes(nodes, path);
    return path;
  }
  RefNode* Reference(INode* node) {
    if (!helper_) helper_ = MakeHelper();
    return helper_->CreateRefNode(node);
  }
  // A fresh copy of the item from its file, the records re-applied to it.
  static INode* Reload(RefBase* owner, const WStr& path) {
    INodeTab merged;
    host::MergeScene(path, host::MergeOptions(), &merged);
    if (merged.Count() != 1) return nullptr;
    OperationPhaseScope load(VT_PHASE_LOAD);
    owner->Update(merged[0]);
    return merged[0];
  }

  static ICustAttribContainer* Attributes(INode* node) { return BaseObjectOf(node)->GetCustAttribContainer(); }
  static NamedCustAttrib* Attribute(INode* node, const MCHAR* name) {
    ICustAttribContainer* container = Attributes(node);
    for (int i = 0; container && i < container->GetNumCustAttribs(); ++i)
      if (WStr(container->GetCustAttrib(i)->GetName(false)) == WStr(name))
        return dynamic_cast<NamedCustAttrib*>(container->GetCustAttrib(i));
    return nullptr;
  }
  static std::vector<WStr> NamesOf(INode* node) { return AttributeNames(BaseObjectOf(node)); }
  static RefAnim* RecordOf(RefBase* owner, Animatable* anim) {
    for (RefAnim* record : owner->GetRefAnims())
      if (record && record->GetAnim() == anim) return record;
    return nullptr;
  }
  static RefAnim* RecordFlagged(RefBase* owner, int flag) {
    for (RefAnim* record : owner->GetRefAnims())
      if (record && record->TestFlag(static_cast<BYTE>(flag))) return record;
    return nullptr;
  }
  static std::vector<int> Numbers(RefAnim* record) {
    std::vector<int> out;
    for (int n : record->GetPathByNumber()) out.push_back(n);
    return out;
  }
  static IContainerObject* ContainerOf(Animatable* anim) {
    return anim ? dynamic_cast<IContainerObject*>(anim->GetInterface(IID_CONTAINER)) : nullptr;
  }

  VantorelHelper* helper_ = nullptr;
};

}  // namespace kindstest
