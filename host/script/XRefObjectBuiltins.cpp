// Script access to XRef objects:
//
//   xrefs.addNewXRefObject "f" "Box01" [name:"N"]
//                        a new node with an XRef object of the node Box01
//                        of the scene file f (the names are kept as given:
//                        the host does not read the file's content); without
//                        name: a unique name made from "XRef"
//   x.fileName, x.objectName, x.proxyFileName, x.proxyObjectName
//                        the source and proxy file and item (strings)
//   x.displayProxy, x.renderProxy, x.useLocal
//                        the switches (booleans)
//                        (x: the XRef object or its node; every set goes
//                        through the object's setter: undoable, announced)
//
// An empty file or item name, or a value of the wrong kind, is a script
// error that changes nothing.
#include "CreateInstance.h"
#include "Interface.h"
#include "MaxScript.h"
#include "XRefObject.h"
#include "script/NodeProperties.h"
#include "script/ScriptBuiltins.h"
#include "script/XRefObjectScript.h"

namespace host {
namespace {

XRefObject* XRefOf(Animatable* anim) {
  if (auto* node = dynamic_cast<INode*>(anim)) {
    Object* obj = node->GetObjectRef();
    return obj ? dynamic_cast<XRefObject*>(obj->FindBaseObject()) : nullptr;
  }
  return dynamic_cast<XRefObject*>(anim);
}

bool GetXRefProperty(Animatable* anim, const WStr& name, ScriptValue& out) {
  XRefObject* x = XRefOf(anim);
  if (!x) return false;
  if (SameScriptName(name, L"fileName"))
    out = ScriptValue::String(x->GetSrcFileName());
  else if (SameScriptName(name, L"objectName"))
    out = ScriptValue::String(x->GetSrcItemName());
  else if (SameScriptName(name, L"proxyFileName"))
    out = ScriptValue::String(x->GetProxyFileName());
  else if (SameScriptName(name, L"proxyObjectName"))
    out = ScriptValue::String(x->GetProxyItemName());
  else if (SameScriptName(name, L"displayProxy"))
    out = ScriptValue::Bool(x->GetDisplayProxy() != FALSE);
  else if (SameScriptName(name, L"renderProxy"))
    out = ScriptValue::Bool(x->GetRenderProxy() != FALSE);
  else if (SameScriptName(name, L"useLocal"))
    out = ScriptValue::Bool(x->GetUseLocal() != FALSE);
  else
    return false;
  return true;
}

bool SetXRefProperty(Animatable* anim, const WStr& name, const ScriptValue& value) {
  XRefObject* x = XRefOf(anim);
  if (!x) return false;
  if (SameScriptName(name, L"fileName"))
    x->SetSrcFileName(AsScriptString(value));
  else if (SameScriptName(name, L"objectName"))
    x->SetSrcItemName(AsScriptString(value));
  else if (SameScriptName(name, L"proxyFileName"))
    x->SetProxyFileName(AsScriptString(value));
  else if (SameScriptName(name, L"proxyObjectName"))
    x->SetProxyItemName(AsScriptString(value));
  else if (SameScriptName(name, L"displayProxy"))
    x->SetDisplayProxy(AsScriptBool(value) ? TRUE : FALSE);
  else if (SameScriptName(name, L"renderProxy"))
    x->SetRenderProxy(AsScriptBool(value) ? TRUE : FALSE);
  else if (SameScriptName(name, L"useLocal"))
    x->SetUseLocal(AsScriptBool(value) ? TRUE : FALSE);
  else
    return false;
  return true;
}

[[maybe_unused]] const bool kXRefPropertiesRegistered = [] {
  RegisterHostObjectProperties(GetXRefProperty, SetXRefProperty);
  return true;
}();

}  // namespace

namespace script {

ScriptValue AddNewXRefObjectFn(ScriptCall& call) {
  call.RequireArgs(2);
  const WStr& file = call.StringArg(0);
  const WStr& item = call.StringArg(1);
  if (file.Length() == 0 || item.Length() == 0)
    throw ScriptError(L"Runtime error", L"addNewXRefObject needs a file and an object name");
  const ScriptValue* name = nullptr;
  for (const auto& [keyword, value] : call.keywords) {
    if (!SameScriptName(keyword, L"name")) throw ScriptError(L"Unknown property", L"\"" + keyword + L"\"");
    AsScriptString(value);
    name = &value;
  }
  RegisterXRefObjectClass();
  auto* x = static_cast<XRefObject*>(CreateInstance(SYSTEM_CLASS_ID, XREFOBJ_CLASS_ID));
  if (!x) throw ScriptError(L"Runtime error", L"the host has no XRef object class");
  x->SetSrcFileName(file);
  x->SetSrcItemName(item);
  Interface* ip = GetCOREInterface();
  INode* node = name ? ip->CreateObjectNode(x, name->Text().data()) : ip->CreateObjectNode(x);
  return ScriptValue::HostObject(node);
}

}  // namespace script
}  // namespace host
