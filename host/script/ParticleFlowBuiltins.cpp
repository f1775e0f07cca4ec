// Script built-ins of Particle Flow, as a user edits a particle system in
// Particle View (indices are 1-based, as scripts count):
//
//   pfSource name:"S"   pfEvent name:"E"   pfOperator name:"Birth"
//   pfTest name:"T"     a new node of that kind (a test comes with the
//                       node of its link, named after it with "_Link")
//   pfNumActions list            list: a source or an event node
//   pfGetAction list i           the action node, or undefined
//   pfAppendAction list action   pfInsertAction list action i
//   pfRemoveAction list i
//   pfIsActionActive list i      pfSetActionActive list i on
//   pfWireEvent source event     pfUnwireEvent source i
//   pfNumEvents source           pfGetEvent source i
//   pfSetNextEvent test event    pfClearNextEvent test
//   pfGetNextEvent test          the event node a test sends to, or undefined
//   pfLinkNode test              the node of the test's link, or undefined
//   openParticleView()           opens a Particle View window
// A call that does not change anything (an index out of range, a node of
// another kind) answers false.
#include "DependentIterator.h"
#include "INode.h"
#include "Interface.h"
#include "PFAction.h"
#include "PFClasses.h"
#include "PFEvent.h"
#include "PFInterfaces.h"
#include "PFSource.h"
#include "ParticleFlow.h"
#include "WindowRegistry.h"
#include "script/NodeProperties.h"
#include "script/ScriptBuiltins.h"

