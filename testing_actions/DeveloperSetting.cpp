/*
 * Reads and writes the developer switch through an INI integer key, and refuses destructive test
 * actions with a listener message while the switch is off.
 */
#include "testing_actions/DeveloperSetting.h"

#include "MaxScript.h"
#include "core/Settings.h"

namespace {
constexpr const MCHAR* kDeveloperKey = L"DeveloperTestActions";
}  // namespace

BOOL AreDestructiveTestActionsAllowed() {
  int value = 0;
  // A missing key or a value of 0 both give FALSE.
  return GetIniInt(WStr(kDeveloperKey), value) && value != 0 ? TRUE : FALSE;
}

void SetDestructiveTestActionsAllowed(BOOL on) { SetIniInt(WStr(kDeveloperKey), on ? 1 : 0); }

BOOL MayRunDestructiveTestAction(const MCHAR* owner, int index) {
  if (AreDestructiveTestActionsAllowed()) return TRUE;
  WStr text;
  text.printf(L"\n%ls test action %d refused: set %ls=1 in the Vantorel section of the INI file to run it.\n", owner,
              index, kDeveloperKey);
  ListenerPrint(text);
  return FALSE;
}
