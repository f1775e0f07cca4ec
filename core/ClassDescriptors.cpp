// The descriptor objects are built when the module loads, before the host
// calls any export, and destroyed when it unloads.
#include "core/ClassDescriptors.h"

#include "core/InterfaceDescriptors.h"

namespace {

// Declared in registry row order, from row 1 here to row 52 at the end; within this file they are
// built in that order and destroyed in the reverse one, so theRefAnimLinkTMDesc goes first at
// unload and theRefBaseDesc last.
RefBaseClassDesc theRefBaseDesc;
// Each object adds no fields to its base, so one descriptor differs from another only in its type
// and the registry row that type reads.
RefNodeClassDesc theRefNodeDesc;
RefMaterialClassDesc theRefMaterialDesc;
// Row 4 is the first of three Empty classes; the third, theEmptyShapeDesc, reads row 48 and sits
// at that row's place further down rather than beside these.
EmptyBaseObjectClassDesc theEmptyBaseObjectDesc;
EmptyControllerClassDesc theEmptyControllerDesc;
RefHolderClassDesc theRefHolderDesc;
// Row 7 opens the run of RefAnim descriptors, which fills rows 7 to 47 and, after the shape, rows
// 49 to 52.
RefAnimClassDesc theRefAnimDesc;
RefAnimPblockClassDesc theRefAnimPblockDesc;
RefAnimPblock2ClassDesc theRefAnimPblock2Desc;
RefAnimIndepRefsClassDesc theRefAnimIndepRefsDesc;
RefAnimCAClassDesc theRefAnimCADesc;
RefAnimListCtrlClassDesc theRefAnimListCtrlDesc;
RefAnimWithRefsClassDesc theRefAnimWithRefsDesc;
RefAnimLocDepClassDesc theRefAnimLocDepDesc;
RefAnimLinkCtrlClassDesc theRefAnimLinkCtrlDesc;
RefAnimBipClassDesc theRefAnimBipDesc;
RefAnimPointObjClassDesc theRefAnimPointObjDesc;
RefAnimStdLightClassDesc theRefAnimStdLightDesc;
RefAnimPointModClassDesc theRefAnimPointModDesc;
RefAnimModClassDesc theRefAnimModDesc;
RefAnimWithRefsModClassDesc theRefAnimWithRefsModDesc;
RefAnimPFSourceClassDesc theRefAnimPFSourceDesc;
RefAnimSkinClassDesc theRefAnimSkinDesc;
RefAnimMtlClassDesc theRefAnimMtlDesc;
RefAnimTexmapClassDesc theRefAnimTexmapDesc;
RefAnimTextClassDesc theRefAnimTextDesc;
RefAnimLinkedXFormClassDesc theRefAnimLinkedXFormDesc;
RefAnimClothClassDesc theRefAnimClothDesc;
RefAnimConstraintClassDesc theRefAnimConstraintDesc;
RefAnimMultiSubMtlClassDesc theRefAnimMultiSubMtlDesc;
RefAnimReactionClassDesc theRefAnimReactionDesc;
RefAnimMorpherClassDesc theRefAnimMorpherDesc;
RefAnimBevelProfileClassDesc theRefAnimBevelProfileDesc;
RefAnimEulerClassDesc theRefAnimEulerDesc;
RefAnimPRSClassDesc theRefAnimPRSDesc;
RefAnimRWMSClassDesc theRefAnimRWMSDesc;
RefAnimCATClassDesc theRefAnimCATDesc;
RefAnimCamClassDesc theRefAnimCamDesc;
RefAnimBooleanClassDesc theRefAnimBooleanDesc;
RefAnimTextPlusClassDesc theRefAnimTextPlusDesc;
RefAnimDerivObjClassDesc theRefAnimDerivObjDesc;
RefAnimLayerCtrlClassDesc theRefAnimLayerCtrlDesc;
RefAnimXRefClassDesc theRefAnimXRefDesc;
RefAnimContainerClassDesc theRefAnimContainerDesc;
RefAnimCATCtrlClassDesc theRefAnimCATCtrlDesc;
RefAnimDataChannelClassDesc theRefAnimDataChannelDesc;
RefAnimPFTestClassDesc theRefAnimPFTestDesc;
// Kept between the particle test and rail clone objects so that each object's position in this
// list still matches its row.
EmptyShapeClassDesc theEmptyShapeDesc;
RefAnimRailCloneClassDesc theRefAnimRailCloneDesc;
RefAnimBipCtrlClassDesc theRefAnimBipCtrlDesc;
RefAnimForestClassDesc theRefAnimForestDesc;
// A class added to the registry needs its own descriptor class, an object here and an accessor,
// because none of them are made from the rows.
RefAnimLinkTMClassDesc theRefAnimLinkTMDesc;

}  // namespace

