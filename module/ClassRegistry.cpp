/*
 * Holds the plug-in's class list as two tables indexed by the same slot. kRegistry gives each
 * class its name, a number, its superclass id, its Class_ID and its creator. kAccessors gives the
 * function that returns the class's ClassDesc2. The host's LibClassDesc export reaches a slot's
 * descriptor through GetRegistryClassDesc, and LibNumberClasses reports VANTOREL_NUM_CLASSES as
 * the count, so the host asks for slots 0 up to that count minus one. GetClassRegistryRow hands
 * out a row itself. Nothing ties the two tables together but position, so a class added or moved
 * must take the same slot in both.
 */
#include "core/ClassRegistry.h"

#include "SuperClassIds.h"
#include "core/ClassDescriptors.h"
#include "core/EmptyBaseObject.h"
#include "core/EmptyController.h"
#include "core/EmptyShape.h"
#include "core/RefHolder.h"
#include "engine/VantorelHelper.h"
#include "model/RefBase.h"
#include "model/RefMaterial.h"
#include "model/RefNode.h"
#include "refanim/RefAnim.h"
#include "refanim/RefAnimConstraint.h"
#include "refanim/RefAnimEuler.h"
#include "refanim/RefAnimLinkCtrl.h"
#include "refanim/RefAnimLinkTM.h"
#include "refanim/RefAnimListCtrl.h"
#include "refanim/RefAnimLocDep.h"
#include "refanim/RefAnimPRS.h"
#include "refanim/RefAnimReaction.h"
#include "refanim_kinds/RefAnimCA.h"
#include "refanim_kinds/RefAnimCam.h"
#include "refanim_kinds/RefAnimContainer.h"
#include "refanim_kinds/RefAnimIndepRefs.h"
#include "refanim_kinds/RefAnimLayerCtrl.h"
#include "refanim_kinds/RefAnimBip.h"
#include "refanim_kinds/RefAnimBipCtrl.h"
#include "refanim_kinds/RefAnimPblock.h"
#include "refanim_kinds/RefAnimPblock2.h"
#include "refanim_kinds/RefAnimPFSource.h"
#include "refanim_kinds/RefAnimPFTest.h"
#include "refanim_kinds/RefAnimRWMS.h"
#include "refanim_kinds/RefAnimStdLight.h"
#include "refanim_kinds/RefAnimText.h"
#include "refanim_kinds/RefAnimTextPlus.h"
#include "refanim_kinds/RefAnimWithRefs.h"
#include "refanim_kinds/RefAnimXRef.h"
#include "refanim_kinds/RefAnimBevelProfile.h"
#include "refanim_kinds/RefAnimCloth.h"
#include "refanim_kinds/RefAnimDataChannel.h"
#include "refanim_kinds/RefAnimDerivObj.h"
#include "refanim_kinds/RefAnimLinkedXForm.h"
#include "refanim_kinds/RefAnimMod.h"
#include "refanim_kinds/RefAnimMorpher.h"
#include "refanim_kinds/RefAnimPointMod.h"
#include "refanim_kinds/RefAnimPointObj.h"
#include "refanim_kinds/RefAnimSkin.h"
#include "refanim_kinds/RefAnimWithRefsMod.h"
#include "refanim_kinds/RefAnimCAT.h"
#include "refanim_kinds/RefAnimCATCtrl.h"
#include "refanim_kinds/RefAnimBoolean.h"
#include "refanim_kinds/RefAnimForest.h"
#include "refanim_kinds/RefAnimMtl.h"
#include "refanim_kinds/RefAnimMultiSubMtl.h"
#include "refanim_kinds/RefAnimTexmap.h"
#include "refanim_kinds/RefAnimRailClone.h"

