// Records pair with merged nodes by name, so a reference whose file holds
// several nodes of one name cannot be matched reliably on reload: the user
// is warned after such a load and can list the duplicated names at any
// time (dialog 131).
#pragma once

#include "DialogBox.h"
#include "INodeTab.h"
#include "core/StringTabUtils.h"

class VantorelHelper;

// Appends (owned copies) every name that occurs more than once among the
// nodes' names, once, in the order of its second occurrence.
void CollectDuplicatedNames(const INodeTab& nodes, StringTab& names);
// Each duplicated name followed by "\r\n"; empty when there is none.
WStr GetDuplicatedNamesText(const INodeTab& nodes);
// After a load: a beep and dialog 131 with its "don't show again" check
// box; a tick writes HideDuplicatedNamesWarning = 1.
void WarnDuplicatedNames(VantorelHelper* helper, const INodeTab& nodes);
// On demand: dialog 131 without the check box, or the information box
// "There are no duplicated names in this reference.". Neither looks at the
// host's quiet mode.
void ShowDuplicatedNamesOf(VantorelHelper* helper);
INT_PTR DuplicatedNamesDlgProc(HWND hDlg, UINT message, WPARAM wParam, LPARAM lParam);
