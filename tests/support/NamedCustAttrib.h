// A custom attribute with a name of its own and one float controller shown
// as its sub-anim "Amount", of a class registered with the host so scene
// files hold it. It cannot be copied, so the plug-in gives it a record of
// its own.
#pragma once

#include <vector>

#include "ChunkIO.h"
#include "Control.h"
#include "CreateInstance.h"
#include "CustAttrib.h"
#include "PluginLoader.h"
#include "RemapDir.h"
#include "StdClassDesc.h"
#include "SuperClassIds.h"

namespace testsupport {

class NamedCustAttrib : public CustAttrib {
 public:
  static constexpr Class_ID kClassID{0x7e5ab0a1, 0x1};

  explicit NamedCustAttrib(const WStr& name = WStr()) : name_(name) {}
  ~NamedCustAttrib() override { DeleteAllRefsFromMe(); }

  Class_ID ClassID() override { return kClassID; }
  void GetClassName(WStr& s, bool localized = true) const override { s = L"NamedAttrib"; }
  const MCHAR* GetName(bool localized = true) override { return name_.data(); }
  BOOL CanCopyAnim() override { return FALSE; }
  int NumRefs() override { return 1; }
  RefTargetHandle GetReference(int i) override { return i == 0 ? amount_ : nullptr; }
  void SetReference(int i, RefTargetHandle t) override {
    if (i == 0) amount_ = t;
  }
  int NumSubs() override { return 1; }
  Animatable* SubAnim(int i) override { return i == 0 ? amount_ : nullptr; }
  WStr SubAnimName(int i, bool localized = true) override { return i == 0 ? WStr(L"Amount") : WStr(); }
  int SubNumToRefNum(int subNum) override { return subNum == 0 ? 0 : -1; }
  RefTargetHandle Clone(RemapDir& remap) override {
    auto* copy = new NamedCustAttrib(name_);
    if (amount_) copy->ReplaceReference(0, remap.CloneRef(amount_));
    BaseClone(this, copy, remap);
    return copy;
  }
  IOResult Save(ISave* isave) override { return host::WriteStringChunk(isave, kNameChunk, name_); }
  IOResult Load(ILoad* iload) override {
    IOResult res;
    while ((res = iload->OpenChunk()) == IO_OK) {
      IOResult read = iload->CurChunkID() == kNameChunk ? iload->ReadWStringChunk(name_) : IO_OK;
      iload->CloseChunk();
      if (read != IO_OK) return read;
    }
    return res == IO_END ? IO_OK : res;
  }

  Control* Amount() { return static_cast<Control*>(amount_); }
  float AmountValue() {
    float v = 0;
    Interval valid = FOREVER;
    if (Control* c = Amount()) c->GetValue(0, &v, valid);
    return v;
  }

  // Registers the class once per process.
  static void Register() {
    static bool done = [] {
      static host::StdClassDesc desc(CUST_ATTRIB_CLASS_ID, kClassID, L"NamedAttrib", L"Test",
                                     [](BOOL) -> void* { return static_cast<Animatable*>(new NamedCustAttrib()); });
      host::RegisterHostClass(&desc);
      return true;
    }();
    (void)done;
  }
  // A new attribute named name whose Amount controller holds value.
  static NamedCustAttrib* Make(const WStr& name, float value = 0.0f) {
    Register();
    auto* attribute = new NamedCustAttrib(name);
    auto* amount = static_cast<Control*>(CreateInstance(CTRL_FLOAT_CLASS_ID, FLOAT_CONTROL_CLASS_ID));
    amount->SetValue(0, &value);
    attribute->ReplaceReference(0, amount);
    return attribute;
  }

 private:
  static constexpr USHORT kNameChunk = 1;
  WStr name_;
  ReferenceTarget* amount_ = nullptr;
};

// The names of anim's custom attributes, in container order.
inline std::vector<WStr> AttributeNames(Animatable* anim) {
  std::vector<WStr> names;
  ICustAttribContainer* container = anim ? anim->GetCustAttribContainer() : nullptr;
  for (int i = 0; container && i < container->GetNumCustAttribs(); ++i) {
    CustAttrib* attribute = container->GetCustAttrib(i);
    names.push_back(attribute ? WStr(attribute->GetName(false)) : WStr(L"<empty>"));
  }
  return names;
}

}  // namespace testsupport
