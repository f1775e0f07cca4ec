/*
 * Answers, as host BOOLs, whether an object belongs to one of the classes or interfaces the
 * records treat specially, mostly by its superclass and class id, and fetches a few names and
 * owners; none keeps state, and only IsCustAttribContainer tolerates a null pointer.
 */
#include "core/ClassTests.h"

#include <cwchar>

#include "DerivedObject.h"

namespace {

// Linear search; an empty list answers false.
bool IsOneOf(const Class_ID& cid, std::initializer_list<Class_ID> ids) {
  for (const Class_ID& id : ids)
    if (cid == id) return true;
  return false;
}

}  // namespace

BOOL IsRecordableSubItem(CustAttrib* attribute) {
  // A copyable attribute never gets a record of its own, whatever its name.
  if (attribute->CanCopyAnim()) return FALSE;
  const MCHAR* name = GetItemName(attribute);
  // The match is exact and case-sensitive; an attribute without a name counts as recordable.
  return (name && std::wcscmp(name, L"DozedarMatData") == 0) ? FALSE : TRUE;
}

BOOL HasItemizedSubAnims(Animatable* anim, INode* /*node*/) {
  SClass_ID sc = anim->SuperClassID();
  // Every parameter block qualifies before its class id is read; other superclasses must match a
  // listed class id.
  if (sc == PARAMETER_BLOCK2_CLASS_ID) return TRUE;
  Class_ID cid = anim->ClassID();
  if (sc == CTRL_FLOAT_CLASS_ID)
    return IsOneOf(cid, {Class_ID(0x40585238, 0x2503240d), Class_ID(0x72ed43dc, 0x3ec96a0a),
                         Class_ID(0x094e2d9c, 0x02c702b5), Class_ID(0x507514e5, 0x30b07fad)});
  if (sc == CTRL_MATRIX3_CLASS_ID) return cid == Class_ID(0x18d026a1, 0x347d1cf3) ? TRUE : FALSE;
  return FALSE;
}

BOOL HasInterface1010(Animatable* anim) { return anim->GetInterface(I_CONTROL) ? TRUE : FALSE; }

BOOL HasInterface1090(Animatable* anim) { return anim->GetInterface(I_DERIVEDOBJECT) ? TRUE : FALSE; }

BOOL IsListController(Animatable* anim) { return anim->GetInterface(LIST_CONTROLLER_INTERFACE_ID) ? TRUE : FALSE; }

BOOL IsCustAttribContainer(Animatable* anim) {
  return anim && anim->ClassID() == CUSTATTRIB_CONTAINER_CLASS_ID ? TRUE : FALSE;
}

BOOL IsScalarParamType(int type) {
  switch (type) {
    case 0: case 1: case 4: case 5: case 6: case 7: case 11: case 12: case 13: case 19:
      return TRUE;
    default:
      return FALSE;
  }
}

BOOL IsStandardLight(Animatable* light) {
  Class_ID cid = light->ClassID();
  // Five ids with PartB 0 and PartA 0x1011 to 0x1015 inclusive, e.g. (0x1013, 0), pass the range
  // test; two more are listed.
  if (cid.PartB() == 0 && cid.PartA() >= 0x1011 && cid.PartA() <= 0x1015) return TRUE;
  return IsOneOf(cid, {Class_ID(0x32375fcc, 0x0b025cf0), Class_ID(0x658d4f97, 0x72cd4259)}) ? TRUE : FALSE;
}

BOOL IsRefAnimModifierClass(Animatable* modifier) {
  return IsOneOf(modifier->ClassID(), {Class_ID(0x00000e11, 0), Class_ID(0x67c1cd47, 0x7782f878),
                                       Class_ID(0x0ee23de9, 0xfa432946)})
             ? TRUE
             : FALSE;
}

BOOL HasNoSubAnims(Animatable* anim) { return anim->NumSubs() == 0 && anim->NumParamBlocks() == 0 ? TRUE : FALSE; }

BOOL HasAnyReference(ReferenceMaker* maker) {
  int n = maker->NumRefs();
  // Stops at the first non-null slot; a maker with no slots answers FALSE.
  for (int i = 0; i < n; ++i)
    if (maker->GetReference(i)) return TRUE;
  return FALSE;
}

const MCHAR* GetItemName(CustAttrib* attribute) { return attribute->GetName(true); }

WStr GetModifierName(Modifier* modifier) { return modifier->GetName(true); }

ReferenceMaker* GetPBlockOwner(IParamBlock2* pblock) { return pblock->GetOwner(); }

const MCHAR* ParamNameOf(const ParamDef& def) {
  const MCHAR* name = def.int_name;
  // Null and empty names both give the literal "unnamed".
  return (name && *name) ? name : L"unnamed";
}

WStr GetParamName(IParamBlock2* pblock, ParamID id) { return WStr(ParamNameOf(pblock->GetParamDef(id))); }
