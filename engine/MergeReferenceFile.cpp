#include "engine/MergeReferenceFile.h"

#include <filesystem>
#include <system_error>
#include <unordered_set>
#include <vector>

#include "Interface.h"
#include "MtlLib.h"
#include "SceneFile.h"
#include "UIRecorder.h"
#include "core/DependencySearch.h"
#include "core/ErrorReport.h"
#include "core/OwnNodeDeletion.h"
#include "core/ScriptRunner.h"
#include "core/StringLoader.h"
#include "engine/HelperWatch.h"
#include "engine/LoadingStack.h"
#include "engine/OperationGuard.h"
#include "engine/VantorelHelper.h"

namespace {

// The helper's reference slot that holds the scene material library while
// a merge runs.
constexpr int kMergeLibrarySlot = 1;

constexpr const MCHAR* kSwitchLayerOptionOff =
    L"VTLRD=LayerManager.GetDuplicateLayerWithoutSameHierarchyOnMerge();"
    L"LayerManager.setDuplicateLayerWithoutSameHierarchyOnMerge false persist:false";
constexpr const MCHAR* kRestoreLayerOption =
    L"LayerManager.setDuplicateLayerWithoutSameHierarchyOnMerge VTLRD persist:false";

int nestedMergeDepth = 0;

void ShowCircularMessage(const WStr& path) {
  if (!IsInteractive()) return;
  WStr text(L"There is a circular scene dependency. The Vantorel file ");
  text += path;
  text += L" was not loaded.";
  MessageBoxW(GetCOREInterface()->GetMAXHWnd(), text.data(), L"Error", MB_OK | MB_ICONEXCLAMATION);
}

std::filesystem::path CanonicalOf(const WStr& path) {
  std::filesystem::path p(path.ToUTF8());
  std::error_code ec;
  std::filesystem::path canonical = std::filesystem::weakly_canonical(std::filesystem::absolute(p, ec), ec);
  return ec ? p.lexically_normal() : canonical;
}

// What a merge changed before the host merge and must put back on every
// path, in the order the successful path puts it back.
struct MergeState {
  explicit MergeState(VantorelHelper* h) : helper(h) {}
  // The host's merge reaches other code (its notifications), which may
  // delete the helper; a deleted helper holds no library any more.
  HelperWatch helper;
  bool pushed = false;
  bool optionSwitched = false;
  bool libraryHeld = false;
  // By handle: the host's merge reaches other code, which may free a
  // material of the library (a reference removed, its nodes deleted).
  std::vector<AnimHandle> keptMaterials;

  void ReleaseLibrary() {
    if (!libraryHeld) return;
    libraryHeld = false;
    if (VantorelHelper* live = helper.Get()) live->DeleteReference(kMergeLibrarySlot, FALSE);
  }
  void RefillLibrary() {
    MtlBaseLib* library = GetCOREInterface()->GetSceneMtls();
    library->Resize(library->Count() + static_cast<int>(keptMaterials.size()));
    for (AnimHandle handle : keptMaterials) {
      auto* material = handle ? dynamic_cast<MtlBase*>(Animatable::GetAnimByHandle(handle)) : nullptr;
      if (material) library->Add(material);
    }
    keptMaterials.clear();
  }
  void PopPath() {
    if (!pushed) return;
    pushed = false;
    StringTab& stack = GetLoadingStack();
    if (stack.Count() > 0) {
      delete stack[stack.Count() - 1];
      stack.Delete(stack.Count() - 1, 1);
    }
  }
  void RestoreOption() {
    if (!optionSwitched) return;
    optionSwitched = false;
    RunScript(kRestoreLayerOption, TRUE, nullptr, TRUE);
  }
  // Every exit path of a merge that got past the circular check.
  void Finish() {
    ReleaseLibrary();
    RefillLibrary();
    PopPath();
    RestoreOption();
  }
};

}  // namespace

int GetNestedMergeDepth() { return nestedMergeDepth; }
void SetNestedMergeDepth(int depth) { nestedMergeDepth = depth; }
void EnterNestedMerge(void* /*param*/, NotifyInfo* /*info*/) { ++nestedMergeDepth; }
// An end whose begin was not counted (the handlers were registered in
// between, or the count was cleared with the scene) leaves the depth at 0.
void LeaveNestedMerge(void* /*param*/, NotifyInfo* /*info*/) {
  if (nestedMergeDepth > 0) --nestedMergeDepth;
}

bool IsSameFilePath(const WStr& a, const WStr& b) {
  if (a == b) return true;
  if (a.Length() == 0 || b.Length() == 0) return false;
  return CanonicalOf(a) == CanonicalOf(b);
}