namespace {

// A class joins by putting its creator into its row.
constexpr ClassRegistryRow kRegistry[VANTOREL_NUM_CLASSES] = {
    {L"VantorelHelper", 3, HELPER_CLASS_ID, Class_ID(0x8663dfa5, 0x3f273879), &CreateVantorelHelperObject},  // 0
    {L"RefBase", 24, REFBASE_SUPER_CLASS_ID, Class_ID(0x8663dfa6, 0x3f273883), &CreateRefBaseObject},  // 1
    {L"RefNode", 15, REFBASE_SUPER_CLASS_ID, Class_ID(0x8663dfa6, 0x3f273884), &CreateRefNodeObject},  // 2
    {L"RefMaterial", 26, REFBASE_SUPER_CLASS_ID, Class_ID(0x8663dfa6, 0x3f273885), &CreateRefMaterialObject},  // 3
    {L"EmptyBaseObject", 218, GEOMOBJECT_CLASS_ID, Class_ID(0x8663dfa5, 0x3f273888), &CreateEmptyBaseObject},  // 4
    {L"EmptyController", 225, CTRL_MATRIX3_CLASS_ID, Class_ID(0x8663dfa5, 0x3f273889), &CreateEmptyController},  // 5
    {L"RefHolder", 27, GEOMOBJECT_CLASS_ID, Class_ID(0x8663dfa5, 0x3f273890), &CreateRefHolderObject},  // 6
    {L"RefAnim", 210, REFANIM_SUPERCLASS_ID, Class_ID(0x00010001, 0), &CreateRefAnimObject},  // 7
    {L"RefAnimPblock", 211, REFANIM_SUPERCLASS_ID, Class_ID(0x00030003, 0), &CreateRefAnimPblockObject},  // 8
    {L"RefAnimPblock2", 212, REFANIM_SUPERCLASS_ID, Class_ID(0x00030004, 0), &CreateRefAnimPblock2Object},  // 9
    {L"RefAnimIndepRefs", 14, REFANIM_SUPERCLASS_ID, Class_ID(0x00030006, 0), &CreateRefAnimIndepRefsObject},  // 10
    {L"RefAnimCA", 19, REFANIM_SUPERCLASS_ID, Class_ID(0x00030007, 0), &CreateRefAnimCAObject},  // 11
    {L"RefAnimListCtrl", 20, REFANIM_SUPERCLASS_ID, Class_ID(0x00030008, 0), &CreateRefAnimListCtrlObject},  // 12
    {L"RefAnimWithRefs", 28, REFANIM_SUPERCLASS_ID, Class_ID(0x00030009, 0), &CreateRefAnimWithRefsObject},  // 13
    {L"RefAnimLocDep", 29, REFANIM_SUPERCLASS_ID, Class_ID(0x0000000C, 0), &CreateRefAnimLocDepObject},  // 14
    {L"RefAnimLinkCtrl", 31, REFANIM_SUPERCLASS_ID, Class_ID(0x0003000D, 0), &CreateRefAnimLinkCtrlObject},  // 15
    {L"RefAnimBip", 34, REFANIM_SUPERCLASS_ID, Class_ID(0x0001000E, 0), &CreateRefAnimBipObject},  // 16
    {L"RefAnimPointObj", 44, REFANIM_SUPERCLASS_ID, Class_ID(0x00090010, 0), &CreateRefAnimPointObjObject},  // 17
    {L"RefAnimStdLight", 45, REFANIM_SUPERCLASS_ID, Class_ID(0x000B0011, 0), &CreateRefAnimStdLightObject},  // 18
    {L"RefAnimPointMod", 46, REFANIM_SUPERCLASS_ID, Class_ID(0x00010012, 0), &CreateRefAnimPointModObject},  // 19
    {L"RefAnimMod", 48, REFANIM_SUPERCLASS_ID, Class_ID(0x00030014, 0), &CreateRefAnimModObject},  // 20
    {L"RefAnimWithRefsMod", 49, REFANIM_SUPERCLASS_ID, Class_ID(0x00030015, 0), &CreateRefAnimWithRefsModObject},  // 21
    {L"RefAnimPFSource", 253, REFANIM_SUPERCLASS_ID, Class_ID(0x00030016, 0), &CreateRefAnimPFSourceObject},  // 22
    {L"RefAnimSkin", 55, REFANIM_SUPERCLASS_ID, Class_ID(0x00030018, 0), &CreateRefAnimSkinObject},  // 23
    {L"RefAnimMtl", 257, REFANIM_SUPERCLASS_ID, Class_ID(0x0003001A, 0), &CreateRefAnimMtlObject},  // 24
    {L"RefAnimTexmap", 258, REFANIM_SUPERCLASS_ID, Class_ID(0x0003001B, 0), &CreateRefAnimTexmapObject},  // 25
    {L"RefAnimText", 59, REFANIM_SUPERCLASS_ID, Class_ID(0x0003001C, 0), &CreateRefAnimTextObject},  // 26
    {L"RefAnimLinkedXForm", 60, REFANIM_SUPERCLASS_ID, Class_ID(0x0003001D, 0), &CreateRefAnimLinkedXFormObject},  // 27
    {L"RefAnimCloth", 61, REFANIM_SUPERCLASS_ID, Class_ID(0x0003001E, 0), &CreateRefAnimClothObject},  // 28
    {L"RefAnimConstraint", 62, REFANIM_SUPERCLASS_ID, Class_ID(0x0003001F, 0), &CreateRefAnimConstraintObject},  // 29
    {L"RefAnimMultiSubMtl", 6, REFANIM_SUPERCLASS_ID, Class_ID(0x00030020, 0), &CreateRefAnimMultiSubMtlObject},  // 30
    {L"RefAnimReaction", 10, REFANIM_SUPERCLASS_ID, Class_ID(0x00030024, 0), &CreateRefAnimReactionObject},  // 31
    {L"RefAnimMorpher", 56, REFANIM_SUPERCLASS_ID, Class_ID(0x00030019, 0), &CreateRefAnimMorpherObject},  // 32
    {L"RefAnimBevelProfile", 25, REFANIM_SUPERCLASS_ID, Class_ID(0x00030025, 0), &CreateRefAnimBevelProfileObject},  // 33
    {L"RefAnimEuler", 33, REFANIM_SUPERCLASS_ID, Class_ID(0x00030026, 0), &CreateRefAnimEulerObject},  // 34
    {L"RefAnimPRS", 57, REFANIM_SUPERCLASS_ID, Class_ID(0x00030027, 0), &CreateRefAnimPRSObject},  // 35
    {L"RefAnimRWMS", 58, REFANIM_SUPERCLASS_ID, Class_ID(0x00030028, 0), &CreateRefAnimRWMSObject},  // 36
    {L"RefAnimCAT", 63, REFANIM_SUPERCLASS_ID, Class_ID(0x0003002B, 0), &CreateRefAnimCATObject},  // 37
    {L"RefAnimCam", 68, REFANIM_SUPERCLASS_ID, Class_ID(0x000B002C, 0), &CreateRefAnimCamObject},  // 38
    {L"RefAnimBoolean", 69, REFANIM_SUPERCLASS_ID, Class_ID(0x0003002D, 0), &CreateRefAnimBooleanObject},  // 39
    {L"RefAnimTextPlus", 70, REFANIM_SUPERCLASS_ID, Class_ID(0x0003002E, 0), &CreateRefAnimTextPlusObject},  // 40
    {L"RefAnimDerivObj", 71, REFANIM_SUPERCLASS_ID, Class_ID(0x000B002F, 0), &CreateRefAnimDerivObjObject},  // 41
    {L"RefAnimLayerCtrl", 72, REFANIM_SUPERCLASS_ID, Class_ID(0x000B0030, 0), &CreateRefAnimLayerCtrlObject},  // 42
    {L"RefAnimXRef", 73, REFANIM_SUPERCLASS_ID, Class_ID(0x00030031, 0), &CreateRefAnimXRefObject},  // 43
    {L"RefAnimContainer", 74, REFANIM_SUPERCLASS_ID, Class_ID(0x00090032, 0), &CreateRefAnimContainerObject},  // 44
    {L"RefAnimCATCtrl", 76, REFANIM_SUPERCLASS_ID, Class_ID(0x000B0033, 0), &CreateRefAnimCATCtrlObject},  // 45
    {L"RefAnimDataChannel", 79, REFANIM_SUPERCLASS_ID, Class_ID(0x000B0035, 0), &CreateRefAnimDataChannelObject},  // 46
    {L"RefAnimPFTest", 132, REFANIM_SUPERCLASS_ID, Class_ID(0x00230037, 0), &CreateRefAnimPFTestObject},  // 47
    {L"EmptyShape", 138, SHAPE_CLASS_ID, Class_ID(0x8663dfa5, 0x3f273891), &CreateEmptyShape},  // 48
    {L"RefAnimRailClone", 139, REFANIM_SUPERCLASS_ID, Class_ID(0x00030038, 0), &CreateRefAnimRailCloneObject},  // 49
    {L"RefAnimBipCtrl", 159, REFANIM_SUPERCLASS_ID, Class_ID(0x00030039, 0), &CreateRefAnimBipCtrlObject},  // 50
    {L"RefAnimForest", 160, REFANIM_SUPERCLASS_ID, Class_ID(0x0003003A, 0), &CreateRefAnimForestObject},  // 51
    {L"RefAnimLinkTM", 163, REFANIM_SUPERCLASS_ID, Class_ID(0x0003003B, 0), &CreateRefAnimLinkTMObject},  // 52
};

using DescAccessor = ClassDesc2* (*)();

// Slot i here must return the descriptor of the class in kRegistry's row i. Both tables list the
// same 53 classes in the same order, from VantorelHelper at 0 to RefAnimLinkTM at 52, matching the
// slot numbers in the row comments. Because the array is sized by VANTOREL_NUM_CLASSES, a slot
// left without an initializer becomes a null pointer, and a list longer than the count does not
// compile. A new class therefore needs an entry appended here at the same index as its new row.
constexpr DescAccessor kAccessors[VANTOREL_NUM_CLASSES] = {
    &GetVantorelHelperDesc,
    &GetRefBaseDesc,
    &GetRefNodeDesc,
    &GetRefMaterialDesc,
    &GetEmptyBaseObjectDesc,
    &GetEmptyControllerDesc,
    &GetRefHolderDesc,
    &GetRefAnimDesc,
    &GetRefAnimPblockDesc,
    &GetRefAnimPblock2Desc,
    &GetRefAnimIndepRefsDesc,
    &GetRefAnimCADesc,
    &GetRefAnimListCtrlDesc,
    &GetRefAnimWithRefsDesc,
    &GetRefAnimLocDepDesc,
    &GetRefAnimLinkCtrlDesc,
    &GetRefAnimBipDesc,
    &GetRefAnimPointObjDesc,
    &GetRefAnimStdLightDesc,
    &GetRefAnimPointModDesc,
    &GetRefAnimModDesc,
    &GetRefAnimWithRefsModDesc,
    &GetRefAnimPFSourceDesc,
    &GetRefAnimSkinDesc,
    &GetRefAnimMtlDesc,
    &GetRefAnimTexmapDesc,
    &GetRefAnimTextDesc,
    &GetRefAnimLinkedXFormDesc,
    &GetRefAnimClothDesc,
    &GetRefAnimConstraintDesc,
    &GetRefAnimMultiSubMtlDesc,
    &GetRefAnimReactionDesc,
    &GetRefAnimMorpherDesc,
    &GetRefAnimBevelProfileDesc,
    &GetRefAnimEulerDesc,
    &GetRefAnimPRSDesc,
    &GetRefAnimRWMSDesc,
    &GetRefAnimCATDesc,
    &GetRefAnimCamDesc,
    &GetRefAnimBooleanDesc,
    &GetRefAnimTextPlusDesc,
    &GetRefAnimDerivObjDesc,
    &GetRefAnimLayerCtrlDesc,
    &GetRefAnimXRefDesc,
    &GetRefAnimContainerDesc,
    &GetRefAnimCATCtrlDesc,
    &GetRefAnimDataChannelDesc,
    &GetRefAnimPFTestDesc,
    &GetEmptyShapeDesc,
    &GetRefAnimRailCloneDesc,
    &GetRefAnimBipCtrlDesc,
    &GetRefAnimForestDesc,
    &GetRefAnimLinkTMDesc,
};

}  // namespace

