// Script access to the text shape:
//
//   text text:"Hello" font:"Times" italic:true underline:false alignment:2
//        name:"T01" pos:[0,0,0]
//                        a text shape node (every keyword optional)
//   t.text, t.font       the text and the font name (a text the font cannot
//                        show is an error and changes nothing)
//   t.italic, t.underline
//   t.alignment          1 left, 2 centre, 3 right, 4 justified
//   t.realWorldMapSize   the shape's real-world map size switch
//
// and to the TextPlus object:
//
//   textPlus name:"T01" pos:[0,0,0] text:"Hello" elementMode:1
//                        a TextPlus node (every keyword optional)
//   textPlusElements t   its element nodes, an array (undefined for an
//                        empty entry)
//   appendTextPlusElement t node, deleteTextPlusElement t 1
//                        the element list's edits (1-based index)
#include <vector>

#include "CreateInstance.h"
#include "INode.h"
#include "Interface.h"
#include "TextPlusObject.h"
#include "TextShape.h"
#include "script/NodeProperties.h"
#include "script/ParamBlockScript.h"
#include "script/ScriptBuiltins.h"

namespace host {
namespace {

using K = ScriptValue::Kind;

// Finds the text shape behind a node or an object: for a node, its base object below any
// modifiers; otherwise the object itself. The root node, a node without an object and any other
// class give null, so the property handlers below decline the name.
ShapeObject* TextShapeOf(Animatable* anim) {
  Object* obj = nullptr;
  if (auto* node = dynamic_cast<INode*>(anim)) {
    if (node->IsRootNode() || !node->GetObjectRef()) return nullptr;
    obj = node->GetObjectRef()->FindBaseObject();
  } else {
    obj = dynamic_cast<Object*>(anim);
  }
  return obj && obj->ClassID() == TEXT_SHAPE_CLASS_ID ? dynamic_cast<ShapeObject*>(obj) : nullptr;
}

ITextObject* TextOf(ShapeObject* shape) { return static_cast<ITextObject*>(shape->GetInterface(I_TEXTOBJECT)); }

// Answers false both for an object that is not a text shape and for an unknown name, leaving both
// to other registered handlers.
bool GetTextProperty(Animatable* anim, const WStr& name, ScriptValue& out) {
  ShapeObject* shape = TextShapeOf(anim);
  if (!shape) return false;
  ITextObject* t = TextOf(shape);
  // Alignment is stored 0-based and shown 1-based, so a stored 0 reads as 1 (left).
  if (SameScriptName(name, L"text"))
    out = ScriptValue::String(t->GetString());
  else if (SameScriptName(name, L"font"))
    out = ScriptValue::String(t->GetFont());
  else if (SameScriptName(name, L"italic"))
    out = ScriptValue::Bool(t->GetItalic() != FALSE);
  else if (SameScriptName(name, L"underline"))
    out = ScriptValue::Bool(t->GetUnderline() != FALSE);
  else if (SameScriptName(name, L"alignment"))
    out = ScriptValue::Integer(t->GetAlignment() + 1);
  else if (SameScriptName(name, L"realWorldMapSize"))
    out = ScriptValue::Bool(shape->GetUsePhysicalScaleUVs() != FALSE);
  else
    return false;
  return true;
}

// Mirrors GetTextProperty. The conversion helpers throw on a value of the wrong kind before
// anything changes.
bool SetTextProperty(Animatable* anim, const WStr& name, const ScriptValue& value) {
  ShapeObject* shape = TextShapeOf(anim);
  if (!shape) return false;
  ITextObject* t = TextOf(shape);
  if (SameScriptName(name, L"text")) {
    // ChangeText answering false means the current font cannot show the text; that is reported as
    // a runtime error.
    if (!t->ChangeText(AsScriptString(value)))
      throw ScriptError(L"Runtime error", L"the font " + WStr(t->GetFont()) + L" cannot show " + value.ToPrintString());
  } else if (SameScriptName(name, L"font")) {
    // ChangeFont takes the style as well, so the current italic and underline flags are gathered
    // and passed along with the new name.
    DWORD style = (t->GetItalic() ? TEXTOBJ_ITALIC : 0) | (t->GetUnderline() ? TEXTOBJ_UNDERLINE : 0);
    t->ChangeFont(AsScriptString(value), style);
  } else if (SameScriptName(name, L"italic")) {
    t->SetItalic(AsScriptBool(value) ? TRUE : FALSE);
  } else if (SameScriptName(name, L"underline")) {
    t->SetUnderline(AsScriptBool(value) ? TRUE : FALSE);
  } else if (SameScriptName(name, L"alignment")) {
    if (value.kind() != K::Integer) ThrowCannotConvert(value, L"Integer");
    // Script values 1 to 4 map to 0 to 3, so alignment:2 calls SetAlignment(1). A value that
    // SetAlignment refuses raises an error.
    if (!t->SetAlignment(value.AsInt() - 1))
      throw ScriptError(L"Runtime error", L"alignment must be 1 to 4, got " + value.ToPrintString());
  } else if (SameScriptName(name, L"realWorldMapSize")) {
    shape->SetUsePhysicalScaleUVs(AsScriptBool(value) ? TRUE : FALSE);
  } else {
    return false;
  }
  return true;
}

// The order matters: font comes before text so the text is checked against the requested font, not
// the default one.
const wchar_t* const kTextKeywords[] = {L"font", L"text", L"italic", L"underline", L"alignment"};

ScriptValue MakeText(ScriptCall& call) {
  call.RequireArgs(0);
  // Every keyword is checked before anything is created, so a misspelt keyword leaves the scene
  // unchanged.
  for (const auto& [keyword, value] : call.keywords) {
    bool known = SameScriptName(keyword, L"name") || SameScriptName(keyword, L"pos");
    for (const wchar_t* k : kTextKeywords) known = known || SameScriptName(keyword, k);
    if (!known) throw ScriptError(L"Runtime error", L"Text has no keyword " + keyword);
  }
  const ScriptValue* name = call.Keyword(L"name");
  // Called only for its check: a name that is not a string throws here, before the object exists.
  if (name) AsScriptString(*name);
  auto* obj = static_cast<Object*>(CreateInstance(SHAPE_CLASS_ID, TEXT_SHAPE_CLASS_ID));
  if (!obj) throw ScriptError(L"Runtime error", L"Text is not a shape class");
  // Font before text: the text must be one the font can show.
  try {
    for (const wchar_t* keyword : kTextKeywords)
      if (const ScriptValue* v = call.Keyword(keyword)) SetTextProperty(obj, keyword, *v);
  } catch (...) {
    obj->MaybeAutoDelete();  // nothing holds it yet
    throw;
  }
  Interface* ip = GetCOREInterface();
  // Without a name keyword, the overload without a name is used and the host picks the node name.
  INode* node = name ? ip->CreateObjectNode(obj, name->Text().data()) : ip->CreateObjectNode(obj);
  if (!node) return ScriptValue::Undefined();  // a callback deleted it as it was announced
  // pos goes through the shared node property setter, so it accepts whatever that setter accepts.
  if (const ScriptValue* pos = call.Keyword(L"pos")) script::SetNodeProperty(node, L"pos", *pos);
  return ScriptValue::HostObject(node);
}

// Follows the same steps as MakeText, but text and elementMode are set as parameter properties of
// the TextPlus object.
ScriptValue MakeTextPlus(ScriptCall& call) {
  call.RequireArgs(0);
  for (const auto& [keyword, value] : call.keywords)
    if (!SameScriptName(keyword, L"name") && !SameScriptName(keyword, L"pos") && !SameScriptName(keyword, L"text") &&
        !SameScriptName(keyword, L"elementMode"))
      throw ScriptError(L"Runtime error", L"TextPlus has no keyword " + keyword);
  const ScriptValue* name = call.Keyword(L"name");
  if (name) AsScriptString(*name);
  auto* obj = static_cast<Object*>(CreateInstance(GEOMOBJECT_CLASS_ID, TEXTPLUS_CLASS_ID));
  if (!obj) throw ScriptError(L"Runtime error", L"TextPlus is not an object class");
  try {
    // text is set before elementMode, in this list's fixed order rather than the order the
    // keywords were written.
    for (const wchar_t* keyword : {L"text", L"elementMode"})
      if (const ScriptValue* v = call.Keyword(keyword)) script::SetParamProperty(obj, keyword, *v);
  } catch (...) {
    obj->MaybeAutoDelete();  // nothing holds it yet
    throw;
  }
  Interface* ip = GetCOREInterface();
  INode* node = name ? ip->CreateObjectNode(obj, name->Text().data()) : ip->CreateObjectNode(obj);
  if (!node) return ScriptValue::Undefined();  // a callback deleted it as it was announced
  if (const ScriptValue* pos = call.Keyword(L"pos")) script::SetNodeProperty(node, L"pos", *pos);
  return ScriptValue::HostObject(node);
}

// Accepts the TextPlus object or a node holding it; a node is looked through to its base object.
// Anything GetTextPlusElements rejects is a conversion error.
TextPlusElements* ElementsArg(const ScriptValue& v) {
  Animatable* anim = v.AsHostObject();
  if (auto* node = dynamic_cast<INode*>(anim); node && node->GetObjectRef())
    anim = node->GetObjectRef()->FindBaseObject();
  TextPlusElements* list = GetTextPlusElements(anim);
  if (!list) ThrowCannotConvert(v, L"TextPlus");
  return list;
}

ScriptValue TextPlusElementsFn(ScriptCall& call) {
  call.RequireArgs(1);
  TextPlusElements* list = ElementsArg(call.args[0]);
  std::vector<ScriptValue> items;
  // Entries keep their positions: an empty entry gives a null pointer and so an undefined item.
  for (int i = 0; i < list->Count(); ++i) items.push_back(ScriptValue::HostObject(list->Entry(i)));
  return ScriptValue::Array(std::move(items));
}

ScriptValue AppendElementFn(ScriptCall& call) {
  call.RequireArgs(2);
  TextPlusElements* list = ElementsArg(call.args[0]);
  // The second argument must resolve to a node; ScriptValueNode answering null is a conversion
  // error.
  INode* node = script::ScriptValueNode(call.args[1]);
  if (!node) ThrowCannotConvert(call.args[1], L"node");
  list->Append(node);
  return ScriptValue::Ok();
}

ScriptValue DeleteElementFn(ScriptCall& call) {
  call.RequireArgs(2);
  TextPlusElements* list = ElementsArg(call.args[0]);
  if (call.args[1].kind() != K::Integer) ThrowCannotConvert(call.args[1], L"Integer");
  // Takes a 1-based script index, so deleteTextPlusElement t 1 removes entry 0. An index of 0 or
  // past Count() is an error.
  int index = call.args[1].AsInt() - 1;
  if (index < 0 || index >= list->Count())
    throw ScriptError(L"Runtime error", L"no element " + call.args[1].ToPrintString());
  list->Remove(index);
  return ScriptValue::Ok();
}

// Runs at static initialisation: the text properties join the host-object property handlers, and
// five script functions become callable by name.
[[maybe_unused]] const bool kRegistered = [] {
  RegisterHostObjectProperties(GetTextProperty, SetTextProperty);
  RegisterScriptFunction(L"text", MakeText);
  RegisterScriptFunction(L"textPlus", MakeTextPlus);
  RegisterScriptFunction(L"textPlusElements", TextPlusElementsFn);
  RegisterScriptFunction(L"appendTextPlusElement", AppendElementFn);
  RegisterScriptFunction(L"deleteTextPlusElement", DeleteElementFn);
  return true;
}();

}  // namespace
}  // namespace host
