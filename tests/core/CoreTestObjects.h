// Small host objects for the tests of the core utilities: a reference
// target with chosen ids and slots that records the messages it hears and
// whose transfer answer (or failure) a test sets, and a fixture that frees
// whatever such objects are still alive when a test ends.
#pragma once

#include <functional>
#include <stdexcept>
#include <utility>
#include <vector>

#include "Animatable.h"
#include "FunctionPublishing.h"
#include "HostFixture.h"
#include "Object.h"
#include "ReferenceTarget.h"

namespace coretest {

// A host object of chosen ids and slots (Base: ReferenceTarget or an
// object family) that records the messages it hears and whose transfer
// answer or failure, copy answer and interfaces a test sets.
template <class Base>
class Configurable : public Base {
 public:
  enum class Failure { None, MaxException, Other };

  Configurable(SClass_ID sc, Class_ID cid, int slots = 0) : refs(static_cast<size_t>(slots)), sc_(sc), cid_(cid) {}

  SClass_ID SuperClassID() override { return sc_; }
  Class_ID ClassID() override { return cid_; }
  void GetClassName(WStr& s, bool) const override {
    if (nameThrows) throw MAXException(L"no class name", 0);
    s = name;
  }

  int NumRefs() override { return static_cast<int>(refs.size()); }
  RefTargetHandle GetReference(int i) override {
    return i >= 0 && i < NumRefs() ? refs[static_cast<size_t>(i)] : nullptr;
  }
  void SetReference(int i, RefTargetHandle t) override {
    if (failSetReference) throw MAXException(L"slot refused", 0);
    if (i >= 0 && i < NumRefs()) refs[static_cast<size_t>(i)] = t;
  }
  BOOL CanTransferReference(int i) override {
    if (transferFailure == Failure::MaxException) throw MAXException(failureText, 0);
    if (transferFailure == Failure::Other) throw std::runtime_error("not a host exception");
    return canTransfer;
  }
  RefResult NotifyRefChanged(const Interval&, RefTargetHandle, PartID&, RefMessage message, BOOL) override {
    heard.push_back(message);
    return REF_SUCCEED;
  }
  BOOL CanCopyAnim() override { return canCopy; }
  BOOL IsRefMaker() override { return isRefMaker; }
  FPInterface* GetInterface(Interface_ID id) override {
    for (auto& [iid, fpi] : interfaces)
      if (iid == id) return fpi;
    return nullptr;
  }
  void* GetInterface(ULONG id) override {
    for (ULONG n : numberedInterfaces)
      if (n == id) return this;
    return nullptr;
  }

  WStr name = L"TestTarget";
  bool nameThrows = false;
  bool failSetReference = false;
  BOOL canTransfer = TRUE;
  Failure transferFailure = Failure::None;
  WStr failureText = L"transfer failed";
  BOOL canCopy = TRUE;
  BOOL isRefMaker = TRUE;
  std::vector<std::pair<Interface_ID, FPInterface*>> interfaces;
  std::vector<ULONG> numberedInterfaces;
  std::vector<RefTargetHandle> refs;
  std::vector<RefMessage> heard;

 private:
  SClass_ID sc_;
  Class_ID cid_;
};

using TestTarget = Configurable<ReferenceTarget>;

class TestObject : public Configurable<GeomObject> {
 public:
  using Configurable<GeomObject>::Configurable;
  ObjectState Eval(TimeValue) override { return ObjectState(this); }
};

// An interface that answers nothing: enough for "does it answer this id".
class EmptyInterface : public FPMixinInterface {
 public:
  FPInterfaceDesc* GetDesc() override { return nullptr; }
};

// Every test starts from the host right after start-up; objects a test
// makes with Make are deleted at its end unless the host deleted them.
class CoreFixture : public HostFixture {
 protected:
  void TearDown() override {
    for (auto it = made_.rbegin(); it != made_.rend(); ++it) {
      if (auto* alive = dynamic_cast<ReferenceMaker*>(Animatable::GetAnimByHandle(*it))) alive->DeleteMe();
    }
    made_.clear();
  }

  template <class T, class... Args>
  T* Make(Args&&... args) {
    T* obj = new T(std::forward<Args>(args)...);
    if constexpr (std::is_base_of_v<ReferenceTarget, T>) obj->HoldInScene();
    made_.push_back(obj->GetHandle());
    return obj;
  }
  // Frees an object at the test's end (one the host made).
  template <class T>
  T* Keep(T* obj) {
    made_.push_back(obj->GetHandle());
    return obj;
  }

 private:
  std::vector<AnimHandle> made_;
};

}  // namespace coretest
