// Custom attributes that users define in scripts: a definition is a name
// and a few parameters (each a name, a type, float or integer, and a
// default value); every attribute made from it holds its own values in an
// older-form parameter block (ParamBlock.h), its one sub-anim. The block
// saves the parameters' types and names with their values, so a scene file
// brings the attribute back without the definition having been made in
// that session. Values change through the block: undoable, announced as
// the block's REFMSG_CHANGE.
#pragma once

#include <vector>

#include "CustAttrib.h"
#include "ParamBlock.h"

constexpr Class_ID SCRIPTED_CUSTATTRIB_CLASS_ID(0x4f2c61d7, 0x1b8e3a05);

// One parameter of a definition. type is the older block's: TYPE_FLOAT or
// TYPE_INT.
struct AttributeParamSpec {
  WStr name;
  int type = TYPE_FLOAT;
  float defaultValue = 0;
};

class HOST_API ScriptedCustAttrib : public CustAttrib {
 public:
  // An attribute without block (what a scene file's load starts from).
  ScriptedCustAttrib() = default;
  // A new attribute of the definition, its block holding the defaults.
  ScriptedCustAttrib(const WStr& name, const std::vector<AttributeParamSpec>& params);
  ~ScriptedCustAttrib() override;

  Class_ID ClassID() override { return SCRIPTED_CUSTATTRIB_CLASS_ID; }
  void GetClassName(WStr& s, bool localized = true) const override { s = L"Scripted Attribute"; }
  // The definition's name.
  const MCHAR* GetName(bool localized = true) override { return name_.data(); }
  // An attribute is a set of parameters bound to its owner, not a track
  // that can be copied and pasted on its own.
  BOOL CanCopyAnim() override { return FALSE; }

  // Slot 0: the parameter block (only an older-form block is taken).
  int NumRefs() override { return 1; }
  RefTargetHandle GetReference(int i) override;
  void SetReference(int i, RefTargetHandle rtarg) override;
  int NumSubs() override { return 1; }
  Animatable* SubAnim(int i) override;
  WStr SubAnimName(int i, bool localized = true) override;
  int SubNumToRefNum(int subNum) override { return subNum == 0 ? 0 : -1; }
  RefTargetHandle Clone(RemapDir& remap) override;
  IOResult Save(ISave* isave) override;
  IOResult Load(ILoad* iload) override;

  IParamBlock* Block() { return block_; }

 private:
  WStr name_;
  IParamBlock* block_ = nullptr;
};

namespace host {
// Registers the class (once; also done when the host library loads).
HOST_API void RegisterScriptedCustAttribClass();
}  // namespace host
