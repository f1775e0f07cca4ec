// One class descriptor per plug-in class, each with exactly one static
// object, and the accessor that hands that object out. The descriptors hold
// no data: every answer comes from the class's registry row, so they share
// one body.
#pragma once

#include "ClassDesc.h"
#include "core/ClassRegistry.h"
#include "core/ModuleInstance.h"
#include "core/StringLoader.h"

// Every descriptor passes this same id to GetString for its category, so all the plug-in's classes
// share one category text.
constexpr int VT_CATEGORY_STRING_ID = 2;  // "Vantorel"

// kIndex picks the registry row; each index makes its own instantiation, and the body keeps no
// fields, so every answer is read from the row at the moment it is asked.
template <int kIndex>
class VantorelClassDescBody : public ClassDesc2 {
 public:
  // No class is offered in the host's create panel: helpers are added by the
  // plug-in's script functions, everything else by the plug-in or the loader.
  int IsPublic() override { return 0; }
  // The creator is read from the row on each call and is given the host's loading flag unchanged;
  // a row with a null creator makes Create answer null.
  void* Create(BOOL loading) override {
    ClassCreator create = Row().create;
    return create ? create(loading) : nullptr;
  }
  // Both texts live in the string loader's shared buffer until its next load.
  const MCHAR* ClassName() override { return GetString(Row().nameStringId); }
  // Taken straight from the row without the string loader, so it does not share the buffer that
  // ClassName and Category use.
  const MCHAR* NonLocalizedClassName() override { return Row().name; }
  // The host's identification of the class also comes from the row: for RefAnimSkinClassDesc,
  // SuperClassID() and ClassID() give row 23's two ids.
  SClass_ID SuperClassID() override { return Row().superClassID; }
  Class_ID ClassID() override { return Row().classID; }
  const MCHAR* Category() override { return GetString(VT_CATEGORY_STRING_ID); }
  // Every descriptor answers with the one handle GetModuleInstance gives.
  HINSTANCE HInstance() override { return GetModuleInstance(); }

 private:
  // Static because the row depends only on the class's template index and never on the object, so
  // every object of a class would read the same row.
  static const ClassRegistryRow& Row() { return GetClassRegistryRow(kIndex); }
};

// Row 0; its only object is the function-local static in GetVantorelHelperDesc rather than a
// file-scope one.
class VantorelHelperClassDesc final : public VantorelClassDescBody<0> {};
// Each class below fixes its row through the template argument and adds nothing else; the indexes
// run from 1 to 52 once each, so no two descriptors read the same row.
class RefBaseClassDesc final : public VantorelClassDescBody<1> {};
class RefNodeClassDesc final : public VantorelClassDescBody<2> {};
class RefMaterialClassDesc final : public VantorelClassDescBody<3> {};
// Rows 4 and 5 and, further down, row 48 are the three Empty classes; they share the same body as
// every other class.
class EmptyBaseObjectClassDesc final : public VantorelClassDescBody<4> {};
class EmptyControllerClassDesc final : public VantorelClassDescBody<5> {};
class RefHolderClassDesc final : public VantorelClassDescBody<6> {};
// From row 7 the RefAnim classes run in index order to row 47, then again from 49 to 52.
class RefAnimClassDesc final : public VantorelClassDescBody<7> {};
class RefAnimPblockClassDesc final : public VantorelClassDescBody<8> {};
class RefAnimPblock2ClassDesc final : public VantorelClassDescBody<9> {};
class RefAnimIndepRefsClassDesc final : public VantorelClassDescBody<10> {};
class RefAnimCAClassDesc final : public VantorelClassDescBody<11> {};
class RefAnimListCtrlClassDesc final : public VantorelClassDescBody<12> {};
class RefAnimWithRefsClassDesc final : public VantorelClassDescBody<13> {};
class RefAnimLocDepClassDesc final : public VantorelClassDescBody<14> {};
class RefAnimLinkCtrlClassDesc final : public VantorelClassDescBody<15> {};
class RefAnimBipClassDesc final : public VantorelClassDescBody<16> {};
class RefAnimPointObjClassDesc final : public VantorelClassDescBody<17> {};
class RefAnimStdLightClassDesc final : public VantorelClassDescBody<18> {};
class RefAnimPointModClassDesc final : public VantorelClassDescBody<19> {};
class RefAnimModClassDesc final : public VantorelClassDescBody<20> {};
class RefAnimWithRefsModClassDesc final : public VantorelClassDescBody<21> {};
class RefAnimPFSourceClassDesc final : public VantorelClassDescBody<22> {};
class RefAnimSkinClassDesc final : public VantorelClassDescBody<23> {};
class RefAnimMtlClassDesc final : public VantorelClassDescBody<24> {};
class RefAnimTexmapClassDesc final : public VantorelClassDescBody<25> {};
class RefAnimTextClassDesc final : public VantorelClassDescBody<26> {};
class RefAnimLinkedXFormClassDesc final : public VantorelClassDescBody<27> {};
class RefAnimClothClassDesc final : public VantorelClassDescBody<28> {};
class RefAnimConstraintClassDesc final : public VantorelClassDescBody<29> {};
class RefAnimMultiSubMtlClassDesc final : public VantorelClassDescBody<30> {};
class RefAnimReactionClassDesc final : public VantorelClassDescBody<31> {};
class RefAnimMorpherClassDesc final : public VantorelClassDescBody<32> {};
class RefAnimBevelProfileClassDesc final : public VantorelClassDescBody<33> {};
class RefAnimEulerClassDesc final : public VantorelClassDescBody<34> {};
class RefAnimPRSClassDesc final : public VantorelClassDescBody<35> {};
class RefAnimRWMSClassDesc final : public VantorelClassDescBody<36> {};
class RefAnimCATClassDesc final : public VantorelClassDescBody<37> {};
class RefAnimCamClassDesc final : public VantorelClassDescBody<38> {};
class RefAnimBooleanClassDesc final : public VantorelClassDescBody<39> {};
class RefAnimTextPlusClassDesc final : public VantorelClassDescBody<40> {};
class RefAnimDerivObjClassDesc final : public VantorelClassDescBody<41> {};
class RefAnimLayerCtrlClassDesc final : public VantorelClassDescBody<42> {};
class RefAnimXRefClassDesc final : public VantorelClassDescBody<43> {};
class RefAnimContainerClassDesc final : public VantorelClassDescBody<44> {};
class RefAnimCATCtrlClassDesc final : public VantorelClassDescBody<45> {};
class RefAnimDataChannelClassDesc final : public VantorelClassDescBody<46> {};
class RefAnimPFTestClassDesc final : public VantorelClassDescBody<47> {};
// Row 48 sits inside the RefAnim run; a class's place in this list does not matter, only its
// template index does.
class EmptyShapeClassDesc final : public VantorelClassDescBody<48> {};
class RefAnimRailCloneClassDesc final : public VantorelClassDescBody<49> {};
class RefAnimBipCtrlClassDesc final : public VantorelClassDescBody<50> {};
class RefAnimForestClassDesc final : public VantorelClassDescBody<51> {};
// The class with the highest index; a new descriptor class would take its index from the registry
// row it is meant to read.
class RefAnimLinkTMClassDesc final : public VantorelClassDescBody<52> {};

