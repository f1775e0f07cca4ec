/*
 * Turns a kind code, as GetRefAnimKind returns it, into a newly allocated record of the matching
 * class, which the caller then owns; codes with no record class give null. The IK kind also gives
 * null, but first arms a one-shot guard: an IKCreationCallback is registered with the scene event
 * manager, and the selection is re-selected by script with undo off so the callback hears a
 * selection change. The callback warns the user, runs its own script and calls ResetIKGuard, which
 * unregisters and deletes it. ArmIKGuard, ResetIKGuard and GetIKGuardFlag share the three g_ik
 * globals, which are set and cleared together.
 */
#include "refanim/RefAnimFactory.h"

#include "Interface.h"
#include "MaxScript.h"
#include "UIRecorder.h"
#include "core/OperationState.h"
#include "refanim/KindClassifier.h"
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

constexpr int kScriptSourceDynamic = 2;

// The IK guard: 1 while a callback waits for the selection change that
// undoes an IK assignment; the key the scene event manager gave it.
int g_ikGuard = 0;
// Zero means no callback is registered. ResetIKGuard zeroes this before it unregisters, so a
// nonzero value is always a key that has not yet been unregistered.
CallbackKey g_ikKey = 0;
// Owned here between a successful registration and ResetIKGuard, which deletes it; null at all
// other times.
IKCreationCallback* g_ikCallback = nullptr;

void ArmIKGuard() {
  // The guard is not armed while a scene loads, and not a second time while a callback still
  // waits. An IK kind met during either state gets null from the factory with no new callback and
  // no script run.
  if (GetOperationPhase() == VT_PHASE_LOAD || g_ikGuard) return;
  ISceneEventManager* manager = GetISceneEventManager();
  // Without a manager no callback could ever disarm the guard, so it is not
  // armed at all.
  if (!manager) return;
  auto* callback = new IKCreationCallback;
  // A zero key means registration failed. The callback is then freed at once and the guard stays
  // 0, so the next IK kind tries again.
  CallbackKey key = manager->RegisterCallback(callback, FALSE, 0, TRUE);
  if (!key) {
    delete callback;
    return;
  }
  // The key and object are stored before the script runs, because if the callback fires,
  // ResetIKGuard releases whatever these globals hold at that moment.
  g_ikGuard = 1;
  g_ikKey = key;
  g_ikCallback = callback;
  // Re-selects the selection without an undo entry, so the callback hears a
  // selection change.
  ExecuteMAXScriptScript(L"undo off select selection", kScriptSourceDynamic, FALSE, nullptr, TRUE);
}

}  // namespace

