// Small configurable reference targets for the reference-system tests: a
// named object with a slot table, a chosen superclass, per-target weak
// references, per-slot transfer vetoes and a hook that runs while it is
// being notified. Every message it hears and its destruction go to one log.
#pragma once

#include <cstdio>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "DependentIterator.h"
#include "HostFixture.h"
#include "Hold.h"
#include "RemapDir.h"

namespace reftest {

inline std::vector<std::string>& Log() {
  static std::vector<std::string> log;
  return log;
}

class TestRef;
inline std::string NameOf(ReferenceTarget* t);

class TestRef : public ReferenceTarget {
 public:
  explicit TestRef(std::string name, int numRefs = 0, SClass_ID sc = REF_TARGET_CLASS_ID)
      : name(std::move(name)), sclass(sc), refs(static_cast<size_t>(numRefs), nullptr) {
    ++Live();
  }
  ~TestRef() override {
    Log().push_back("~" + name);
    if (clearRefsInDestructor) DeleteAllRefsFromMe();
    --Live();
  }

  static int& Live() {
    static int live = 0;
    return live;
  }

  SClass_ID SuperClassID() override { return sclass; }
  Class_ID ClassID() override { return Class_ID(0x7e57, 1); }
  void GetClassName(WStr& s, bool) const override { s = WStr::FromUTF8(name); }

  int NumRefs() override { return static_cast<int>(refs.size()); }
  RefTargetHandle GetReference(int i) override {
    return i >= 0 && i < NumRefs() ? refs[static_cast<size_t>(i)] : nullptr;
  }
  void SetReference(int i, RefTargetHandle t) override {
    if (i >= 0 && i < NumRefs()) refs[static_cast<size_t>(i)] = t;
  }

  RefResult NotifyRefChanged(const Interval&, RefTargetHandle hTarget, PartID& partID, RefMessage message,
                             BOOL) override {
    lastPart = partID;
    Log().push_back(name + "<-" + NameOf(hTarget) + ":" + Code(message));
    if (onMessage) onMessage(this, hTarget, message, partID);
    return answer;
  }

  BOOL IsRealDependency(ReferenceTarget* t) override { return weak.count(t) ? FALSE : TRUE; }
  BOOL CanTransferReference(int i) override { return noTransfer.count(i) ? FALSE : TRUE; }

  RefTargetHandle Clone(RemapDir& remap) override {
    auto* copy = new TestRef(name + "'", NumRefs(), sclass);
    if (onClone) onClone(this, copy, remap);
    host::CloneRealReferences(this, copy, remap);
    BaseClone(this, copy, remap);
    return copy;
  }

  static std::string Code(RefMessage m) {
    switch (m) {
      case REFMSG_CHANGE: return "change";
      case REFMSG_TARGET_DELETED: return "deleted";
      case REFMSG_SUBANIM_STRUCTURE_CHANGED: return "structure";
      default: {
        char buf[32];
        std::snprintf(buf, sizeof buf, "0x%X", m);
        return buf;
      }
    }
  }

  std::string name;
  SClass_ID sclass;
  std::vector<ReferenceTarget*> refs;
  RefResult answer = REF_SUCCEED;
  std::set<ReferenceTarget*> weak;  // references that keep nothing alive
  std::set<int> noTransfer;         // slots that refuse a transfer
  bool clearRefsInDestructor = true;
  PartID lastPart = 0;
  std::function<void(TestRef* self, ReferenceTarget* from, RefMessage message, PartID& partID)> onMessage;
  std::function<void(TestRef* self, TestRef* copy, RemapDir& remap)> onClone;
};

inline std::string NameOf(ReferenceTarget* t) {
  if (!t) return "null";
  auto* r = dynamic_cast<TestRef*>(t);
  return r ? r->name : "?";
}

// Every test starts from a reset host and ends with every test object
// freed: objects still alive are deleted through the host, and a leak or
// a double free shows as a wrong live count.
class RefFixture : public HostFixture {
 protected:
  void SetUp() override {
    HostFixture::SetUp();
    Log().clear();
    baseLive_ = TestRef::Live();
  }
  void TearDown() override {
    // The hooks may point at locals of the finished test body.
    for (AnimHandle h : made_)
      if (auto* r = dynamic_cast<TestRef*>(Animatable::GetAnimByHandle(h))) r->onMessage = nullptr, r->onClone = nullptr;
    theHold.Reset();
    for (AnimHandle h : made_)
      if (auto* a = dynamic_cast<ReferenceMaker*>(Animatable::GetAnimByHandle(h))) {
        if (auto* t = dynamic_cast<ReferenceTarget*>(a)) t->ReleaseFromScene(), t->ClearAFlag(A_LOCK_TARGET);
        a->DeleteMe();
      }
    EXPECT_EQ(TestRef::Live(), baseLive_) << "test objects leaked or freed twice";
  }

  TestRef* Make(const std::string& name, int numRefs = 0, SClass_ID sc = REF_TARGET_CLASS_ID) {
    auto* r = new TestRef(name, numRefs, sc);
    made_.push_back(r->GetHandle());
    return r;
  }
  static bool Alive(TestRef* r, AnimHandle h) { return Animatable::GetAnimByHandle(h) == r; }
  static bool Freed(const std::string& name) {
    for (const auto& l : Log())
      if (l == "~" + name) return true;
    return false;
  }
  // The log lines that are not destructions.
  static std::vector<std::string> Messages() {
    std::vector<std::string> out;
    for (const auto& l : Log())
      if (l.empty() || l[0] != '~') out.push_back(l);
    return out;
  }

 private:
  std::vector<AnimHandle> made_;
  int baseLive_ = 0;
};

}  // namespace reftest