// Declared in the same row order as the classes above; each returns the address of its class's one
// object, which is never null.
ClassDesc2* GetVantorelHelperDesc();
ClassDesc2* GetRefBaseDesc();
ClassDesc2* GetRefNodeDesc();
ClassDesc2* GetRefMaterialDesc();
ClassDesc2* GetEmptyBaseObjectDesc();
ClassDesc2* GetEmptyControllerDesc();
ClassDesc2* GetRefHolderDesc();
ClassDesc2* GetRefAnimDesc();
ClassDesc2* GetRefAnimPblockDesc();
ClassDesc2* GetRefAnimPblock2Desc();
ClassDesc2* GetRefAnimIndepRefsDesc();
ClassDesc2* GetRefAnimCADesc();
ClassDesc2* GetRefAnimListCtrlDesc();
ClassDesc2* GetRefAnimWithRefsDesc();
ClassDesc2* GetRefAnimLocDepDesc();
ClassDesc2* GetRefAnimLinkCtrlDesc();
ClassDesc2* GetRefAnimBipDesc();
ClassDesc2* GetRefAnimPointObjDesc();
ClassDesc2* GetRefAnimStdLightDesc();
ClassDesc2* GetRefAnimPointModDesc();
ClassDesc2* GetRefAnimModDesc();
ClassDesc2* GetRefAnimWithRefsModDesc();
ClassDesc2* GetRefAnimPFSourceDesc();
// GetRefAnimSkinDesc, the sixteenth accessor after GetRefAnimDesc, hands out the row 23
// descriptor: 7 + 16 = 23.
ClassDesc2* GetRefAnimSkinDesc();
ClassDesc2* GetRefAnimMtlDesc();
ClassDesc2* GetRefAnimTexmapDesc();
ClassDesc2* GetRefAnimTextDesc();
ClassDesc2* GetRefAnimLinkedXFormDesc();
ClassDesc2* GetRefAnimClothDesc();
ClassDesc2* GetRefAnimConstraintDesc();
ClassDesc2* GetRefAnimMultiSubMtlDesc();
ClassDesc2* GetRefAnimReactionDesc();
ClassDesc2* GetRefAnimMorpherDesc();
ClassDesc2* GetRefAnimBevelProfileDesc();
ClassDesc2* GetRefAnimEulerDesc();
ClassDesc2* GetRefAnimPRSDesc();
ClassDesc2* GetRefAnimRWMSDesc();
ClassDesc2* GetRefAnimCATDesc();
ClassDesc2* GetRefAnimCamDesc();
ClassDesc2* GetRefAnimBooleanDesc();
ClassDesc2* GetRefAnimTextPlusDesc();
ClassDesc2* GetRefAnimDerivObjDesc();
ClassDesc2* GetRefAnimLayerCtrlDesc();
ClassDesc2* GetRefAnimXRefDesc();
ClassDesc2* GetRefAnimContainerDesc();
ClassDesc2* GetRefAnimCATCtrlDesc();
ClassDesc2* GetRefAnimDataChannelDesc();
ClassDesc2* GetRefAnimPFTestDesc();
ClassDesc2* GetEmptyShapeDesc();
ClassDesc2* GetRefAnimRailCloneDesc();
ClassDesc2* GetRefAnimBipCtrlDesc();
ClassDesc2* GetRefAnimForestDesc();
ClassDesc2* GetRefAnimLinkTMDesc();
