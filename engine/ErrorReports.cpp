/*
 * Builds the text of one reference's failure report and shows it. Afterwards it can unload the
 * reference and close the operation bracket, as the caller asks.
 */
#include "engine/ErrorReports.h"

#include "core/ErrorReport.h"
#include "core/OperationState.h"
#include "core/StringLoader.h"
#include "engine/OperationBracket.h"
#include "engine/UnloadReference.h"
#include "engine/VantorelHelper.h"

WStr GetHelperSummary(VantorelHelper* helper) {
  WStr summary(L"Name: ");
  summary += helper->GetHelperNodeName();
  WStr counts;
  counts.printf(L"\nRefNodes: %d, RefMaterials: %d, RefLayers: %d\nNodesToDelete: %d, RenamedLayers: %d",
                helper->RefNodes().Count(), helper->RefMaterials().Count(), helper->RefLayers().Count(),
                helper->NodesToDelete().Count(), helper->RenamedLayers().Count());
  summary += counts;
  return summary;
}

void ReportReferenceError(VantorelHelper* helper, WStr message, BOOL unload, BOOL closeBracket, int step,
                          const MAXException* exception) {
  WStr text = message;
  text += L"\n";
  // The summary reads the helper's lists; a failure there still yields a report with the fallback
  // text.
  try {
    text += helper ? GetHelperSummary(helper) : WStr(L"Unknown Reference Data");
  } catch (...) {
    text += L"Unknown Reference Data";
  }
  // A negative step means no step line is added.
  if (step >= 0) {
    text += L"\nLastOperation: ";
    // When GetString returns null, the label stands without text.
    if (const MCHAR* stepText = GetString(step)) text += stepText;
  }
  if (exception) {
    text += L"\n\n";
    text += exception->message;
  }
  // The phase is reset before the dialog and the optional unload, so both run outside the failed
  // operation's phase.
  SetOperationPhase(VT_PHASE_NONE);
  ShowErrorDialog(text);
  if (unload) UnloadReference(helper);
  if (closeBracket) PostProcess();
}