// Each case allocates with new and hands ownership to the caller. The plain, always-replace and
// node kinds share the base RefAnim class. Classifier kinds with no case here, such as none, skip
// and descend-only, fall to default and give null.
RefAnim* CreateRefAnimOfKind(int kind) {
  switch (kind) {
    case REFANIM_KIND_PLAIN:
    case REFANIM_KIND_PLAIN_REPLACE_ALWAYS:
    case REFANIM_KIND_NODE:
      return new RefAnim;
    case REFANIM_KIND_LOCDEP:
      return new RefAnimLocDep;
    case REFANIM_KIND_EULER:
      return new RefAnimEuler;
    case REFANIM_KIND_PRS:
      return new RefAnimPRS;
    case REFANIM_KIND_LINKCTRL:
      return new RefAnimLinkCtrl;
    case REFANIM_KIND_LINKTM:
      return new RefAnimLinkTM;
    case REFANIM_KIND_CONSTRAINT:
      return new RefAnimConstraint;
    case REFANIM_KIND_REACTION:
      return new RefAnimReaction;
    case REFANIM_KIND_LISTCTRL:
      return new RefAnimListCtrl;
    case REFANIM_KIND_XREF:
      return new RefAnimXRef;
    case REFANIM_KIND_RWMS:
      return new RefAnimRWMS;
    case REFANIM_KIND_CA:
      return new RefAnimCA;
    case REFANIM_KIND_CONTAINER:
      return new RefAnimContainer;
    case REFANIM_KIND_LAYERCTRL:
      return new RefAnimLayerCtrl;
    case REFANIM_KIND_INDEPREFS:
      return new RefAnimIndepRefs;
    case REFANIM_KIND_WITHREFS:
      return new RefAnimWithRefs;
    case REFANIM_KIND_PBLOCK:
      return new RefAnimPblock;
    case REFANIM_KIND_PBLOCK2:
      // The parameter-block-2 kinds all build the same class and differ only in the tab-resize
      // mode passed to its constructor. The object kind also gets a hold override of 1 before it
      // is returned.
      return new RefAnimPblock2(PBLOCK2_TAB_RESIZE_REANCHOR);
    case REFANIM_KIND_PBLOCK2_OBJECT: {
      auto* record = new RefAnimPblock2(PBLOCK2_TAB_RESIZE_REANCHOR);
      record->SetHoldOverride(1);
      return record;
    }
    case REFANIM_KIND_PBLOCK2_VARIANT1:
      return new RefAnimPblock2(PBLOCK2_TAB_RESIZE_RECORD);
    case REFANIM_KIND_PBLOCK2_VARIANT2:
      return new RefAnimPblock2(PBLOCK2_TAB_RESIZE_ELEMENT);
    case REFANIM_KIND_PFSOURCE:
      // Sources and events share one class and are told apart by the constructor argument: 1 for a
      // source, 0 for an event.
      return new RefAnimPFSource(1);
    case REFANIM_KIND_PFEVENT:
      return new RefAnimPFSource(0);
    case REFANIM_KIND_PFTEST:
      return new RefAnimPFTest;
    case REFANIM_KIND_STDLIGHT:
      return new RefAnimStdLight;
    case REFANIM_KIND_CAM:
      return new RefAnimCam;
    case REFANIM_KIND_TEXT:
      return new RefAnimText;
    case REFANIM_KIND_TEXTPLUS:
      return new RefAnimTextPlus;
    case REFANIM_KIND_MOD:
      return new RefAnimMod;
    case REFANIM_KIND_WITHREFSMOD:
      return new RefAnimWithRefsMod;
    case REFANIM_KIND_POINTOBJ:
      return new RefAnimPointObj;
    case REFANIM_KIND_POINTMOD:
      return new RefAnimPointMod;
    case REFANIM_KIND_CLOTH:
      return new RefAnimCloth;
    case REFANIM_KIND_LINKEDXFORM:
      return new RefAnimLinkedXForm;
    case REFANIM_KIND_DATACHANNEL:
      return new RefAnimDataChannel;
    case REFANIM_KIND_SKIN:
      return new RefAnimSkin;
    case REFANIM_KIND_MORPHER:
      return new RefAnimMorpher;
    case REFANIM_KIND_DERIVOBJ:
      return new RefAnimDerivObj;
    case REFANIM_KIND_BEVELPROFILE:
      return new RefAnimBevelProfile;
    case REFANIM_KIND_CAT:
      return new RefAnimCAT;
    case REFANIM_KIND_CATCTRL:
      return new RefAnimCATCtrl;
    case REFANIM_KIND_BOOLEAN:
      return new RefAnimBoolean;
    case REFANIM_KIND_MTL:
      return new RefAnimMtl;
    case REFANIM_KIND_TEXMAP:
      return new RefAnimTexmap;
    case REFANIM_KIND_MULTISUBMTL:
      return new RefAnimMultiSubMtl;
    case REFANIM_KIND_FOREST:
      return new RefAnimForest;
    case REFANIM_KIND_RAILCLONE:
      return new RefAnimRailClone;
    case REFANIM_KIND_BIP:
      return new RefAnimBip;
    case REFANIM_KIND_BIPCTRL:
      return new RefAnimBipCtrl;
    case REFANIM_KIND_IK:
      // The IK kind never yields a record. ArmIKGuard may register the warning callback, and the
      // caller gets null just as for a kind without a class.
      ArmIKGuard();
      return nullptr;
    default:
      // Kinds without a record class, unknown codes, and kinds whose class
      // is not part of the plug-in.
      return nullptr;
  }
}

// Runs once per armed guard. The warning is skipped in quiet mode, then a script runs an action
// and re-selects the selection with undo on. ResetIKGuard deletes this very object, so it must
// stay the last step, and no member may be touched after it.
void IKCreationCallback::SelectionChanged(NodeKeyTab&) {
  Interface* ip = GetCOREInterface();
  if (!ip->GetQuietMode())
    MessageBox(ip->GetMAXHWnd(), L"An IK Solver can't be assigned to a refed node.", L"Reference Error",
               MB_OK | MB_ICONWARNING);
  ExecuteMAXScriptScript(L"actionMan.executeAction 0 \"40015\";undo on select selection", kScriptSourceDynamic, FALSE,
                         nullptr, TRUE);
  ResetIKGuard();
}

// 1 from ArmIKGuard's successful registration until ResetIKGuard runs; 0 otherwise.
int GetIKGuardFlag() { return g_ikGuard; }

// Clears the globals before unregistering and deleting, working from local copies, so the guard
// already reads as disarmed while the release happens. If nothing is armed, the key is 0 and the
// pointer is null, so the call only does the clearing.
void ResetIKGuard() {
  g_ikGuard = 0;
  CallbackKey key = g_ikKey;
  IKCreationCallback* callback = g_ikCallback;
  g_ikKey = 0;
  g_ikCallback = nullptr;
  if (key)
    if (ISceneEventManager* manager = GetISceneEventManager()) manager->UnRegisterCallback(key);
  // Unregistering from inside the callback is allowed; the object goes last.
  delete callback;
}