void AppendMergedNodes(INodeTab& mergedNodes, const INodeTab& made) {
  if (mergedNodes.Count() == 0) {
    mergedNodes = made;
    return;
  }
  std::unordered_set<INode*> listed(mergedNodes.begin(), mergedNodes.end());
  for (INode* node : made)
    if (listed.insert(node).second) mergedNodes.Append(node);
}

void ThrowWithLastOperation(WStr text, int step, const MAXException* exception) {
  if (step >= 0) {
    text += L"\nLastOperation: ";
    const MCHAR* stepText = GetString(step);
    if (stepText) text += stepText;
  }
  ThrowErrorText(text, exception);
}

int MergeReferenceFile(VantorelHelper* helper, const WStr& path, INodeTab& mergedNodes, const WStr* readFrom) {
  if (path.Length() == 0) return 0;
  Interface* ip = GetCOREInterface();
  if (IsSameFilePath(path, ip->GetCurFilePath())) {
    ShowCircularMessage(path);
    return 0;
  }
  StringTab& stack = GetLoadingStack();
  if (stack.Count() == 0) nestedMergeDepth = 0;
  for (WStr* entry : stack) {
    if (entry && IsSameFilePath(path, *entry)) {
      ShowCircularMessage(path);
      return 0;
    }
  }

  MergeState state(helper);
  int step = -1;
  try {
    stack.Append(new WStr(path));
    state.pushed = true;
    RunScript(kSwitchLayerOptionOff, TRUE, nullptr, TRUE);
    state.optionSwitched = true;
    step = VT_STEP_MERGE_INITIALIZED;

    // Only materials that scene nodes use come back after the merge; the
    // library stays empty meanwhile, so no incoming material is renamed
    // against the scene's.
    MtlBaseLib* library = ip->GetSceneMtls();
    state.keptMaterials.assign(static_cast<size_t>(library->Count()), 0);
    for (int i = 0; i < library->Count(); ++i) {
      MtlBase* material = library->Get(i);
      if (material && HasNodeDependent(material))
        state.keptMaterials[static_cast<size_t>(i)] = Animatable::GetHandleByAnim(material);
    }
    library->SetCount(0);
    helper->ReplaceReference(kMergeLibrarySlot, library, FALSE);
    state.libraryHeld = true;
    step = VT_STEP_MERGE_SCENE_MTLS;

    BOOL mergedOk = FALSE;
    // Only what the host's merge made is the reference's: the nodes the
    // user's callbacks make while it runs stay the user's. The host hands
    // them over once its last handler has run, so none of them can have
    // been freed meanwhile.
    INodeTab made;
    {
      // The merge's notifications are told apart from a merge a handler
      // would start while this one runs (which is refused).
      const OwnMergeScope ownMerge;
      const WStr& source = readFrom ? *readFrom : path;
      mergedOk = ip->MergeFromFile(source.data(), TRUE, FALSE, FALSE, MERGE_DUPS_KEEP_BOTH, nullptr,
                                   MERGE_DUP_MTL_AUTO_RENAME, 0, FALSE, &made, 0);
    }
    // The host answers FALSE (and keeps its text) for a file it cannot
    // read: that is a failed merge, not an empty one.
    if (!mergedOk) throw MAXException(host::LastSceneFileError(), 0);
    step = VT_STEP_MERGE_MERGED;

    AppendMergedNodes(mergedNodes, made);
    if (state.helper.Gone()) {
      // The reference is gone: nothing of its merge stays. A node of the
      // user's a callback linked below a merged node stays where it stands.
      if (mergedNodes.Count() > 0) DeleteOwnNodes(mergedNodes, true, false);
      mergedNodes.ZeroCount();
      throw HelperGoneError();
    }
    state.ReleaseLibrary();

    INode* helperRoot = helper->GetHelperSceneRoot();
    if (helperRoot && helperRoot != ip->GetRootNode()) {
      for (int i = 0; i < mergedNodes.Count(); ++i) {
        INode* node = mergedNodes[i];
        INode* parent = node ? node->GetParentNode() : nullptr;
        if (parent && parent->IsRootNode()) helperRoot->AttachChild(node, FALSE);
      }
    }
    step = VT_STEP_MERGE_XREF_CHECK;
    state.Finish();
    return 1;
  } catch (const MAXException& e) {
    state.Finish();
    ThrowWithLastOperation(L"Error Merging File", step, &e);
  } catch (...) {
    state.Finish();
    ThrowWithLastOperation(L"Unknown Error Merging File", step, nullptr);
  }
}
