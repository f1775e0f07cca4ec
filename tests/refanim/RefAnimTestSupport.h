// Small things the record tests share: a fixture that starts every test
// from the host after start-up with no plug-in operation running and frees
// what a test made, a maker that records what it hears, and builders of
// host objects (controllers, nodes, classes described by data).
#pragma once

#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "ConfigurableClass.h"
#include "Control.h"
#include "CreateInstance.h"
#include "HostFixture.h"
#include "INode.h"
#include "Interface.h"
#include "StdObjects.h"
#include "core/OperationState.h"
#include "refanim/RefAnim.h"
#include "refanim/RefAnimFactory.h"
#include "refanim/ReplacementPrimitives.h"

namespace refanimtest {

// A maker with a number of slots that records the messages it hears (and
// their part ids) and whose transfer answer a test sets; it can also throw
// from its transfer query.
class RecordingMaker : public ReferenceTarget {
 public:
  explicit RecordingMaker(int slots = 1) : refs(static_cast<size_t>(slots), nullptr) {}
  ~RecordingMaker() override { DeleteAllRefsFromMe(); }
  Class_ID ClassID() override { return Class_ID(0x7e5aa001, 1); }
  SClass_ID SuperClassID() override { return REF_TARGET_CLASS_ID; }
  int NumRefs() override { return static_cast<int>(refs.size()); }
  RefTargetHandle GetReference(int i) override {
    return i >= 0 && i < NumRefs() ? refs[static_cast<size_t>(i)] : nullptr;
  }
  void SetReference(int i, RefTargetHandle t) override {
    if (i >= 0 && i < NumRefs()) refs[static_cast<size_t>(i)] = t;
  }
  BOOL CanTransferReference(int) override {
    if (throwOnTransfer) throw MAXException(L"transfer refused", 0);
    return canTransfer;
  }
  RefResult NotifyRefChanged(const Interval&, RefTargetHandle, PartID& partID, RefMessage message, BOOL) override {
    heard.emplace_back(message, partID);
    return REF_STOP;
  }

  std::vector<RefTargetHandle> refs;
  std::vector<std::pair<RefMessage, PartID>> heard;
  BOOL canTransfer = TRUE;
  bool throwOnTransfer = false;
};

class RefAnimFixture : public HostFixture {
 protected:
  void SetUp() override {
    HostFixture::SetUp();
    ResetGlobals();
  }
  void TearDown() override {
    ResetGlobals();
    for (auto it = made_.rbegin(); it != made_.rend(); ++it)
      if (auto* alive = dynamic_cast<ReferenceMaker*>(Animatable::GetAnimByHandle(*it))) alive->DeleteMe();
    made_.clear();
  }

  static void ResetGlobals() {
    SetOperationPhase(VT_PHASE_NONE);
    SetIgnoringAnimChanges(FALSE);
    SetReplacingAnim(0);
    ResetIKGuard();
  }

  // The object is freed at the test's end unless the host freed it. With
  // pin it is held by the scene meanwhile, so moving references never
  // deletes it.
  template <class T>
  T* Keep(T* obj, bool pin = true) {
    if constexpr (std::is_base_of_v<ReferenceTarget, T>)
      if (pin) obj->HoldInScene();
    made_.push_back(obj->GetHandle());
    return obj;
  }

  RefAnim* NewRecord() { return Keep(new RefAnim); }

  static Control* NewFloat(float value = 0.0f) {
    auto* c = static_cast<Control*>(CreateInstance(CTRL_FLOAT_CLASS_ID, FLOAT_CONTROL_CLASS_ID));
    c->SetValue(0, &value);
    return c;
  }
  static float FloatValue(Control* c) {
    float v = 0;
    Interval valid = FOREVER;
    c->GetValue(0, &v, valid);
    return v;
  }
  static Control* NewPoint3() {
    return static_cast<Control*>(CreateInstance(CTRL_POINT3_CLASS_ID, POINT3_CONTROL_CLASS_ID));
  }
  static INode* NewBoxNode(const MCHAR* name) {
    auto* box = static_cast<Object*>(CreateInstance(GEOMOBJECT_CLASS_ID, BOXOBJ_CLASS_ID));
    return GetCOREInterface()->CreateObjectNode(box, name);
  }
  static ReferenceTarget* NewConfigurable(const host::ConfigurableClassSpec& spec) {
    return host::CreateConfigurable(spec);
  }
  // A record of anim with a one-level path.
  RefAnim* NewRecordOf(ReferenceTarget* anim, const MCHAR* item = L"Item", int number = 1) {
    RefAnim* record = NewRecord();
    Tab<WStr*> path;
    path.Append(new WStr(item));
    record->SetPath(path);
    Tab<int> numbers;
    numbers.Append(number);
    record->SetPathByNumber(numbers, FALSE);
    if (anim) record->ReplaceReference(0, anim);
    return record;
  }

 private:
  std::vector<AnimHandle> made_;
};

// A path of items and numbers for a record.
inline void SetRecordPath(RefAnim* record, std::initializer_list<const MCHAR*> items,
                          std::initializer_list<int> numbers) {
  Tab<WStr*> path;
  for (const MCHAR* item : items) path.Append(new WStr(item));
  record->SetPath(path);
  Tab<int> n;
  for (int v : numbers) n.Append(v);
  record->SetPathByNumber(n, FALSE);
}

inline std::vector<int> Numbers(const Tab<int>& tab) { return std::vector<int>(tab.begin(), tab.end()); }

}  // namespace refanimtest