namespace host {
namespace {

using K = ScriptValue::Kind;

[[noreturn]] void CannotConvert(const ScriptValue& v, const wchar_t* type) {
  throw ScriptError(L"Unable to convert", v.ToPrintString() + L" to type: " + type);
}

INode* NodeArg(const ScriptValue& v) {
  INode* node = script::ScriptValueNode(v);
  if (!node) CannotConvert(v, L"node");
  return node;
}

int IndexArg(const ScriptValue& v) {
  if (v.kind() != K::Integer) CannotConvert(v, L"Integer");
  return v.AsInt() - 1;
}

template <class I>
I* InterfaceOf(const ScriptValue& v, Interface_ID id, const wchar_t* what) {
  INode* node = NodeArg(v);
  Object* obj = node->GetObjectRef();
  Object* pf = obj ? GetPFObject(obj->FindBaseObject()) : nullptr;
  auto* fpi = pf ? dynamic_cast<I*>(pf->GetInterface(id)) : nullptr;
  if (!fpi) throw ScriptError(L"Runtime error", v.ToDisplayString() + L" is not " + what);
  return fpi;
}

IPFActionList* ListArg(const ScriptValue& v) {
  return InterfaceOf<IPFActionList>(v, PFACTIONLIST_INTERFACE, L"a Particle Flow source or event");
}
IPFActionListSet* SetArg(const ScriptValue& v) {
  return InterfaceOf<IPFActionListSet>(v, PFACTIONLISTSET_INTERFACE, L"a Particle Flow source");
}
IPFTest* TestArg(const ScriptValue& v) { return InterfaceOf<IPFTest>(v, PFTEST_INTERFACE, L"a Particle Flow test"); }

ScriptValue MakeNodeOf(ScriptCall& call, Object* (*make)()) {
  call.RequireArgs(0);
  const ScriptValue* name = call.Keyword(L"name");
  if (name && name->kind() != K::String) CannotConvert(*name, L"String");
  Interface* ip = GetCOREInterface();
  Object* obj = make();
  INode* node = name ? ip->CreateObjectNode(obj, name->Text().data()) : ip->CreateObjectNode(obj);
  return ScriptValue::HostObject(node);
}

ScriptValue MakeTest(ScriptCall& call) {
  call.RequireArgs(0);
  const ScriptValue* name = call.Keyword(L"name");
  if (name && name->kind() != K::String) CannotConvert(*name, L"String");
  return ScriptValue::HostObject(PFMakeTestNode(name ? name->Text().data() : nullptr));
}

std::vector<ReferenceMaker*> DependentsOf(ReferenceTarget* target) {
  std::vector<ReferenceMaker*> out;
  DependentIterator it(target);
  while (ReferenceMaker* dep = it.Next()) out.push_back(dep);
  return out;
}

ScriptValue OptionalNode(INode* node) { return node ? ScriptValue::HostObject(node) : ScriptValue::Undefined(); }

[[maybe_unused]] const bool kRegistered = [] {
  RegisterScriptFunction(L"pfSource", [](ScriptCall& c) {
    return MakeNodeOf(c, [] { return static_cast<Object*>(new PFSourceObject); });
  });
  RegisterScriptFunction(
      L"pfEvent", [](ScriptCall& c) { return MakeNodeOf(c, [] { return static_cast<Object*>(new PFEventObject); }); });
  RegisterScriptFunction(L"pfOperator", [](ScriptCall& c) {
    return MakeNodeOf(c, [] { return static_cast<Object*>(new PFActionObject); });
  });
  RegisterScriptFunction(L"pfTest", MakeTest);
  RegisterScriptFunction(L"pfNumActions", [](ScriptCall& c) {
    c.RequireArgs(1);
    return ScriptValue::Integer(ListArg(c.args[0])->NumActions());
  });
  RegisterScriptFunction(L"pfGetAction", [](ScriptCall& c) {
    c.RequireArgs(2);
    return OptionalNode(ListArg(c.args[0])->GetAction(IndexArg(c.args[1])));
  });
  RegisterScriptFunction(L"pfAppendAction", [](ScriptCall& c) {
    c.RequireArgs(2);
    IPFActionList* list = ListArg(c.args[0]);
    return ScriptValue::Bool(list->AppendAction(NodeArg(c.args[1])));
  });
  RegisterScriptFunction(L"pfInsertAction", [](ScriptCall& c) {
    c.RequireArgs(3);
    IPFActionList* list = ListArg(c.args[0]);
    return ScriptValue::Bool(list->InsertAction(NodeArg(c.args[1]), IndexArg(c.args[2])));
  });
  RegisterScriptFunction(L"pfRemoveAction", [](ScriptCall& c) {
    c.RequireArgs(2);
    return ScriptValue::Bool(ListArg(c.args[0])->RemoveAction(IndexArg(c.args[1])));
  });
  RegisterScriptFunction(L"pfIsActionActive", [](ScriptCall& c) {
    c.RequireArgs(2);
    return ScriptValue::Bool(ListArg(c.args[0])->IsActionActive(IndexArg(c.args[1])) != 0);
  });
  RegisterScriptFunction(L"pfSetActionActive", [](ScriptCall& c) {
    c.RequireArgs(3);
    IPFActionList* list = ListArg(c.args[0]);
    const int index = IndexArg(c.args[1]);
    const bool on = c.BoolArg(2);
    if (index < 0 || index >= list->NumActions()) return ScriptValue::Bool(false);
    list->ActivateAction(index, on ? 1 : 0);
    return ScriptValue::Bool(true);
  });
  RegisterScriptFunction(L"pfWireEvent", [](ScriptCall& c) {
    c.RequireArgs(2);
    IPFActionListSet* set = SetArg(c.args[0]);
    return ScriptValue::Bool(set->AppendActionList(NodeArg(c.args[1])));
  });
  RegisterScriptFunction(L"pfUnwireEvent", [](ScriptCall& c) {
    c.RequireArgs(2);
    return ScriptValue::Bool(SetArg(c.args[0])->RemoveActionList(IndexArg(c.args[1])));
  });
  RegisterScriptFunction(L"pfNumEvents", [](ScriptCall& c) {
    c.RequireArgs(1);
    return ScriptValue::Integer(SetArg(c.args[0])->NumActionLists());
  });
  RegisterScriptFunction(L"pfGetEvent", [](ScriptCall& c) {
    c.RequireArgs(2);
    return OptionalNode(SetArg(c.args[0])->GetActionList(IndexArg(c.args[1])));
  });
  RegisterScriptFunction(L"pfSetNextEvent", [](ScriptCall& c) {
    c.RequireArgs(2);
    IPFTest* test = TestArg(c.args[0]);
    return ScriptValue::Bool(test->SetNextActionList(NodeArg(c.args[1]), NodeArg(c.args[0])));
  });
  RegisterScriptFunction(L"pfClearNextEvent", [](ScriptCall& c) {
    c.RequireArgs(1);
    return ScriptValue::Bool(TestArg(c.args[0])->ClearNextActionList(NodeArg(c.args[0])));
  });
  RegisterScriptFunction(L"pfGetNextEvent", [](ScriptCall& c) {
    c.RequireArgs(1);
    return OptionalNode(TestArg(c.args[0])->GetNextActionList(NodeArg(c.args[0])));
  });
  RegisterScriptFunction(L"pfLinkNode", [](ScriptCall& c) {
    c.RequireArgs(1);
    Object* link = TestArg(c.args[0])->GetLinkObject();
    INode* node = nullptr;
    if (link)
      for (ReferenceMaker* dep : DependentsOf(link))
        if ((node = dynamic_cast<INode*>(dep)) != nullptr) break;
    return OptionalNode(node);
  });
  RegisterScriptFunction(L"openParticleView", [](ScriptCall& c) {
    c.RequireArgs(0);
    OpenWindow(L"Particle View");
    return ScriptValue::Ok();
  });
  return true;
}();

}  // namespace
}  // namespace host
