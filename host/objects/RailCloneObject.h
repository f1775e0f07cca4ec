// The RailClone object of another product (superclass 0x10): four
// parameter blocks (slots 0 to 3; block 3's int parameter 0 is the style
// state the product keeps), the node of the rail it follows (slot 4) and
// its style, which the user edits in the product's window titled "Style
// Editor". A new style tells the dependents REFMSG_CHANGE (all parts); it
// is undoable and saved.
#pragma once

#include "INode.h"
#include "Object.h"

class IParamBlock2;

constexpr Class_ID RAILCLONE_OBJECT_CLASS_ID(0x39712def, 0x10a72959);
constexpr int kRailCloneNumBlocks = 4;
constexpr int kRailCloneRailSlot = 4;
// Parameter ids: block 0 "segments", block 1 "proxy", block 2
// "renderMode", block 3 "styleState" (each the block's parameter 0).
constexpr short kRailCloneBlockParam = 0;

class HOST_API RailCloneObject : public GeomObject {
 public:
  RailCloneObject();
  ~RailCloneObject() override;
  Class_ID ClassID() override { return RAILCLONE_OBJECT_CLASS_ID; }
  void GetClassName(WStr& s, bool localized = true) const override { s = L"RailClone Pro"; }
  void InitNodeName(WStr& s) override { s = L"RailClone"; }
  ObjectState Eval(TimeValue t) override { return ObjectState(this); }

  const WStr& GetStyle() const { return style_; }
  void SetStyle(const WStr& style);
  INode* GetRailNode() const { return rail_; }
  void SetRailNode(INode* node);

  int NumRefs() override { return kRailCloneNumBlocks + 1; }
  RefTargetHandle GetReference(int i) override;
  void SetReference(int i, RefTargetHandle rtarg) override;
  int NumSubs() override { return kRailCloneNumBlocks; }
  Animatable* SubAnim(int i) override;
  WStr SubAnimName(int i, bool localized = true) override;
  int SubNumToRefNum(int subNum) override { return subNum >= 0 && subNum < kRailCloneNumBlocks ? subNum : -1; }
  int NumParamBlocks() override { return kRailCloneNumBlocks; }
  IParamBlock2* GetParamBlock(int i) override;
  IParamBlock2* GetParamBlockByID(BlockID id) override { return GetParamBlock(id); }
  RefTargetHandle Clone(RemapDir& remap) override;
  IOResult Save(ISave* isave) override;
  IOResult Load(ILoad* iload) override;

 private:
  IParamBlock2* blocks_[kRailCloneNumBlocks] = {};
  INode* rail_ = nullptr;
  WStr style_;
};

namespace host {
HOST_API void RegisterRailCloneObjectClass();
}  // namespace host
