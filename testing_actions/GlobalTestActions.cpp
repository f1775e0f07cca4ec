/*
 * Runs numbered developer test actions through RunTestAction, which switches on index and leans on
 * the helpers in the unnamed namespace. A non-null interface argument overrides the index and only
 * prints that interface's description. Actions 18 and 24 to 32 save, drop records, strip
 * attributes or reset overrides, so they run only once the developer switch allows them. The rest
 * create test objects, call interface functions, time loops or show dialogs, often printing to the
 * listener. The record-dropping actions walk every helper in the scene and remove records by
 * reference index.
 */
#include "testing_actions/GlobalTestActions.h"

#include <chrono>

#include "BipedControl.h"
#include "Control.h"
#include "CustAttrib.h"
#include "Interface.h"
#include "MaxScript.h"
#include "Mtl.h"
#include "RotationValue.h"
#include "SuperClassIds.h"
#include "UIRecorder.h"
#include "core/AnimEnumeration.h"
#include "core/ErrorReport.h"
#include "core/NodeCollections.h"
#include "core/NodePipeline.h"
#include "core/PathUtils.h"
#include "core/RefHolder.h"
#include "core/ScriptRunner.h"
#include "core/Settings.h"
#include "core/WindowUtils.h"
#include "engine/LoadReference.h"
#include "engine/ReferenceFileDialog.h"
#include "engine/SlateEditorState.h"
#include "engine/VantorelHelper.h"
#include "model/RefMaterial.h"
#include "model/RefNode.h"
#include "refanim/RefAnim.h"
#include "refanim/SubAnimPaths.h"
#include "testing_actions/DeveloperSetting.h"

