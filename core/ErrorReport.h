// Error reports: every failure the plug-in reports to the user ends in the
// modal "Reference Error" dialog (a beep, then the whole report in a
// read-only text box). In quiet mode nothing is shown, sounded or kept.
// Reports are composed by the failing operations; the texts added here are
// the last step, the exception's message, target descriptions and the
// report of a failed reference transfer.
#pragma once

#include "DialogBox.h"
#include "MAXException.h"
#include "ReferenceTarget.h"
#include "Tab.h"

// TRUE when the host is not in quiet mode (a user may be shown things).
BOOL IsInteractive();
// Shows text in the dialog ("\n" turned into "\r\n") and keeps it as the
// last error text; does nothing in quiet mode.
void ShowErrorDialog(WStr text);
// Adds "\nLast Operation: " and the step's text when step is 0 or more,
// and "\n\n" and the exception's message when one is given, then shows it
// as ShowErrorDialog does.
void ShowErrorReport(WStr text, int step, const MAXException* exception);
// The procedure of the "Reference Error" dialog.
INT_PTR ErrorDialogProc(HWND hDlg, UINT message, WPARAM wParam, LPARAM lParam);
// Throws a MAXException (code 0) with text, followed by "\n\n" and the
// exception's message when one is given.
[[noreturn]] void ThrowErrorText(WStr text, const MAXException* exception);
// A one-entry diagnostic text: the class name, address, superclass and
// class ids, and for parameter blocks and one host class a description of
// their dependents. "NULL" for null; "Unable To Retrieve Data" when asking
// the object throws. Descriptions of dependents nest at most a few levels.
WStr DescribeTarget(ReferenceMaker* target);
// Throws the report of a failed reference transfer: the dependents met so
// far, the owner of the last parameter block examined, and the exception's
// message when one is given.
[[noreturn]] void ReportTransferError(const Tab<ReferenceMaker*>& dependents, const MAXException* exception);

// The text of the report shown last ("" before the first one).
const WStr& GetKeptErrorText();
// The owner of the last parameter block whose references a transfer
// examined; written by the transfer rules, read by the transfer report.
void SetLatestPblockOwner(SClass_ID superClassID, Class_ID classID);