// Function-local: the helper's parameter-block description (another file)
// registers with this descriptor, so the descriptor must be built before it
// and destroyed after it whatever the link order; a function-local static
// built by that description's first use guarantees both.
ClassDesc2* GetVantorelHelperDesc() {
  // Reads row 0, the only row whose descriptor is not a file-scope object; it exists from the
  // first call on, and every later call returns the same address.
  static VantorelHelperClassDesc desc;
  return &desc;
}
// Each accessor returns the address of its object, so the pointer is never null and is the same on
// every call; it stays usable until the module unloads.
ClassDesc2* GetRefBaseDesc() { return &theRefBaseDesc; }
ClassDesc2* GetRefNodeDesc() { return &theRefNodeDesc; }
ClassDesc2* GetRefMaterialDesc() { return &theRefMaterialDesc; }
// Through this pointer, ClassID() answers row 4's class id, and Create(FALSE) calls row 4's
// creator or gives null when that row has none.
ClassDesc2* GetEmptyBaseObjectDesc() { return &theEmptyBaseObjectDesc; }
ClassDesc2* GetEmptyControllerDesc() { return &theEmptyControllerDesc; }
ClassDesc2* GetRefHolderDesc() { return &theRefHolderDesc; }
// The accessors from here keep row order: the n-th one after GetRefAnimDesc reads row 7 + n, up to
// GetRefAnimPFTestDesc at 7 + 40 = 47.
ClassDesc2* GetRefAnimDesc() { return &theRefAnimDesc; }
ClassDesc2* GetRefAnimPblockDesc() { return &theRefAnimPblockDesc; }
ClassDesc2* GetRefAnimPblock2Desc() { return &theRefAnimPblock2Desc; }
ClassDesc2* GetRefAnimIndepRefsDesc() { return &theRefAnimIndepRefsDesc; }
ClassDesc2* GetRefAnimCADesc() { return &theRefAnimCADesc; }
ClassDesc2* GetRefAnimListCtrlDesc() { return &theRefAnimListCtrlDesc; }
ClassDesc2* GetRefAnimWithRefsDesc() { return &theRefAnimWithRefsDesc; }
ClassDesc2* GetRefAnimLocDepDesc() { return &theRefAnimLocDepDesc; }
ClassDesc2* GetRefAnimLinkCtrlDesc() { return &theRefAnimLinkCtrlDesc; }
ClassDesc2* GetRefAnimBipDesc() { return &theRefAnimBipDesc; }
ClassDesc2* GetRefAnimPointObjDesc() { return &theRefAnimPointObjDesc; }
ClassDesc2* GetRefAnimStdLightDesc() { return &theRefAnimStdLightDesc; }
ClassDesc2* GetRefAnimPointModDesc() { return &theRefAnimPointModDesc; }
ClassDesc2* GetRefAnimModDesc() { return &theRefAnimModDesc; }
ClassDesc2* GetRefAnimWithRefsModDesc() { return &theRefAnimWithRefsModDesc; }
ClassDesc2* GetRefAnimPFSourceDesc() { return &theRefAnimPFSourceDesc; }
ClassDesc2* GetRefAnimSkinDesc() { return &theRefAnimSkinDesc; }
ClassDesc2* GetRefAnimMtlDesc() { return &theRefAnimMtlDesc; }
ClassDesc2* GetRefAnimTexmapDesc() { return &theRefAnimTexmapDesc; }
ClassDesc2* GetRefAnimTextDesc() { return &theRefAnimTextDesc; }
ClassDesc2* GetRefAnimLinkedXFormDesc() { return &theRefAnimLinkedXFormDesc; }
ClassDesc2* GetRefAnimClothDesc() { return &theRefAnimClothDesc; }
ClassDesc2* GetRefAnimConstraintDesc() { return &theRefAnimConstraintDesc; }
ClassDesc2* GetRefAnimMultiSubMtlDesc() { return &theRefAnimMultiSubMtlDesc; }
ClassDesc2* GetRefAnimReactionDesc() { return &theRefAnimReactionDesc; }
ClassDesc2* GetRefAnimMorpherDesc() { return &theRefAnimMorpherDesc; }
ClassDesc2* GetRefAnimBevelProfileDesc() { return &theRefAnimBevelProfileDesc; }
ClassDesc2* GetRefAnimEulerDesc() { return &theRefAnimEulerDesc; }
ClassDesc2* GetRefAnimPRSDesc() { return &theRefAnimPRSDesc; }
ClassDesc2* GetRefAnimRWMSDesc() { return &theRefAnimRWMSDesc; }
ClassDesc2* GetRefAnimCATDesc() { return &theRefAnimCATDesc; }
ClassDesc2* GetRefAnimCamDesc() { return &theRefAnimCamDesc; }
ClassDesc2* GetRefAnimBooleanDesc() { return &theRefAnimBooleanDesc; }
ClassDesc2* GetRefAnimTextPlusDesc() { return &theRefAnimTextPlusDesc; }
ClassDesc2* GetRefAnimDerivObjDesc() { return &theRefAnimDerivObjDesc; }
ClassDesc2* GetRefAnimLayerCtrlDesc() { return &theRefAnimLayerCtrlDesc; }
ClassDesc2* GetRefAnimXRefDesc() { return &theRefAnimXRefDesc; }
ClassDesc2* GetRefAnimContainerDesc() { return &theRefAnimContainerDesc; }
ClassDesc2* GetRefAnimCATCtrlDesc() { return &theRefAnimCATCtrlDesc; }
ClassDesc2* GetRefAnimDataChannelDesc() { return &theRefAnimDataChannelDesc; }
ClassDesc2* GetRefAnimPFTestDesc() { return &theRefAnimPFTestDesc; }
// Row 48 again breaks into the RefAnim run; the four accessors after it read rows 49 to 52.
ClassDesc2* GetEmptyShapeDesc() { return &theEmptyShapeDesc; }
ClassDesc2* GetRefAnimRailCloneDesc() { return &theRefAnimRailCloneDesc; }
ClassDesc2* GetRefAnimBipCtrlDesc() { return &theRefAnimBipCtrlDesc; }
ClassDesc2* GetRefAnimForestDesc() { return &theRefAnimForestDesc; }
// Row 52, the last and highest index any descriptor reads.
ClassDesc2* GetRefAnimLinkTMDesc() { return &theRefAnimLinkTMDesc; }

namespace {

// The interface descriptions bound to the descriptors above are built right
// after them, so each is destroyed before its descriptor.
[[maybe_unused]] const bool interfacesBuilt = (BuildInterfaceDescriptors(), true);

}  // namespace