namespace {

using Clock = std::chrono::steady_clock;
// Elapsed seconds as a double from a steady clock, which wall-clock changes cannot move.
double SecondsSince(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

constexpr const MCHAR* kOwner = L"Global";
constexpr int kTestHolderSlots = 10;
constexpr int kParticleResetRuns = 100000;
constexpr int kQueryRuns = 1000000;
constexpr int kLongTextRepeats = 50;
constexpr Interface_ID kAnimLayerControlInterface(0x434D7627, 0xA25E6E26);
constexpr Interface_ID kDisplayPropertiesInterface(0x44E025F8, 0x6B071E44);
constexpr const MCHAR* kCustAttribContainerItem = L"CAC";
// Custom attributes renderers and the viewport shader manager attach to
// everything; their records only slow a reload down.
constexpr const MCHAR* kDisplacementAttribute = L"RendererDisplacement";
constexpr const MCHAR* kViewportShaderAttribute = L"ViewportManager";
constexpr const MCHAR* kRendererMaterialAttribute = L"RendererMaterialAttributes";
// Reset flags of tests 30 to 32 (every node kind, then parts).
constexpr int kResetTransformAndProperties = 0x25F8;
constexpr int kResetModifiersAndTransform = 0x0DF8;
constexpr int kResetObjectAndProperties = 0x85F8;
constexpr const MCHAR* kParticleResetScript = L"particleFlow.resetParticleView();particleFlow.resetParticleView();";
constexpr const MCHAR* kPrintScript = L"print \"VantorelTest\"";

void Print(const WStr& text) { ListenerPrint(text); }

void PrintTime(const MCHAR* format, double seconds) {
  WStr text;
  text.printf(format, seconds);
  Print(text);
}

INode* FindNode(const MCHAR* name) { return GetCOREInterface()->GetINodeByName(name); }

// Keeps each node from CollectDescendantNodes of the root whose object has the helper class id and
// also casts to the helper class; nodes without an object are skipped.
Tab<VantorelHelper*> SceneHelpers() {
  Tab<VantorelHelper*> helpers;
  for (INode* node : CollectDescendantNodes(GetCOREInterface()->GetRootNode())) {
    Object* object = node->GetObjectRef();
    if (auto* helper = object && object->ClassID() == VANTORELHELPER_CLASS_ID ? dynamic_cast<VantorelHelper*>(object)
                                                                                : nullptr)
      helpers.Append(helper);
  }
  return helpers;
}

// Drops the records of base whose path matches.
template <typename Match>
void DropRefAnims(RefBase* base, Match match) {
  Tab<RefAnim*> records = base->GetRefAnims();
  // Walks from the last record down so a deletion does not shift the indices still to visit;
  // record i is deleted as reference i + 1 of base.
  for (int i = records.Count() - 1; i >= 0; --i) {
    RefAnim* record = records[i];
    if (!record) continue;
    Tab<WStr*> path = record->GetPath();
    if (match(path)) base->DeleteReference(i + 1);
  }
  base->DropUnusedRefAnims(FALSE);
}

// True only when path has a non-null item at index that equals text; an index past the end gives
// false.
bool IsItem(const Tab<WStr*>& path, int index, const MCHAR* text) {
  return index < path.Count() && path[index] && *path[index] == WStr(text);
}

// True when any non-null item anywhere in the path equals any of the names.
bool HoldsAnyOf(const Tab<WStr*>& path, std::initializer_list<const MCHAR*> names) {
  for (WStr* item : path)
    for (const MCHAR* name : names)
      if (item && *item == WStr(name)) return true;
  return false;
}

// Invokes the functions at descriptor positions first to first + count - 1, stopping at the
// descriptor's end, each with the int arguments in args. Action 1 calls 0 and 1 with (0), action 2
// calls 2 and 3 with (0, 1); the IDs come from the descriptor.
void CallFunctionsAt(FPInterface* fpi, int first, int count, std::initializer_list<int> args) {
  FPInterfaceDesc* desc = fpi->GetDesc();
  if (!desc) return;
  for (int k = first; k < first + count && k < desc->functions.Count(); ++k) {
    FPParams params;
    for (int a : args) {
      FPValue v;
      v.LoadInt(TYPE_INT, a);
      params.params.append(v);
    }
    fpi->Invoke(desc->functions[k]->ID, &params);
  }
}

void StripCustomAttributes() {
  const SClass_ID kinds[] = {MATERIAL_CLASS_ID, GEOMOBJECT_CLASS_ID, SHAPE_CLASS_ID,
                             LIGHT_CLASS_ID,    CAMERA_CLASS_ID,     HELPER_CLASS_ID};
  for (SClass_ID sc : kinds) {
    for (Animatable* anim : CollectAnimsBySuperClass(sc)) {
      ICustAttribContainer* container = anim ? anim->GetCustAttribContainer() : nullptr;
      if (!container) continue;
      // Removes from the highest index down so lower indices stay valid; only attributes answering
      // CanCopyAnim are removed.
      for (int i = container->GetNumCustAttribs() - 1; i >= 0; --i) {
        CustAttrib* attribute = container->GetCustAttrib(i);
        if (attribute && attribute->CanCopyAnim()) container->RemoveCustAttrib(i);
      }
    }
  }
}

void ResetSelectedNodes(int flags) {
  Interface* ip = GetCOREInterface();
  Tab<RefNode*> records;
  // Records are gathered before any reset, so the selection is read in full first; selected nodes
  // without a record are skipped.
  for (int i = 0; i < ip->GetSelNodeCount(); ++i)
    if (RefNode* record = GetRefNodeFromAnim(ip->GetSelNode(i))) records.Append(record);
  for (RefNode* record : records) record->ResetOverrides(flags);
}

// The Hamilton product a·b; with a the identity (0,0,0,1) it returns b.
Quat Product(const Quat& a, const Quat& b) {
  return Quat{a.w * b.x + a.x * b.w + a.y * b.z - a.z * b.y, a.w * b.y - a.x * b.z + a.y * b.w + a.z * b.x,
              a.w * b.z + a.x * b.y - a.y * b.x + a.z * b.w, a.w * b.w - a.x * b.x - a.y * b.y - a.z * b.z};
}

// The rotation matrix of a unit quaternion (row vectors).
Matrix3 RotationMatrix(const Quat& q) {
  // For the identity quaternion every off-diagonal term is 0 and the diagonal is 1; the fourth
  // row, the translation, is zero.
  const float x = q.x, y = q.y, z = q.z, w = q.w;
  return Matrix3(Point3{1 - 2 * (y * y + z * z), 2 * (x * y + z * w), 2 * (x * z - y * w)},
                 Point3{2 * (x * y - z * w), 1 - 2 * (x * x + z * z), 2 * (y * z + x * w)},
                 Point3{2 * (x * z + y * w), 2 * (y * z - x * w), 1 - 2 * (x * x + y * y)}, Point3{});
}

// The rotation of the Euler angles (0, radians, 0).
Quat TurnAboutY(float radians) { return RotationValue(Point3{0, radians, 0}, RotationValue::kXYZ).ToQuat(); }

// The pose tests on the fixed biped's root through the biped's pose
// interface of its transform controller; nothing without the biped or the
// interface.
void RunBipedPoseTest(int index, float radians, float value) {
  // Each pose case acts at time 0 on the node found by name.
  INode* biped = FindNode(kTestBipedName);
  Control* controller = biped ? biped->GetTMController() : nullptr;
  auto* pose = controller ? static_cast<IBipPose*>(controller->GetInterface(I_BIPPOSE)) : nullptr;
  if (!pose) return;
  switch (index) {
    case 36: {
      const Point3 angles = RotationValue(pose->GetNodeRotation(0, biped)).ToXYZEuler() * kTestRadiansToDegrees;
      (void)angles;
      return;
    }
    case 37: {
      // The turn counts from the figure rotation of the root's own part.
      Quat rotation = TurnAboutY(radians);
      int limb = 0, link = 0;
      // When the biped reports the part of its root, the Y turn is composed with that part's
      // figure rotation at time 0; otherwise the plain turn is used. The position is then set to
      // the origin.
      if (pose->GetPartOf(biped, limb, link)) rotation = Product(rotation, pose->GetFigureRotation(limb, link, 0));
      pose->SetPoseRotation(rotation, 0, biped);
      pose->SetNodePosition(Point3(), 0, biped);
      return;
    }
    case 38:
      pose->SetNodeRotation(TurnAboutY(radians), 0, biped);
      return;
    case 39:
      pose->SetNodePosition(Point3{value, 0, 0}, 0, biped);
      return;
    case 40: {
      // The node's current transform, its rotation replaced by the turn.
      const Matrix3 current = biped->GetNodeTM(0);
      // Only the rotation comes from the turn: the translation is copied from the current node
      // transform, so the matrix passed keeps the node's current position.
      Matrix3 turned = RotationMatrix(TurnAboutY(radians));
      turned.SetTrans(current.GetTrans());
      controller->SetValue(0, &turned);
      return;
    }
    default:
      return;
  }
}

// The actions that change files, records, attributes or overrides.
bool IsDestructive(int index) { return index == 18 || (index >= 24 && index <= 32); }

}  // namespace

void PrintInterfaceDescription(FPInterface* iface) {
  FPInterfaceDesc* desc = iface ? iface->GetDesc() : nullptr;
  if (!desc) return;
  WStr text;
  // IDs print as two unsigned parts; each property line shows its index, internal name and getter
  // and setter IDs, and each function line its index, name and ID.
  text.printf(L"\n\nInterface_ID(%lu,%lu)", static_cast<unsigned long>(desc->ID.PartA()),
              static_cast<unsigned long>(desc->ID.PartB()));
  Print(text);
  Print(WStr(L"\n\nProperties:\n"));
  for (int i = 0; i < desc->props.Count(); ++i) {
    FPPropDef* prop = desc->props[i];
    text.printf(L"%d - %ls (%d,%d)\n", i, prop->internal_name.data(), prop->getter_ID, prop->setter_ID);
    Print(text);
  }
  Print(WStr(L"\nFunctions:\n"));
  for (int i = 0; i < desc->functions.Count(); ++i) {
    FPFunctionDef* fn = desc->functions[i];
    text.printf(L"%d - %ls (%d)\n", i, fn->internal_name.data(), fn->ID);
    Print(text);
  }
}

void RunTestAction(int index, ReferenceTarget* ref, FPInterface* iface, int index2, int index3, float value) {
  // A given interface takes precedence over index: only its description is printed, and the
  // developer switch is not consulted.
  if (iface) {
    PrintInterfaceDescription(iface);
    return;
  }
  if (IsDestructive(index) && !MayRunDestructiveTestAction(kOwner, index)) return;
  // value is in degrees; the pose tests take the converted radians, and action 39 uses value
  // unchanged as an X position.
  const float radians = value * kTestDegreesToRadians;
  Interface* ip = GetCOREInterface();
  switch (index) {
    case 0:
      // A holder object with the fixed slot count becomes a new scene node.
      ip->CreateObjectNode(new RefHolder(kTestHolderSlots));
      return;
    case 1:
    case 2: {
      // Both layer actions need that interface on ref; a null ref or a missing interface does
      // nothing.
      FPInterface* layers = ref ? ref->GetInterface(kAnimLayerControlInterface) : nullptr;
      if (!layers) return;
      if (index == 1)
        CallFunctionsAt(layers, 0, 2, {0});
      else
        CallFunctionsAt(layers, 2, 2, {0, 1});
      return;
    }
    case 4: {
      WStr text;
      // Lists every core interface the host reports, by index, internal name and ID parts,
      // skipping any without a descriptor.
      for (int i = 0; i < NumCOREInterfaces(); ++i) {
        FPInterface* core = GetCOREInterfaceAt(i);
        FPInterfaceDesc* desc = core ? core->GetDesc() : nullptr;
        if (!desc) continue;
        text.printf(L"%d: %ls - Interface_ID(%d,%d)\n", i, desc->internal_name.data(),
                    static_cast<int>(desc->ID.PartA()), static_cast<int>(desc->ID.PartB()));
        Print(text);
      }
      return;
    }
    case 5: {
      Clock::time_point start = Clock::now();
      // Times a hundred thousand runs of the reset script against as many direct window closings,
      // then prints both times.
      for (int i = 0; i < kParticleResetRuns; ++i) RunScript(kParticleResetScript, TRUE, nullptr, FALSE);
      const double a = SecondsSince(start);
      start = Clock::now();
      for (int i = 0; i < kParticleResetRuns; ++i) CloseParticleViewWindows();
      const double b = SecondsSince(start);
      WStr text;
      text.printf(L"\nTimeA: %f - TimeB: %f\n", a, b);
      Print(text);
      return;
    }
    case 7: {
      INode* sphere = FindNode(kTestSphereName);
      if (!sphere || !sphere->GetObjectRef()) return;
      Tab<RefAnim*> records;
      GetRefAnimsOfAnim(sphere->GetObjectRef(), records);
      return;
    }
    case 9: {
      WStr text;
      for (int i = 0; i < kLongTextRepeats; ++i) text += L"This is a long test text for the error dialog. ";
      ShowErrorDialog(text);
      return;
    }
    case 10: {
      // The previous quiet state comes back: a batch session stays quiet.
      const BOOL wasQuiet = ip->GetQuietMode();
      ip->SetQuietMode(TRUE);
      MessageBox(ip->GetMAXHWnd(), L"Test", L"Test", MB_OK | MB_ICONERROR);
      ip->SetQuietMode(wasQuiet);
      MessageBox(ip->GetMAXHWnd(), L"Test", L"Test", MB_OK | MB_ICONERROR);
      return;
    }
    case 11: {
      INode* sphere = FindNode(kTestSphereName);
      FPInterface* display = sphere ? sphere->GetInterface(kDisplayPropertiesInterface) : nullptr;
      if (display) CallFunctionsAt(display, 0, 3, {});
      return;
    }
    case 12: {
      const WStr tempDir = GetTempDir();
      for (const MCHAR* name : {L"scene.max", L"Autosave/backup.max", L"reference.max"})
        IsTemporaryPath(tempDir + name);
      return;
    }
    case 15:
      CollectAnimsByClass(CTRL_MATRIX3_CLASS_ID, Class_ID(0x2005, 0));
      return;
    case 16:
    case 17: {
      WStr path;
      // A cancelled browse returns without loading; the timer starts only after the path is
      // chosen, so browsing time is not counted.
      if (!BrowseReferenceFile(path, WStr(index == 16 ? L"Open Max File" : L"Merge Max File"))) return;
      const Clock::time_point start = Clock::now();
      if (index == 16) {
        ip->LoadFromFile(path.data());
        PrintTime(L"\nOpen Max File Time: %f\n", SecondsSince(start));
      } else {
        ip->MergeFromFile(path.data(), TRUE);
        PrintTime(L"\nMerge Max File Time: %f\n", SecondsSince(start));
      }
      return;
    }
    case 18: {
      const WStr path(ip->GetCurFilePath());
      // Without a current file path there is nothing to save over, so the action stops.
      if (path.Length() == 0) return;
      const Clock::time_point start = Clock::now();
      ip->SaveToFile(path.data());
      PrintTime(L"\nSave Max File Time: %f\n", SecondsSince(start));
      return;
    }
    case 19: {
      int ignored = 0;
      GetIniInt(WStr(kTestIniKey), ignored);
      return;
    }
    case 20:
      RecordSlateEditorState();
      return;
    case 21:
      RestoreSlateEditorState();
      return;
    case 22: {
      // Looks up view 0 of the slate editor; the search runs once with a null reference and once
      // with the scene root.
      FPInterface* view = GetSlateView(GetSlateEditorInterface(), 0);
      if (!view) return;
      FindSlateViewNodeByRef(view, nullptr);
      FindSlateViewNodeByRef(view, ip->GetRootNode());
      return;
    }
    case 23:
      // Makes layer 0, by name, current when a layer manager exists.
      if (ILayerManager* layers = ip->GetLayerManager()) layers->SetCurrentLayer(WStr(L"0"));
      return;
    case 24:
      // Node records drop entries whose path starts with the container item and then the
      // displacement attribute; material records test one position later, items 1 and 2, for the
      // shader or renderer attribute.
      for (VantorelHelper* helper : SceneHelpers()) {
        for (RefNode* record : helper->RefNodes())
          if (record)
            DropRefAnims(record, [](const Tab<WStr*>& path) {
              return IsItem(path, 0, kCustAttribContainerItem) && IsItem(path, 1, kDisplacementAttribute);
            });
        for (RefMaterial* record : helper->RefMaterials())
          if (record)
            DropRefAnims(record, [](const Tab<WStr*>& path) {
              return IsItem(path, 1, kCustAttribContainerItem) &&
                     (IsItem(path, 2, kViewportShaderAttribute) || IsItem(path, 2, kRendererMaterialAttribute));
            });
      }
      return;
    case 25:
      for (VantorelHelper* helper : SceneHelpers()) {
        // Helper reference 2 + i holds node record i; only occupied slots are deleted before the
        // unkept records are cleared.
        for (int i = 0; i < helper->NumRefNodes(); ++i)
          if (helper->GetRefNode(i)) helper->DeleteReference(2 + i);
        ClearUnkeptRefNodes(helper);
      }
      return;
    case 26:
      for (VantorelHelper* helper : SceneHelpers()) {
        for (int j = 0; j < helper->NumRefMaterials(); ++j)
          if (helper->GetRefMaterial(j)) helper->DeleteReference(2 + helper->NumRefNodes() + j);
        ClearUnkeptRefMaterials(helper);
      }
      return;
    case 27:
    case 28: {
      Tab<VantorelHelper*> helpers = SceneHelpers();
      // index2 selects the helper by its position in the scene walk, and an index outside the list
      // does nothing; index3 picks the node or material record.
      if (index2 < 0 || index2 >= helpers.Count()) return;
      VantorelHelper* helper = helpers[index2];
      if (index == 27 && helper->GetRefNode(index3)) helper->DeleteReference(2 + index3);
      if (index == 28 && helper->GetRefMaterial(index3)) helper->DeleteReference(2 + helper->NumRefNodes() + index3);
      return;
    }
    case 29:
      // Unlike action 24, a match may sit at any position in the path, and afterwards the custom
      // attributes themselves are stripped from the scene.
      for (VantorelHelper* helper : SceneHelpers()) {
        for (RefNode* record : helper->RefNodes())
          if (record)
            DropRefAnims(record, [](const Tab<WStr*>& path) {
              return HoldsAnyOf(path, {kDisplacementAttribute, kViewportShaderAttribute, kRendererMaterialAttribute});
            });
        for (RefMaterial* record : helper->RefMaterials())
          if (record)
            DropRefAnims(record, [](const Tab<WStr*>& path) {
              return HoldsAnyOf(path, {kViewportShaderAttribute, kRendererMaterialAttribute});
            });
      }
      StripCustomAttributes();
      return;
    case 30:
      // Each reset action passes its own flag set to every selected node's record.
      ResetSelectedNodes(kResetTransformAndProperties);
      return;
    case 31:
      ResetSelectedNodes(kResetModifiersAndTransform);
      return;
    case 32:
      ResetSelectedNodes(kResetObjectAndProperties);
      return;
    case 33: {
      INode* sphere = FindNode(kTestSphereName);
      Object* base = sphere ? GetNodeBaseObject(sphere) : nullptr;
      if (!base) return;
      const Clock::time_point start = Clock::now();
      // The volatile counter keeps the compiler from dropping the million queries, so the time
      // covers both checks on every run.
      volatile int hits = 0;
      for (int i = 0; i < kQueryRuns; ++i) {
        if (base->ClassID() == VANTORELHELPER_CLASS_ID) hits = hits + 1;
        if (base->GetInterface(I_CONTROL)) hits = hits + 1;
      }
      PrintTime(L"\nthe Time: %f\n", SecondsSince(start));
      return;
    }
    case 35: {
      FindNode(kTestSphereName);
      FindNode(kTestSecondSphereName);
      const Clock::time_point start = Clock::now();
      PrintTime(L"\nthe Time: %f\n", SecondsSince(start));
      return;
    }
    case 36:
    case 37:
    case 38:
    case 39:
    case 40:
      // All five pose actions share one routine, which needs the fixed biped and its pose
      // interface.
      RunBipedPoseTest(index, radians, value);
      return;
    case 51:
      RunScript(kPrintScript, TRUE, nullptr, FALSE);
      return;
    default:
      return;
  }
}
