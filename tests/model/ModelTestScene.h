// A small referenced scene for the reference-model and engine tests: a box
// node (parametric box object with a bend modifier, a position/rotation/scale
// transform controller and a standard material) owned by a reference helper
// whose node sits in the scene as well.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <initializer_list>
#include <string>
#include <unistd.h>

#include "ConfigurableClass.h"
#include "Control.h"
#include "CreateInstance.h"
#include "CustAttrib.h"
#include "HostFixture.h"
#include "INode.h"
#include "Interface.h"
#include "MaxScript.h"
#include "Modifier.h"
#include "Mtl.h"
#include "SceneFile.h"
#include "StdObjects.h"
#include "SuperClassIds.h"
#include "engine/EngineNotifications.h"
#include "engine/LoadingStack.h"
#include "engine/VantorelHelper.h"
#include "model/RefNode.h"
#include "refanim/RefAnim.h"

namespace modeltest {

class SceneFixture : public HostFixture {
 protected:
  void SetUp() override {
    HostFixture::SetUp();
    // The host's test reset drops every notification registration; the
    // engine's table flag is put in step with that, as a file pre-open would.
    UnregisterEngineNotifications();
    ClearLoadingStack();
    dir_ = std::filesystem::temp_directory_path() /
           ("vt_model_" + std::to_string(::getpid()) + "_" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::create_directories(dir_);
  }
  void TearDown() override {
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
  }

  WStr FilePath(const char* name) const { return WStr::FromUTF8((dir_ / name).string()); }

  // A helper on a node of its own, named name. The records' tests write and
  // open their scenes as they stand: the engine's save handling (which takes
  // the content of references that are not persisted out of the file) and
  // its reload decision after an open are left to the tests that ask for
  // them (engineFileHandling_).
  VantorelHelper* MakeHelper(const MCHAR* name = L"Ref") {
    auto* helper = new VantorelHelper(FALSE);
    helperNode_ = GetCOREInterface()->CreateObjectNode(helper, name);
    if (!engineFileHandling_) {
      LeaveSavesAlone(nullptr, nullptr);
      RegisterNotification(&LeaveOpensAlone, nullptr, NOTIFY_FILE_POST_OPEN);
    }
    return helper;
  }
  static void LeaveSavesAlone(void*, NotifyInfo*) {
    UnRegisterNotification(&PreSave, nullptr, NOTIFY_FILE_SAVE_WRITING);
    UnRegisterNotification(&PostSave, nullptr, NOTIFY_FILE_POST_SAVE);
  }
  // Runs before the engine's post-open handlers (registered earlier): the
  // opened helpers keep what the file holds, and later saves stay plain.
  static void LeaveOpensAlone(void*, NotifyInfo*) {
    UnRegisterNotification(&OnPostOpenReload, nullptr, NOTIFY_FILE_POST_OPEN);
    UnRegisterNotification(&OnPostOpenReload, nullptr, VT_HOST_NOTIFY_MERGE_DONE);
    GetPendingHelpers().ZeroCount();
    LeaveSavesAlone(nullptr, nullptr);
  }

  // Box node with a bend modifier and a standard material.
  INode* MakeBoxNode(const MCHAR* name = L"Box01") {
    auto* box = static_cast<Object*>(CreateInstance(GEOMOBJECT_CLASS_ID, BOXOBJ_CLASS_ID));
    INode* node = GetCOREInterface()->CreateObjectNode(box, name);
    auto* bend = static_cast<Modifier*>(CreateInstance(OSM_CLASS_ID, BENDOSM_CLASS_ID));
    GetCOREInterface()->AddModifier(*node, *bend);
    auto* mtl = static_cast<Mtl*>(CreateInstance(MATERIAL_CLASS_ID, STDMAT_CLASS_ID));
    mtl->SetName(L"Wood");
    node->SetMtl(mtl);
    return node;
  }

  // A custom attribute that cannot be copied (so it gets a record of its
  // own) showing one float controller as its sub-anim "Amount".
  static CustAttrib* MakeAttribute() {
    host::ConfigurableClassSpec spec;
    spec.superClassID = CUST_ATTRIB_CLASS_ID;
    spec.classID = Class_ID(0x7e5a0001, 0x1);
    spec.className = L"TestAttrib";
    spec.numRefs = 1;
    spec.subAnims = {{L"Amount", 0}};
    spec.canCopyAnim = FALSE;
    auto* attribute = static_cast<CustAttrib*>(host::CreateConfigurable(spec));
    attribute->ReplaceReference(0, static_cast<ReferenceTarget*>(CreateInstance(CTRL_FLOAT_CLASS_ID, FLOAT_CONTROL_CLASS_ID)));
    return attribute;
  }

  static Object* BaseObjectOf(INode* node) { return node->GetObjectRef()->FindBaseObject(); }
  static Control* PositionOf(INode* node) { return node->GetTMController()->GetPositionController(); }

  // The record at exactly these path numbers, or null.
  static RefAnim* RecordAt(RefBase* owner, std::initializer_list<int> numbers) {
    for (RefAnim* record : owner->GetRefAnims()) {
      if (!record) continue;
      Tab<int> path = record->GetPathByNumber();
      if (path.Count() != static_cast<int>(numbers.size())) continue;
      int i = 0;
      bool same = true;
      for (int n : numbers) same = same && path[i++] == n;
      if (same) return record;
    }
    return nullptr;
  }
  static int CountRecords(RefBase* owner) {
    int n = 0;
    for (RefAnim* record : owner->GetRefAnims()) n += record ? 1 : 0;
    return n;
  }
  // Runs script as a user would and answers its result; a script error
  // fails the test with the script and the listener's output.
  static FPValue Run(const WStr& script) {
    FPValue result;
    EXPECT_TRUE(ExecuteMAXScriptScript(script.data(), MAXScript::ScriptSource::NonEmbedded, FALSE, &result, FALSE))
        << script.ToUTF8() << "\n"
        << host::ListenerText().ToUTF8();
    return result;
  }

  INode* helperNode_ = nullptr;
  std::filesystem::path dir_;
  bool engineFileHandling_ = false;
};

}  // namespace modeltest
