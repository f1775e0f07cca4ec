// The one report a user gets when an operation on a whole reference fails:
// what failed, which reference, how big its bookkeeping was and how far the
// operation came. The caller decides whether the reference is then unloaded
// and whether the operation bracket is closed, so that the scene is left in
// a known state.
#pragma once

#include "MAXException.h"
#include "WStr.h"

class VantorelHelper;

// "Name: <helper node>\nRefNodes: n, RefMaterials: n, RefLayers: n\n
// NodesToDelete: n, RenamedLayers: n".
WStr GetHelperSummary(VantorelHelper* helper);

// message + "\n" + the summary ("Unknown Reference Data" when it cannot be
// built, or when the helper is null because it was deleted),
// "\nLastOperation: " and the step's text when step is 0 or more, "\n\n"
// and the exception's message when one is given. Sets the operation phase
// to none, shows the "Reference Error" dialog (nothing in quiet mode), then
// unloads the reference and closes the bracket when asked.
void ReportReferenceError(VantorelHelper* helper, WStr message, BOOL unload, BOOL closeBracket, int step,
                          const MAXException* exception);
