#include "engine/HelperOperations.h"

#include "Interface.h"
#include "core/DependencySearch.h"
#include "engine/LoadReference.h"
#include "engine/OperationBracket.h"
#include "engine/UnloadReference.h"
#include "engine/VantorelHelper.h"

namespace {

constexpr int kReloadPromptMilliseconds = 2000;

}  // namespace

int ReloadHelper(VantorelHelper* helper) { return helper ? helper->Reload() : 0; }

int ResetHelper(VantorelHelper* helper) { return helper ? helper->Reset() : 0; }

// The records are not handed over yet: the helper's node goes, and its
// content (if any) stays as plain scene content.
int MergeHelper(VantorelHelper* helper) {
  INode* node = helper ? FindDependentNode(helper) : nullptr;
  if (!node) return 0;
  GetCOREInterface()->DeleteNode(node, FALSE, FALSE);
  return 1;
}

// A reload inside a running operation (the global interface's, a nested
// load's) belongs to that operation's bracket.
int VantorelHelper::Reload() {
  const BOOL opened = !IsInOperation();
  if (opened) PreProcess();
  UnloadReference(this);
  const int result = LoadReference(this);
  if (result == 1) GetCOREInterface()->DisplayTempPrompt(L"Reload Successful", kReloadPromptMilliseconds);
  if (opened) PostProcess();
  return result;
}

int VantorelHelper::Unload() { return UnloadReference(this); }

int VantorelHelper::Merge() { return MergeHelper(this); }

// Dropping every record without loading is not offered yet: nothing
// changes and the caller is told so.
int VantorelHelper::Dismiss() { return FALSE; }

// The overrides are not dropped yet: a reset reloads.
int VantorelHelper::Reset() { return Reload(); }

// Writing the reference's nodes to a file is not offered yet: nothing is
// written and the caller is told so.
int VantorelHelper::Overwrite() { return FALSE; }
int VantorelHelper::SaveAs(const MCHAR* /*fileName*/) { return FALSE; }

// No test action is defined yet.
int VantorelHelper::Action(int /*index*/, ReferenceTarget* /*target*/) { return 0; }
