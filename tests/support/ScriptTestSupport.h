// Helpers of the script runner tests: run a text the way the plug-in does
// (source 2) and read back its result, errors and listener output.
#pragma once

#include <memory>
#include <string>

#include "FunctionPublishing.h"
#include "HostFixture.h"
#include "MaxScript.h"
#include "script/ScriptBuiltins.h"

namespace scripttest {

struct Outcome {
  bool ok = false;
  FPValue result;
  WStr error;  // of the last executed record
};

// quiet errors, logged, with a result: how the plug-in reads a value.
inline Outcome Exec(const WStr& text, BOOL quiet = TRUE, BOOL log = TRUE) {
  Outcome o;
  o.ok = ExecuteMAXScriptScript(text.data(), 2, quiet, &o.result, log) != FALSE;
  o.error = host::ExecutedScripts().back().error;
  return o;
}

inline bool ListenerHas(const wchar_t* text) { return host::ListenerText().str().find(text) != std::wstring::npos; }

// A dialog-like script object (what the manager window script defines): it
// answers .open, may have a method, and can be destroyed.
class FakeDialog : public host::ScriptStructObject {
 public:
  explicit FakeDialog(bool open) : ScriptStructObject(L"Rollout:Fake"), isOpen(open) {
    Property(L"open", [this] { return host::ScriptValue::Bool(isOpen); });
    Method(L"RefreshManager", [this](host::ScriptCall&) {
      ++refreshes;
      return host::ScriptValue::Ok();
    });
  }
  bool DestroyDialog() override {
    isOpen = false;
    ++destroyed;
    return true;
  }
  bool isOpen;
  int destroyed = 0;
  int refreshes = 0;
};

}  // namespace scripttest
