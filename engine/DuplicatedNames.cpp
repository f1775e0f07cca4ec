/*
 * Finds names shared by several nodes and shows them in one modal dialog, either as a warning
 * after a load or on request for one helper's records. Both entry points fill the single static
 * DialogState before running the dialog. The dialog procedure reads the text, the title suffix and
 * whether to show the check box from that state, and writes the check box answer back on OK or
 * close. WarnDuplicatedNames then turns that answer into the setting. A failure while collecting
 * names becomes a fixed error text instead of an escaping exception.
 */
#include "engine/DuplicatedNames.h"

#include <string>
#include <unordered_map>
#include <unordered_set>

#include "Interface.h"
#include "UIRecorder.h"
#include "WindowRegistry.h"
#include "core/ModuleInstance.h"
#include "core/Settings.h"
#include "engine/VantorelHelper.h"
#include "model/RefNode.h"
#include "resources/DuplicatedNamesDialog.h"

namespace {

constexpr const MCHAR* kCollectError = L"<error collecting duplicated names>";

// What the dialog shows and what it answered; one dialog runs at a time.
struct DialogState {
  WStr namesText;
  WStr titleSuffix;
  bool shownAfterLoad = false;
  bool dontShowAgain = false;
};

DialogState& Dialog() {
  static DialogState state;
  return state;
}

void RunDialog() {
  DialogBoxIndirectParamW(GetModuleInstance(), GetDuplicatedNamesDialogTemplate(), GetCOREInterface()->GetMAXHWnd(),
                          DuplicatedNamesDlgProc, 0);
}

void InformationBox(const MCHAR* text) {
  MessageBoxW(GetCOREInterface()->GetMAXHWnd(), text, L"Duplicated Names", MB_OK | MB_ICONINFORMATION);
}

}  // namespace

void CollectDuplicatedNames(const INodeTab& nodes, StringTab& names) {
  // name -> reported already
  std::unordered_map<std::wstring, bool> seen;
  seen.reserve(static_cast<size_t>(nodes.Count()));
  for (INode* node : nodes) {
    if (!node) continue;
    // The first occurrence inserts with false and is skipped. The second finds false, marks it and
    // appends. Later ones find true and are skipped. For the names A, B, A, A, only A is appended,
    // once, at the third node.
    auto [it, added] = seen.emplace(std::wstring(node->GetName()), false);
    if (added || it->second) continue;
    it->second = true;
    names.Append(new WStr(node->GetName()));
  }
}

WStr GetDuplicatedNamesText(const INodeTab& nodes) {
  StringTab names;
  CollectDuplicatedNames(nodes, names);
  WStr text;
  for (WStr* name : names) {
    text += *name;
    text += L"\r\n";
  }
  // The names list holds copies made by CollectDuplicatedNames; they are released before the text
  // is returned.
  ClearStringTab(names);
  return text;
}

void WarnDuplicatedNames(VantorelHelper* helper, const INodeTab& nodes) {
  DialogState& d = Dialog();
  try {
    d.namesText = GetDuplicatedNamesText(nodes);
  } catch (...) {
    d.namesText = kCollectError;
  }
  MessageBeep(MB_ICONEXCLAMATION);
  d.shownAfterLoad = true;
  d.titleSuffix = helper->GetHelperNodeName();
  // Reset before each run, so an earlier dialog's answer cannot turn the warning off.
  d.dontShowAgain = false;
  RunDialog();
  if (d.dontShowAgain) SetShowDuplicatedNamesWarning(FALSE);
}

void ShowDuplicatedNamesOf(VantorelHelper* helper) {
  DialogState& d = Dialog();
  // Cleared first, so a throw below leaves no earlier reference's names in the shared state.
  d.namesText = WStr();
  try {
    INodeTab nodes;
    std::unordered_set<INode*> listed;
    for (RefNode* record : helper->RefNodes()) {
      INode* node = record ? record->GetNode() : nullptr;
      // Several records may hold one node; listing it once keeps that node's own name from
      // counting as duplicated.
      if (node && listed.insert(node).second) nodes.Append(node);
    }
    d.namesText = GetDuplicatedNamesText(nodes);
    if (d.namesText.Length() > 0) {
      d.shownAfterLoad = false;
      d.titleSuffix = helper->GetHelperNodeName();
      RunDialog();
    } else {
      InformationBox(L"There are no duplicated names in this reference.");
    }
  } catch (...) {
    InformationBox(kCollectError);
  }
}

INT_PTR DuplicatedNamesDlgProc(HWND hDlg, UINT message, WPARAM wParam, LPARAM /*lParam*/) {
  DialogState& d = Dialog();
  switch (message) {
    case WM_INITDIALOG: {
      CenterWindow(hDlg, GetParent(hDlg));
      WStr caption(L"Duplicated Names Warning - ");
      caption += d.titleSuffix;
      SetWindowTextW(hDlg, caption.data());
      SetDlgItemText(hDlg, IDC_DUPLICATED_NAMES_TEXT, d.namesText.data());
      // The on-demand view hides the check box.
      if (!d.shownAfterLoad) ShowDlgItem(hDlg, IDC_DUPLICATED_NAMES_DONT_SHOW, FALSE);
      return TRUE;
    }
    case WM_COMMAND:
      if (LOWORD(wParam) == IDC_DUPLICATED_NAMES_OK) {
        // Only the after-load dialog can set dontShowAgain, so the on-demand view never changes
        // the setting.
        d.dontShowAgain = d.shownAfterLoad && IsDlgButtonChecked(hDlg, IDC_DUPLICATED_NAMES_DONT_SHOW) == BST_CHECKED;
        EndDialog(hDlg, 1);
      }
      return TRUE;
    case WM_CLOSE:
      // Closing the window reads the check box just as OK does.
      d.dontShowAgain = d.shownAfterLoad && IsDlgButtonChecked(hDlg, IDC_DUPLICATED_NAMES_DONT_SHOW) == BST_CHECKED;
      EndDialog(hDlg, 1);
      return TRUE;
    default:
      return FALSE;
  }
}
