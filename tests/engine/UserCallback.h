// A user's script callback, registered as a user registers one
// (callbacks.addScript), that runs its text on one broadcast of a
// notification: the at-th one after the registration. Removed again at the
// end of the scope.
#pragma once

#include <gtest/gtest.h>

#include "MaxScript.h"
#include "Notify.h"
#include "NotifyCodes.h"
#include "SceneFile.h"
#include "WStr.h"

namespace enginetest {

// The script name of a host notification; a plug-in's code is given by its
// number, as the host knows no name for it.
inline WStr NotificationArgument(int code) {
  struct Named {
    int code;
    const MCHAR* name;
  };
  static const Named kNames[] = {
      {NOTIFY_SYSTEM_PRE_RESET, L"#systemPreReset"},
      {NOTIFY_SYSTEM_POST_RESET, L"#systemPostReset"},
      {NOTIFY_SYSTEM_PRE_NEW, L"#systemPreNew"},
      {NOTIFY_SYSTEM_POST_NEW, L"#systemPostNew"},
      {NOTIFY_FILE_PRE_OPEN, L"#filePreOpen"},
      {NOTIFY_FILE_POST_OPEN, L"#filePostOpen"},
      {NOTIFY_FILE_PRE_MERGE, L"#filePreMerge"},
      {NOTIFY_FILE_POST_MERGE, L"#filePostMerge"},
      {NOTIFY_FILE_PRE_SAVE, L"#filePreSave"},
      {NOTIFY_FILE_POST_SAVE, L"#filePostSave"},
      {NOTIFY_NODE_LINKED, L"#nodeLinked"},
      {NOTIFY_SCENE_ADDED_NODE, L"#sceneNodeAdded"},
      {NOTIFY_SCENE_PRE_DELETED_NODE, L"#nodePreDelete"},
      {NOTIFY_SCENE_POST_DELETED_NODE, L"#nodePostDelete"},
      {NOTIFY_NESTED_MERGE_BEGIN, L"#nestedMergeBegin"},
      {NOTIFY_NESTED_MERGE_END, L"#nestedMergeEnd"},
      {NOTIFY_LAYER_PRE_DELETE, L"#layerPreDelete"},
      {NOTIFY_NODE_LAYER_CHANGED, L"#nodeLayerChanged"},
      {NOTIFY_NODE_NAME_SET, L"#nodeNameSet"},
      {NOTIFY_MERGE_DONE, L"#mergeDone"},
      {NOTIFY_POST_NODES_CLONED, L"#postNodesCloned"},
  };
  for (const Named& n : kNames)
    if (n.code == code) return WStr(n.name);
  WStr number;
  number.printf(L"%d", code);
  return number;
}

class UserCallback {
 public:
  UserCallback(int code, const WStr& text, int at = 1) {
    WStr script;
    script.printf(L"userCallbackSeen = 0\nuserCallbackAt = %d\n", at);
    script += L"fn userCallbackRun = (\nuserCallbackSeen += 1\nif userCallbackSeen == userCallbackAt do (\n";
    script += text;
    script += L"\n)\n)\ncallbacks.addScript " + NotificationArgument(code) + L" userCallbackRun id:#userCallback\n";
    Run(script);
  }
  ~UserCallback() { Run(L"callbacks.removeScripts id:#userCallback"); }
  UserCallback(const UserCallback&) = delete;
  UserCallback& operator=(const UserCallback&) = delete;

  // Whether the text ran.
  bool Ran() const {
    FPValue seen, at;
    ExecuteMAXScriptScript(L"userCallbackSeen", MAXScript::ScriptSource::NonEmbedded, TRUE, &seen, FALSE);
    ExecuteMAXScriptScript(L"userCallbackAt", MAXScript::ScriptSource::NonEmbedded, TRUE, &at, FALSE);
    return seen.i >= at.i;
  }

 private:
  static void Run(const WStr& script) {
    EXPECT_TRUE(ExecuteMAXScriptScript(script.data(), MAXScript::ScriptSource::NonEmbedded, FALSE, nullptr, FALSE))
        << script.ToUTF8();
  }
};

}  // namespace enginetest
