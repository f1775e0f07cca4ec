#include "engine/ReloadOnOpen.h"

#include <cstdint>
#include <vector>

#include "FileTimes.h"
#include "Interface.h"
#include "MaxScript.h"
#include "Tab.h"
#include "core/FreedUsersChildren.h"
#include "engine/EngineNotifications.h"
#include "engine/HelperWatch.h"
#include "engine/LoadReference.h"
#include "engine/LoadingStack.h"
#include "engine/MergeReferenceFile.h"
#include "engine/OperationBracket.h"
#include "engine/OperationGuard.h"
#include "engine/SlateEditorState.h"
#include "engine/VantorelHelper.h"
#include "model/RefNode.h"

namespace {

// The saved content stays; the user learns why it was not reloaded.
int KeepSavedContent(VantorelHelper* helper, const WStr& path) {
  WStr text;
  text.printf(L"\nVantorel: the file of reference \"%ls\" cannot be read (%ls); its content stays as saved.\n",
              helper->GetHelperNodeName().data(), path.data());
  ListenerPrint(text);
  return 1;
}

}  // namespace

void NoteChildrenFreedBeforeLoad(VantorelHelper* helper) {
  INode* root = GetCOREInterface()->GetRootNode();
  for (RefNode* record : helper->RefNodes()) {
    if (!record || !record->IsOverridden(REFNODE_OVR_CHILDREN)) continue;
    for (INode* child : record->GetChildren())
      if (child && child->GetParentNode() == root) NoteFreedUsersChild(child);
  }
}

int IsOverlayLoadAllowed(VantorelHelper* helper) {
  if (!helper->GetParamInt(VH_OVERLAY)) return TRUE;
  if (GetLoadingStack().Count() > 0) return FALSE;
  INode* root = helper->GetHelperSceneRoot();
  return root && root == GetCOREInterface()->GetRootNode() ? TRUE : FALSE;
}

int ReloadOnOpen(VantorelHelper* helper) {
  if (!helper || !helper->GetPBlock()) return 0;
  const BOOL allowed = IsOverlayLoadAllowed(helper);
  if (!helper->GetParamInt(VH_PERSIST_REF)) {
    if (!allowed) return 1;
    // The load runs the user's callbacks, which may delete the helper.
    const HelperWatch watch(helper);
    NoteViewsOfSlateNodesBeforeOpenLoad(helper);
    NoteChildrenFreedBeforeLoad(helper);
    const int loaded = LoadReference(helper);
    if (VantorelHelper* again = watch.Get()) ShowSlateNodesAfterOpen(again);
    return loaded;
  }
  if (!allowed) return helper->Unload();
  const WStr path = helper->GetHelperFilePath();
  std::uint64_t fileTime = 0;
  const bool readable = !path.isNull() && GetFileLastWriteTime(path.data(), fileTime);
  switch (helper->GetParamInt(VH_PERSIST_RELOAD_TYPE)) {
    case VH_RELOAD_TYPE_ALWAYS:
      return readable ? helper->Reload() : KeepSavedContent(helper, path);
    case VH_RELOAD_TYPE_IF_CHANGED:
      // A file that cannot be read has no time to compare: unloading the
      // saved content for nothing in its place would lose it.
      if (!readable) return KeepSavedContent(helper, path);
      return fileTime != helper->GetFileTime() ? helper->Reload() : 1;
    default:
      return 1;
  }
}

void OnPostOpenReload(void* /*param*/, NotifyInfo* info) {
  // The end of an open, or of a merge at the current nested depth. A merge
  // nested in the read that built a waiting helper (a reference loaded or
  // copied by a callback of an open or a merge) ends before that read: its
  // helper waits for its own read's end, when the scene it came with is
  // whole.
  const bool mergeEnd = info && info->intcode == VT_HOST_NOTIFY_MERGE_DONE;
  const int endingDepth = mergeEnd ? GetNestedMergeDepth() : 0;
  Tab<VantorelHelper*>& pending = GetPendingHelpers();
  // Watched before the bracket opens: its broadcast reaches the user's
  // callbacks, which may delete waiting helpers; a reload may take another
  // waiting helper with it (a reference merged for good). Those are skipped.
  std::vector<HelperWatch> batch;
  for (int i = 0; i < pending.Count();) {
    VantorelHelper* helper = pending[i];
    if (helper && helper->PendingReadDepth() < endingDepth) {
      ++i;
      continue;
    }
    if (helper) batch.emplace_back(helper);
    pending.Delete(i, 1);
  }
  if (pending.Count() == 0) {
    UnRegisterNotification(&OnPostOpenReload, nullptr, NOTIFY_FILE_POST_OPEN);
    UnRegisterNotification(&OnPostOpenReload, nullptr, VT_HOST_NOTIFY_MERGE_DONE);
  }
  if (batch.empty()) return;
  const OperationGuard guard;
  const bool opened = !IsInOperation();
  if (opened) PreProcess();
  for (const HelperWatch& watch : batch)
    if (VantorelHelper* helper = watch.Get()) ReloadOnOpen(helper);
  if (opened) PostProcess();
}