// Indexes the table with no range test, so the caller must pass 0 to VANTOREL_NUM_CLASSES minus
// one. The reference it returns stays valid for as long as the module is loaded, because kRegistry
// is a namespace-scope constant array. Callers that cannot promise the range should go through
// GetRegistryClassDesc, which checks it.
const ClassRegistryRow& GetClassRegistryRow(int index) { return kRegistry[index]; }

// Returns null for any slot outside the table. Otherwise it calls that slot's accessor on every
// call, so the result is whatever the accessor yields at that moment; for example, index 2 calls
// GetRefNodeDesc. The host's LibClassDesc export passes its argument straight through to this
// function.
ClassDesc2* GetRegistryClassDesc(int index) {
  // Casting both sides to unsigned lets one comparison reject negative indexes as well as indexes
  // at or past the count. For example, -1 becomes the largest unsigned value, which can never be
  // below VANTOREL_NUM_CLASSES. An index equal to the count fails the same test.
  if (static_cast<unsigned>(index) >= static_cast<unsigned>(VANTOREL_NUM_CLASSES)) return nullptr;
  // Reached only for 0 to VANTOREL_NUM_CLASSES minus one, so the array read stays in bounds. The
  // entry is called without a null test, so every slot must hold an accessor.
  return kAccessors[index]();
}
