/*
 * Builds error texts from object descriptions, a string-table step and a host exception's message,
 * then shows them in a modal dialog when the host is not in quiet mode or throws them as a
 * MAXException. One shared state holds the dialog's text, which ShowErrorDialog must store before
 * creating the dialog because WM_INITDIALOG reads it, and the latest parameter-block owner ids
 * given to SetLatestPblockOwner, which ReportTransferError prints.
 */
#include "core/ErrorReport.h"

#include <cstdint>

#include "DependentIterator.h"
#include "Interface.h"
#include "UIRecorder.h"
#include "core/DependencySearch.h"
#include "core/ModuleInstance.h"
#include "core/StringLoader.h"
#include "resources/ReferenceErrorDialog.h"

namespace {

// The same value as REFANIM_SUPERCLASS_ID: RefAnim records are left out of a block's dependents.
constexpr SClass_ID kRefAnimSuperClassID = 0x8663dfa8;
constexpr Class_ID kDescribedDependentsClassID(0x402c7c2d, 0x0f9c3c6d);
// Descriptions nest through dependents that are parameter blocks; a chain
// of blocks depending on blocks (or a cycle) stops growing here.
constexpr int kMaxDescribeDepth = 8;

struct ErrorState {
  WStr keptText;
  SClass_ID ownerSuperClassID = 0;
  Class_ID ownerClassID;  // (0xFFFFFFFF, 0xFFFFFFFF) until written
};

ErrorState& State() {
  // One instance for the module, made on first use and shared by every function here.
  static ErrorState state;
  return state;
}

WStr ReplaceNewlines(const WStr& text) {
  std::wstring out;
  out.reserve(static_cast<size_t>(text.Length()) + 16);
  for (wchar_t c : text.str()) {
    // Each line feed gets a carriage return before it: "a\nb" becomes "a\r\nb".
    if (c == L'\n') out += L'\r';
    out += c;
  }
  return WStr(std::move(out));
}

WStr Describe(ReferenceMaker* target, int depth) {
  if (!target) return WStr(L"NULL");
  try {
    WStr name;
    target->GetClassName(name, true);
    SClass_ID sc = target->SuperClassID();
    Class_ID cid = target->ClassID();
    // Only the low 32 bits of the address are printed, as a signed decimal.
    auto address = static_cast<std::int32_t>(static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(target)));
    WStr ids;
    ids.printf(L"(%d) SuperClassID:%d ClassID:(%d,%d)", static_cast<int>(address), static_cast<int>(sc),
               static_cast<int>(cid.PartA()), static_cast<int>(cid.PartB()));
    // The ids follow the name with no space between them.
    WStr text = name + ids;
    auto* asTarget = dynamic_cast<ReferenceTarget*>(target);
    if (!asTarget || depth >= kMaxDescribeDepth) return text;
    if (sc == PARAMETER_BLOCK2_CLASS_ID) {
      text += L"\n<Dependents:";
      DependentIterator it(asTarget);
      while (ReferenceMaker* dep = it.Next()) {
        if (dep->SuperClassID() == kRefAnimSuperClassID) continue;
        text += L"\n";
        text += Describe(dep, depth + 1);
      }
      text += L"\n>";
    } else if (cid == kDescribedDependentsClassID) {
      text += L"\n<Dependents:";
      Tab<ReferenceMaker*> dependents;
      CollectDependents(asTarget, dependents);
      // Entry 0, which CollectDependents makes the target itself, is skipped, so at most the next
      // two are described.
      for (int i = 1; i <= 2 && i < dependents.Count(); ++i) {
        text += L"\n";
        text += Describe(dependents[i], depth + 1);
      }
      text += L"\n>";
    }
    return text;
  } catch (...) {
    return WStr(L"Unable To Retrieve Data");
  }
}

}  // namespace

BOOL IsInteractive() { return GetCOREInterface()->GetQuietMode(TRUE) ? FALSE : TRUE; }

void ShowErrorDialog(WStr text) {
  if (!IsInteractive()) return;
  State().keptText = ReplaceNewlines(text);
  MessageBeep(MB_ICONHAND);
  // A dialog that cannot be shown is passed over: the report is not worth
  // a second failure.
  DialogBoxIndirectParamW(GetModuleInstance(), GetReferenceErrorDialogTemplate(), GetCOREInterface()->GetMAXHWnd(),
                          ErrorDialogProc, 0);
}

void ShowErrorReport(WStr text, int step, const MAXException* exception) {
  // A negative step adds no "Last Operation" line.
  if (step >= 0) {
    text += L"\nLast Operation: ";
    text += GetString(step);
  }
  if (exception) {
    text += L"\n\n";
    text += exception->message;
  }
  ShowErrorDialog(text);
}

INT_PTR ErrorDialogProc(HWND hDlg, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_INITDIALOG:
      CenterWindow(hDlg, GetParent(hDlg));
      SetDlgItemText(hDlg, IDC_ERROR_TEXT, State().keptText);
      return TRUE;
    case WM_COMMAND:
      // Other commands are claimed too but leave the dialog open; OK and closing both end it with
      // 1.
      if (LOWORD(wParam) == IDC_ERROR_OK) EndDialog(hDlg, 1);
      return TRUE;
    case WM_CLOSE:
      EndDialog(hDlg, 1);
      return TRUE;
    default:
      return FALSE;
  }
}

void ThrowErrorText(WStr text, const MAXException* exception) {
  if (exception) {
    text += L"\n\n";
    text += exception->message;
  }
  // Always throws; the error code passed is 0.
  throw MAXException(text, 0);
}

WStr DescribeTarget(ReferenceMaker* target) { return Describe(target, 0); }

void ReportTransferError(const Tab<ReferenceMaker*>& dependents, const MAXException* exception) {
  WStr text(L"Error Transferring Node References\nDependents:");
  for (ReferenceMaker* dep : dependents) {
    text += L"\n";
    text += DescribeTarget(dep);
  }
  const ErrorState& s = State();
  WStr owner;
  owner.printf(L"\nLatest Pblock2 Owner: SuperClassID:%d ClassID: (%d,%d)", static_cast<int>(s.ownerSuperClassID),
               static_cast<int>(s.ownerClassID.PartA()), static_cast<int>(s.ownerClassID.PartB()));
  text += owner;
  // Never returns: the report goes out as the thrown exception's text, not through the dialog.
  ThrowErrorText(text, exception);
}

const WStr& GetKeptErrorText() { return State().keptText; }

void SetLatestPblockOwner(SClass_ID superClassID, Class_ID classID) {
  State().ownerSuperClassID = superClassID;
  State().ownerClassID = classID;
}
