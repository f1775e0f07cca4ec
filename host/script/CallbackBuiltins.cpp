// `callbacks`: scripts register handlers on the host's notifications.
//
// Each script callback is one registration of its own on the notification
// bus (this file's procedure, the callback's serial number as parameter),
// so the bus decides the order and what a broadcast calls: a callback
// added during a broadcast runs from the next broadcast on, one removed
// during it is skipped. A callback's script runs as a run of its own; its
// error is printed to the listener and never reaches the code that
// broadcast (that code may be in the middle of an operation).
#include <cstdint>
#include <map>
#include <vector>

#include "INode.h"
#include "Layer.h"
#include "MaxScript.h"
#include "Modifier.h"
#include "NotifyCodes.h"
#include "SceneFile.h"
#include "ScriptBuiltins.h"

namespace host {
namespace {

using K = ScriptValue::Kind;

// The script names of the host's notification codes: the host's own names
// where it has them, else the code's identifier in camel case. Any other
// code (a plug-in's own) is given as its number.
struct NotificationName {
  const wchar_t* name;
  int code;
};

constexpr NotificationName kNotificationNames[] = {
    {L"unitsChange", NOTIFY_UNITS_CHANGE},
    {L"timeunitsChange", NOTIFY_TIMEUNITS_CHANGE},
    {L"viewportChange", NOTIFY_VIEWPORT_CHANGE},
    {L"spacemodeChange", NOTIFY_SPACEMODE_CHANGE},
    {L"systemPreReset", NOTIFY_SYSTEM_PRE_RESET},
    {L"systemPostReset", NOTIFY_SYSTEM_POST_RESET},
    {L"systemPreNew", NOTIFY_SYSTEM_PRE_NEW},
    {L"systemPostNew", NOTIFY_SYSTEM_POST_NEW},
    {L"filePreOpen", NOTIFY_FILE_PRE_OPEN},
    {L"filePostOpen", NOTIFY_FILE_POST_OPEN},
    {L"filePreMerge", NOTIFY_FILE_PRE_MERGE},
    {L"filePostMerge", NOTIFY_FILE_POST_MERGE},
    {L"filePreSave", NOTIFY_FILE_PRE_SAVE},
    {L"filePostSave", NOTIFY_FILE_POST_SAVE},
    {L"preRender", NOTIFY_PRE_RENDER},
    {L"postRender", NOTIFY_POST_RENDER},
    {L"sceneUndo", NOTIFY_SCENE_UNDO},
    {L"sceneRedo", NOTIFY_SCENE_REDO},
    {L"preSystemShutdown", NOTIFY_SYSTEM_SHUTDOWN},
    {L"postSystemStartup", NOTIFY_SYSTEM_STARTUP},
    {L"nodeLinked", NOTIFY_NODE_LINKED},
    {L"nodeUnfreeze", NOTIFY_NODE_UNFREEZE},
    {L"sceneNodeAdded", NOTIFY_SCENE_ADDED_NODE},
    {L"nodePreDelete", NOTIFY_SCENE_PRE_DELETED_NODE},
    {L"nodePostDelete", NOTIFY_SCENE_POST_DELETED_NODE},
    {L"nestedMergeBegin", NOTIFY_NESTED_MERGE_BEGIN},
    {L"nestedMergeEnd", NOTIFY_NESTED_MERGE_END},
    {L"preModifierAdded", NOTIFY_PRE_MODIFIER_ADDED},
    {L"postModifierAdded", NOTIFY_POST_MODIFIER_ADDED},
    {L"preModifierDeleted", NOTIFY_PRE_MODIFIER_DELETED},
    {L"postModifierDeleted", NOTIFY_POST_MODIFIER_DELETED},
    {L"nodeBonePropertiesChanged", NOTIFY_NODE_BONE_PROPERTIES_CHANGED},
    {L"nodeUserPropertiesChanged", NOTIFY_NODE_USER_PROPERTIES_CHANGED},
    {L"postNodesCloned", NOTIFY_POST_NODES_CLONED},
    {L"layerPreDelete", NOTIFY_LAYER_PRE_DELETE},
    {L"nodeLayerChanged", NOTIFY_NODE_LAYER_CHANGED},
    {L"nodeNameSet", NOTIFY_NODE_NAME_SET},
    {L"namedSelSetCreated", NOTIFY_NAMED_SEL_SET_CREATED},
    {L"namedSelSetDeleted", NOTIFY_NAMED_SEL_SET_DELETED},
    {L"namedSelSetChanged", NOTIFY_NAMED_SEL_SET_CHANGED},
    {L"nodeRenderPropertiesChanged", NOTIFY_NODE_RENDER_PROPERTIES_CHANGED},
    {L"nodeDisplayPropertiesChanged", NOTIFY_NODE_DISPLAY_PROPERTIES_CHANGED},
    {L"subAnimStructureChanged", NOTIFY_SUBANIM_STRUCTURE_CHANGED},
    {L"subAnimStructureChanging", NOTIFY_SUBANIM_STRUCTURE_CHANGING},
    {L"mergeDone", NOTIFY_MERGE_DONE},
};

// Callbacks whose broadcasts nest deeper than this (a callback on node
// added that adds a node) are skipped with an error, before the nesting
// can exhaust the stack.
constexpr size_t kMaxCallbackNesting = 32;

struct ScriptCallback {
  int code = 0;
  WStr id;  // empty when added without one
  WStr text;
  std::shared_ptr<ScriptCallable> fn;
};

struct CallbackState {
  std::map<std::uintptr_t, ScriptCallback> bySerial;  // in registration order
  std::uintptr_t nextSerial = 1;
  std::vector<const NotifyInfo*> running;  // the broadcasts being handled, innermost last
};

// Never destroyed: the host broadcasts while the process exits.
CallbackState& CS() {
  static auto* s = new CallbackState;
  return *s;
}

void* BusParam(std::uintptr_t serial) { return reinterpret_cast<void*>(serial); }

WStr NotificationText(int code) {
  for (const NotificationName& n : kNotificationNames)
    if (n.code == code) return WStr(L"#") + n.name;
  WStr s;
  s.printf(L"%d", code);
  return s;
}

// The notification a script names: #name or a code number.
int NotificationCode(const ScriptValue& v, const wchar_t* fn) {
  if (v.kind() == K::Integer) return v.AsInt();
  if (v.kind() == K::Name) {
    for (const NotificationName& n : kNotificationNames)
      if (SameScriptName(v.Text(), n.name)) return n.code;
    throw ScriptError(L"Runtime error", WStr(fn) + L": unknown notification " + v.ToPrintString());
  }
  throw ScriptError(L"Runtime error",
                    WStr(fn) + L" needs a notification name or code, got: " + v.ToPrintString());
}

// The id: keyword (a #name), or nullptr when not given.
const ScriptValue* IdKeyword(const ScriptCall& call, const wchar_t* fn) {
  const ScriptValue* id = call.Keyword(L"id");
  if (id && id->kind() != K::Name)
    throw ScriptError(L"Runtime error", WStr(fn) + L" id: needs a #name, got: " + id->ToPrintString());
  return id;
}

void RefuseOtherKeywords(const ScriptCall& call, const wchar_t* fn, bool persistentAllowed) {
  for (const auto& [name, value] : call.keywords) {
    if (SameScriptName(name, L"id")) continue;
    if (persistentAllowed && SameScriptName(name, L"persistent")) {
      // Callbacks saved with the scene are not offered by this host.
      if (value.kind() == K::Bool && !value.AsBool()) continue;
      throw ScriptError(L"Runtime error", WStr(fn) + L": persistent callbacks are not supported by this host");
    }
    throw ScriptError(L"Unknown property", L"\"" + name + L"\" in " + fn);
  }
}

void PrintCallbackError(const ScriptCallback& cb, const WStr& error) {
  WStr head = L"-- Callback script error (" + NotificationText(cb.code);
  if (cb.id.Length() > 0) head += L", id:#" + cb.id;
  ListenerPrint(head + L")\n" + error + L"\n");
}

// The bus's procedure for every script callback.
void OnNotification(void* param, NotifyInfo* info) {
  CallbackState& s = CS();
  auto it = s.bySerial.find(reinterpret_cast<std::uintptr_t>(param));
  if (it == s.bySerial.end()) return;
  const ScriptCallback cb = it->second;  // a copy: the script may remove its own callback
  if (s.running.size() >= kMaxCallbackNesting) {
    PrintCallbackError(cb, L"-- Runtime error: callbacks nested too deeply; this one is skipped");
    return;
  }
  s.running.push_back(info);
  WStr error;
  const bool ok = RunCallbackScript(cb.text, cb.fn, error);
  s.running.pop_back();
  if (!ok) PrintCallbackError(cb, error);
}

void Remove(std::uintptr_t serial) {
  CallbackState& s = CS();
  auto it = s.bySerial.find(serial);
  if (it == s.bySerial.end()) return;
  UnRegisterNotification(OnNotification, BusParam(serial), it->second.code);
  s.bySerial.erase(it);
}

// callbacks.addScript <notification> "script" [id:#name]: also a function
// value in place of the text, called without arguments.
ScriptValue AddScript(ScriptCall& call) {
  call.RequireArgs(2);
  const int code = NotificationCode(call.args[0], L"callbacks.addScript");
  const ScriptValue* id = IdKeyword(call, L"callbacks.addScript");
  RefuseOtherKeywords(call, L"callbacks.addScript", true);
  ScriptCallback cb;
  cb.code = code;
  if (id) cb.id = id->Text();
  const ScriptValue& body = call.args[1];
  if (body.kind() == K::String)
    cb.text = body.Text();
  else if (body.kind() == K::Function)
    cb.fn = body.AsFunction();
  else
    throw ScriptError(L"Runtime error",
                      L"callbacks.addScript needs a script text or a function, got: " + body.ToPrintString());
  CallbackState& s = CS();
  const std::uintptr_t serial = s.nextSerial++;
  s.bySerial.emplace(serial, std::move(cb));
  RegisterNotification(OnNotification, BusParam(serial), code);
  return ScriptValue::Ok();
}

// callbacks.removeScripts [<notification>] [id:#name]: every callback that
// matches what is given; all of them when nothing is.
ScriptValue RemoveScripts(ScriptCall& call) {
  if (call.args.size() > 1) call.RequireArgs(1);
  bool byCode = !call.args.empty();
  const int code = byCode ? NotificationCode(call.args[0], L"callbacks.removeScripts") : 0;
  const ScriptValue* id = IdKeyword(call, L"callbacks.removeScripts");
  RefuseOtherKeywords(call, L"callbacks.removeScripts", false);
  std::vector<std::uintptr_t> matching;
  for (const auto& [serial, cb] : CS().bySerial) {
    if (byCode && cb.code != code) continue;
    if (id && !SameScriptName(cb.id, id->Text())) continue;
    matching.push_back(serial);
  }
  for (std::uintptr_t serial : matching) Remove(serial);
  return ScriptValue::Ok();
}

WStr Text(const MCHAR* s) { return s ? WStr(s) : WStr(); }

// The call parameter of the broadcast a callback runs for, where the
// script values can show it; undefined otherwise (a plug-in's own codes,
// whose parameter the host cannot know).
ScriptValue NotificationParam(ScriptCall& call) {
  call.RequireArgs(0);
  const CallbackState& s = CS();
  if (s.running.empty()) return ScriptValue::Undefined();
  const NotifyInfo& info = *s.running.back();
  void* p = info.callParam;
  if (!p) return ScriptValue::Undefined();
  switch (info.intcode) {
    case NOTIFY_NODE_LINKED:
    case NOTIFY_NODE_UNFREEZE:
    case NOTIFY_SCENE_ADDED_NODE:
    case NOTIFY_SCENE_PRE_DELETED_NODE:
    case NOTIFY_SCENE_POST_DELETED_NODE:
      return ScriptValue::HostObject(static_cast<INode*>(p));
    case NOTIFY_LAYER_PRE_DELETE:
      return ScriptValue::HostObject(static_cast<ILayer*>(p));
    case NOTIFY_FILE_PRE_OPEN:
      return ScriptValue::Integer(*static_cast<int*>(p));
    case NOTIFY_FILE_PRE_MERGE:
    case NOTIFY_FILE_POST_MERGE:
    case NOTIFY_FILE_PRE_SAVE:
    case NOTIFY_FILE_POST_SAVE:
    case NOTIFY_SCENE_UNDO:
    case NOTIFY_SCENE_REDO:
      return ScriptValue::String(Text(static_cast<const MCHAR*>(p)));
    case NOTIFY_NODE_NAME_SET: {
      const auto* change = static_cast<const NodeNameChange*>(p);
      return ScriptValue::Array({ScriptValue::String(Text(change->oldName)),
                                 ScriptValue::String(Text(change->newName)), ScriptValue::HostObject(change->node)});
    }
    case NOTIFY_PRE_MODIFIER_ADDED:
    case NOTIFY_POST_MODIFIER_ADDED:
    case NOTIFY_PRE_MODIFIER_DELETED:
    case NOTIFY_POST_MODIFIER_DELETED: {
      const auto* edit = static_cast<const NotifyModifierEdit*>(p);
      return ScriptValue::Array({ScriptValue::HostObject(edit->node), ScriptValue::HostObject(edit->mod)});
    }
    case NOTIFY_NODE_BONE_PROPERTIES_CHANGED:
    case NOTIFY_NODE_USER_PROPERTIES_CHANGED:
    case NOTIFY_NODE_RENDER_PROPERTIES_CHANGED:
    case NOTIFY_NODE_DISPLAY_PROPERTIES_CHANGED: {
      const auto* tab = static_cast<const INodeTab*>(p);
      std::vector<ScriptValue> nodes;
      for (int i = 0; i < tab->Count(); ++i) nodes.push_back(ScriptValue::HostObject((*tab)[i]));
      return ScriptValue::Array(std::move(nodes));
    }
    default:
      return ScriptValue::Undefined();
  }
}

[[maybe_unused]] const bool kRegistered = [] {
  auto callbacks = std::make_shared<ScriptStructObject>(L"<Interface:callbacks>");
  callbacks->Method(L"addScript", AddScript);
  callbacks->Method(L"removeScripts", RemoveScripts);
  callbacks->Method(L"notificationParam", NotificationParam);
  RegisterScriptGlobal(L"callbacks", [callbacks] { return ScriptValue::Object(callbacks); });
  return true;
}();

}  // namespace

void ClearScriptCallbacks() {
  std::vector<std::uintptr_t> all;
  for (const auto& [serial, cb] : CS().bySerial) all.push_back(serial);
  for (std::uintptr_t serial : all) Remove(serial);
}

}  // namespace host
