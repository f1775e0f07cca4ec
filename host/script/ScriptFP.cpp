/*
 * Converts script values to and from the typed values of published interface functions, and uses
 * them to read and write properties and to call functions. GetPublishedMember either runs a
 * property's getter through Dispatch or binds a function as a PublishedFunction value. Calling
 * that value finds the definition again by ID and hands it to CallPublishedFunction, which checks
 * the positional count, converts each argument with ToFPValue and dispatches. Dispatch invokes the
 * interface, charges the objects the call created to the run's interrupt count, and turns the
 * result back with FromFPValue. Indices are 1-based in scripts and 0-based in the call.
 */
#include "ScriptFP.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <deque>

#include "RefGraph.h"
#include "ScriptEvaluator.h"
#include "ScriptHostObjects.h"

namespace host::script {
namespace {

// Keeps the low 32 bits of v as a signed int, so the one-off shifts of index conversion wrap
// instead of overflowing. For example, the lowest int minus one, -2147483649, comes back as
// 2147483647.
int WrapInt(long long v) { return static_cast<int>(static_cast<std::uint32_t>(v)); }

// Gives the type name shown in conversion errors. A table type names its base followed by "
// array", so an int table reads "Integer array". Any type not listed reads as "type" plus its
// number.
WStr TypeName(int type) {
  if (FPBaseType(type) == TYPE_BITARRAY && !FPIsTab(type)) return L"BitArray";
  if (FPIsTab(type)) return TypeName(FPBaseType(type)) + L" array";
  switch (FPBaseType(type)) {
    case TYPE_INT:
    case TYPE_ENUM:
    case TYPE_TIMEVALUE:
    case TYPE_RADIOBTN_INDEX:
    case TYPE_DWORD:
      return L"Integer";
    case TYPE_INDEX:
      return L"Integer (index)";
    case TYPE_BOOL:
    case TYPE_bool:
      return L"Boolean";
    case TYPE_FLOAT:
    case TYPE_ANGLE:
    case TYPE_PCNT_FRAC:
    case TYPE_WORLD:
    case TYPE_COLOR_CHANNEL:
    case TYPE_DOUBLE:
      return L"Float";
    case TYPE_STRING:
    case TYPE_FILENAME:
    case TYPE_TSTR:
      return L"String";
    case TYPE_NAME:
      return L"Name";
    case TYPE_INODE:
      return L"Node";
    case TYPE_REFTARG:
    case TYPE_MTL:
    case TYPE_TEXMAP:
      return L"MAXObject";
    case TYPE_INTERFACE:
      return L"Interface";
    case TYPE_POINT2:
      return L"Point2";
    default: {
      WStr s;
      s.printf(L"type %d", type);
      return s;
    }
  }
}

// The message is the printed value, then " to type: " and the type name, then the argument name in
// parentheses when one is given, e.g. ending " to type: Integer (count)".
[[noreturn]] void CannotConvert(const ScriptValue& v, int type, const WStr& what) {
  WStr msg = v.ToPrintString() + L" to type: " + TypeName(type);
  if (!what.isNull()) msg += WStr(L" (") + what + L")";
  throw ScriptError(L"Unable to convert", msg);
}

// The interface in a value, or the deleted object error.
FPInterface* LiveInterface(const ScriptValue& iface) {
  // AsInterface answers null both for other kinds of value and for an interface value whose object
  // is gone. Only the latter throws, so a non-interface value comes back as null and the callers
  // treat it as having no members.
  FPInterface* fpi = iface.AsInterface();
  if (!fpi && iface.kind() == ScriptValue::Kind::Interface) ThrowDeletedObject();
  return fpi;
}

// These are the kinds that travel unchanged in the int field. TYPE_INDEX and the booleans are left
// out because they need a shift or a boolean check.
bool IsIntLike(int base) {
  return base == TYPE_INT || base == TYPE_ENUM || base == TYPE_TIMEVALUE || base == TYPE_RADIOBTN_INDEX ||
         base == TYPE_DWORD;
}
bool IsFloatLike(int base) {
  return base == TYPE_FLOAT || base == TYPE_ANGLE || base == TYPE_PCNT_FRAC || base == TYPE_WORLD ||
         base == TYPE_COLOR_CHANNEL;
}
// True only for a single Point2 declared without TYPE_BY_VAL; such an argument is redirected to a
// point the call owns.
bool IsPoint2ByReference(int type) {
  return FPBaseType(type) == TYPE_POINT2 && !FPIsTab(type) && (type & TYPE_BY_VAL) == 0;
}
bool IsRefLike(int base) { return base == TYPE_REFTARG || base == TYPE_MTL || base == TYPE_TEXMAP; }

// An integer from a number (floats truncate toward zero).
int IntOf(const ScriptValue& v, int type, const WStr& what) {
  if (v.kind() == ScriptValue::Kind::Integer) return v.AsInt();
  if (v.kind() == ScriptValue::Kind::Float) {
    double d = std::trunc(v.AsFloat());
    // The range is checked after truncation: 2.9 gives 2 and -2.9 gives -2, but 3e9 lies outside
    // the int range and throws rather than being cut.
    if (d >= -2147483648.0 && d <= 2147483647.0) return static_cast<int>(d);
  }
  CannotConvert(v, type, what);
}

// Converts one value of a scalar type into out.
void ScalarToFP(const ScriptValue& v, int type, FPValue& out, const WStr& what) {
  int base = FPBaseType(type);
  using K = ScriptValue::Kind;
  if (IsIntLike(base)) {
    out.LoadInt(type, IntOf(v, type, what));
  } else if (base == TYPE_INDEX) {
    // Script index 1 becomes 0, and 0 becomes -1. The value is widened to long long, so
    // subtracting from the lowest int cannot overflow before the wrap.
    out.LoadInt(type, WrapInt(static_cast<long long>(IntOf(v, type, what)) - 1));
  } else if (base == TYPE_BOOL || base == TYPE_bool) {
    // A boolean; an integer passes as it stands (BOOL is an int).
    if (v.kind() == K::Bool)
      out.LoadInt(type, v.AsBool() ? TRUE : FALSE);
    else if (v.kind() == K::Integer)
      out.LoadInt(type, v.AsInt());
    else
      CannotConvert(v, type, what);
  } else if (IsFloatLike(base)) {
    // Both integers and floats are accepted, then narrowed to float, so precision beyond float is
    // lost.
    if (!v.IsNumber()) CannotConvert(v, type, what);
    out.LoadFloat(type, static_cast<float>(v.AsFloat()));
  } else if (base == TYPE_DOUBLE) {
    if (!v.IsNumber()) CannotConvert(v, type, what);
    // No loader is used for a double, so the old payload is freed and the type and field are set
    // by hand.
    out.Free();
    out.type = type;
    out.dbl = v.AsFloat();
  } else if (base == TYPE_STRING || base == TYPE_FILENAME || base == TYPE_TSTR || base == TYPE_NAME) {
    // Strings and names both convert to any of the four text types.
    if (v.kind() != K::String && v.kind() != K::Name) CannotConvert(v, type, what);
    out.LoadString(type, v.Text());
  } else if (base == TYPE_INODE) {
    // Undefined passes a null node; any other value must be a host object that casts to a node.
    if (v.IsUndefined()) {
      out.LoadNode(nullptr);
      return;
    }
    INode* n = v.kind() == K::HostObject ? ToNode(v.AsHostObject()) : nullptr;
    if (!n) CannotConvert(v, type, what);
    out.LoadNode(n);
    out.type = type;
  } else if (IsRefLike(base)) {
    // Undefined passes a null reference; any other value must be a host object that casts to a
    // reference target.
    if (v.IsUndefined()) {
      out.LoadRefTarg(type, nullptr);
      return;
    }
    ReferenceTarget* r = v.kind() == K::HostObject ? ToReferenceTarget(v.AsHostObject()) : nullptr;
    if (!r) CannotConvert(v, type, what);
    out.LoadRefTarg(type, r);
  } else if (base == TYPE_BITARRAY) {
    // An array of 1-based bit numbers.
    if (v.kind() != K::Array) CannotConvert(v, type, what);
    auto* bits = new BitArray;
    out.LoadBitArray(bits);
    out.type = type;
    int size = 0;
    for (const ScriptValue& e : v.Items()) {
      // Every element must be an integer from 1 to 16777216, and all are checked before any bit is
      // set. The array is sized by the largest number, so [3, 1] gives size 3 with bits 2 and 0
      // set.
      if (e.kind() != K::Integer || e.AsInt() < 1 || e.AsInt() > (1 << 24)) CannotConvert(v, type, what);
      size = std::max(size, e.AsInt());
    }
    bits->SetSize(size);
    for (const ScriptValue& e : v.Items()) bits->Set(e.AsInt() - 1);
  } else if (base == TYPE_POINT2) {
    // A copy the value owns; a by-reference argument is given its own
    // point by the call (CallPublishedFunction).
    if (v.kind() != K::Point2) CannotConvert(v, type, what);
    out.LoadPoint2(v.AsPoint2());
  } else if (base == TYPE_INTERFACE) {
    // Undefined passes a null interface, and an interface value whose object was deleted throws
    // through LiveInterface.
    if (v.IsUndefined())
      out.LoadInterface(nullptr);
    else if (v.kind() == K::Interface)
      out.LoadInterface(LiveInterface(v));
    else
      CannotConvert(v, type, what);
    out.type = type;
  } else {
    CannotConvert(v, type, what);
  }
}

// Converts a script array into a table of the base type. Each element goes through ScalarToFP with
// the base type into the reused scratch value one, and the matching field is appended. A failing
// element throws under the whole argument's name.
void TabToFP(const ScriptValue& v, int type, FPValue& out, const WStr& what) {
  if (v.kind() != ScriptValue::Kind::Array) CannotConvert(v, type, what);
  int base = FPBaseType(type);
  const auto& items = v.Items();
  FPValue one;
  // Ints, indices and booleans share the int table, so index elements are each shifted to 0-based
  // as they pass.
  if (IsIntLike(base) || base == TYPE_INDEX || base == TYPE_BOOL || base == TYPE_bool) {
    auto* tab = new Tab<int>;
    out.LoadIntTab(type, tab);
    for (const ScriptValue& e : items) {
      ScalarToFP(e, base, one, what);
      tab->Append(one.i);
    }
  } else if (IsFloatLike(base)) {
    auto* tab = new Tab<float>;
    // No table loader is used for floats, so the payload is freed, the type gets TYPE_TAB and the
    // field is set directly.
    out.Free();
    out.type = type | TYPE_TAB;
    out.f_tab = tab;
    for (const ScriptValue& e : items) {
      ScalarToFP(e, base, one, what);
      tab->Append(one.f);
    }
  } else if (base == TYPE_INODE) {
    auto* tab = new INodeTab;
    out.LoadNodeTab(type, tab);
    for (const ScriptValue& e : items) {
      ScalarToFP(e, base, one, what);
      tab->Append(one.n);
    }
  } else if (IsRefLike(base)) {
    auto* tab = new Tab<ReferenceTarget*>;
    out.LoadRefTargTab(type, tab);
    for (const ScriptValue& e : items) {
      ScalarToFP(e, base, one, what);
      tab->Append(one.r);
    }
  } else if (base == TYPE_TSTR) {
    // Each text is copied into a new WStr that the table points to. Only strings are accepted
    // here; the other text tables take names too.
    auto* tab = new Tab<WStr*>;
    out.Free();
    out.type = type | TYPE_TAB;
    out.tstr_tab = tab;
    for (const ScriptValue& e : items) {
      if (e.kind() != ScriptValue::Kind::String) CannotConvert(e, base, what);
      tab->Append(new WStr(e.Text()));
    }
  } else if (base == TYPE_STRING || base == TYPE_FILENAME || base == TYPE_NAME) {
    // The texts stay with the script's array, which outlives the call.
    auto* tab = new Tab<const MCHAR*>;
    out.Free();
    out.type = type | TYPE_TAB;
    out.s_tab = tab;
    for (const ScriptValue& e : items) {
      if (e.kind() != ScriptValue::Kind::String && e.kind() != ScriptValue::Kind::Name) CannotConvert(e, base, what);
      tab->Append(e.Text().data());
    }
  } else {
    CannotConvert(v, type, what);
  }
}

// The function is found again by id at each call: its definition belongs to
// the interface's description, which need not outlive the interface.
class PublishedFunction : public ScriptCallable {
 public:
  PublishedFunction(ScriptValue iface, FPFunctionDef* fd)
      : iface_(std::move(iface)), id_(fd->ID), name_(fd->internal_name) {}
  // Resolves the interface, its description and the definition by the stored ID. A deleted object
  // throws through LiveInterface; a missing description or function gives the runtime error naming
  // the function.
  ScriptValue Call(ScriptCall& call) override {
    FPInterface* fpi = LiveInterface(iface_);
    FPInterfaceDesc* d = fpi ? fpi->GetDesc() : nullptr;
    FPFunctionDef* fd = d ? d->GetFnDef(id_) : nullptr;
    if (!fd) throw ScriptError(L"Runtime error", WStr(L"The interface no longer has the function ") + name_);
    return CallPublishedFunction(fpi, fd, call);
  }
  WStr Describe() const override { return name_ + L"()"; }

 private:
  // The interface is kept as a script value, so each call can tell whether its object still
  // exists.
  ScriptValue iface_;
  FunctionID id_;
  WStr name_;
};

WStr InterfaceName(FPInterface* fpi) {
  FPInterfaceDesc* d = fpi->GetDesc();
  // Falls back to "?" when the interface has no description.
  return d ? d->internal_name : WStr(L"?");
}

// A call is one step of the script; the objects it creates count as steps
// of the run too (a reload that brings a thousand objects counts a
// thousand), so the user's interrupt ends a loop of calls that do much work
// as it ends a loop of scripted work.
ScriptValue Dispatch(FPInterface* fpi, FunctionID fid, int declaredResult, FPParams& params, const WStr& what) {
  FPValue result;
  const AnimHandle createdBefore = AnimatablesCreated();
  FPStatus status = fpi->Invoke(fid, 0, result, &params);
  CountScriptWork(AnimatablesCreated() - createdBefore);
  // Only FPS_NO_SUCH_FUNCTION becomes a script error here. Its message gives the interface name,
  // the member name and the function ID.
  if (status == FPS_NO_SUCH_FUNCTION) {
    WStr msg;
    msg.printf(L"%ls.%ls: the interface has no function %d", InterfaceName(fpi).data(), what.data(), fid);
    throw ScriptError(L"Runtime error", msg);
  }
  // A call that returns nothing gives ok when the function was declared void, and undefined when
  // it was declared to return a value.
  if (result.type == TYPE_VOID) return declaredResult == TYPE_VOID ? ScriptValue::Ok() : ScriptValue::Undefined();
  return FromFPValue(result);
}

}  // namespace

// Picks table or scalar conversion by the table flag of the declared type.
void ToFPValue(const ScriptValue& v, int type, FPValue& out, const WStr& what) {
  if (FPIsTab(type))
    TabToFP(v, type, out, what);
  else
    ScalarToFP(v, type, out, what);
}

ScriptValue FromFPValue(const FPValue& v) {
  int base = FPBaseType(v.type);
  if (v.type == TYPE_VOID) return ScriptValue::Ok();
  // A table becomes an array, and a null table pointer or an unhandled base gives an empty array.
  // Index elements shift to 1-based, and boolean elements are true for any nonzero int.
  if (FPIsTab(v.type)) {
    std::vector<ScriptValue> items;
    if ((IsIntLike(base) || base == TYPE_INDEX || base == TYPE_BOOL || base == TYPE_bool) && v.i_tab) {
      for (int x : *v.i_tab) {
        if (base == TYPE_INDEX)
          items.push_back(ScriptValue::Integer(WrapInt(static_cast<long long>(x) + 1)));
        else if (base == TYPE_BOOL || base == TYPE_bool)
          items.push_back(ScriptValue::Bool(x != 0));
        else
          items.push_back(ScriptValue::Integer(x));
      }
    } else if (IsFloatLike(base) && v.f_tab) {
      for (float f : *v.f_tab) items.push_back(ScriptValue::Float(f));
    } else if (base == TYPE_INODE && v.n_tab) {
      for (INode* n : *v.n_tab) items.push_back(ScriptValue::HostObject(FromNode(n)));
    } else if (IsRefLike(base) && v.r_tab) {
      for (ReferenceTarget* r : *v.r_tab) items.push_back(ScriptValue::HostObject(FromReferenceTarget(r)));
    } else if ((base == TYPE_STRING || base == TYPE_FILENAME) && v.s_tab) {
      for (const MCHAR* s : *v.s_tab) items.push_back(ScriptValue::String(WStr(s)));
    } else if (base == TYPE_NAME && v.s_tab) {
      for (const MCHAR* s : *v.s_tab) items.push_back(ScriptValue::Name(WStr(s)));
    } else if (base == TYPE_TSTR && v.tstr_tab) {
      for (WStr* s : *v.tstr_tab) items.push_back(ScriptValue::String(s ? *s : WStr()));
    }
    return ScriptValue::Array(std::move(items));
  }
  if (IsIntLike(base)) return ScriptValue::Integer(v.i);
  // A 0-based index comes back 1-based, so 0 becomes 1; the shift wraps in the same way as
  // WrapInt.
  if (base == TYPE_INDEX) return ScriptValue::Integer(WrapInt(static_cast<long long>(v.i) + 1));
  if (base == TYPE_BOOL || base == TYPE_bool) return ScriptValue::Bool(v.i != 0);
  if (IsFloatLike(base)) return ScriptValue::Float(v.f);
  if (base == TYPE_DOUBLE) return ScriptValue::Float(v.dbl);
  if (base == TYPE_STRING || base == TYPE_FILENAME || base == TYPE_TSTR) return ScriptValue::String(v.GetText());
  if (base == TYPE_NAME) return ScriptValue::Name(v.GetText());
  if (base == TYPE_INODE) return ScriptValue::HostObject(FromNode(v.n));
  if (IsRefLike(base)) return ScriptValue::HostObject(FromReferenceTarget(v.r));
  if (base == TYPE_INTERFACE) return ScriptValue::Interface(v.fpi);
  // A null point pointer reads as undefined.
  if (base == TYPE_POINT2) return v.p2 ? ScriptValue::Point2(*v.p2) : ScriptValue::Undefined();
  // A bit array becomes the 1-based numbers of its set bits, the reverse of ScalarToFP: bits 0 and
  // 2 set give [1, 3].
  if (base == TYPE_BITARRAY) {
    std::vector<ScriptValue> items;
    if (v.bits)
      for (int i = 0; i < v.bits->GetSize(); ++i)
        if ((*v.bits)[i]) items.push_back(ScriptValue::Integer(i + 1));
    return ScriptValue::Array(std::move(items));
  }
  // Any type not handled above reads as undefined.
  return ScriptValue::Undefined();
}

// Maps by the value's own kind, not by a declared type. Integers go to TYPE_INT, floats are
// narrowed to TYPE_FLOAT, and booleans go to TYPE_BOOL as TRUE or FALSE.
void ScriptResultToFPValue(const ScriptValue& v, FPValue& out) {
  using K = ScriptValue::Kind;
  switch (v.kind()) {
    case K::String:
      out.LoadString(TYPE_STRING, v.Text());
      return;
    case K::Name:
      out.LoadString(TYPE_NAME, v.Text());
      return;
    case K::Integer:
      out.LoadInt(TYPE_INT, v.AsInt());
      return;
    case K::Float:
      out.LoadFloat(TYPE_FLOAT, static_cast<float>(v.AsFloat()));
      return;
    case K::Bool:
      out.LoadInt(TYPE_BOOL, v.AsBool() ? TRUE : FALSE);
      return;
    case K::Ok:
      // Ok frees the payload and loads nothing.
      out.Free();
      return;
    case K::Interface:
      // An interface whose object is gone is handed back as undefined rather than raising an
      // error.
      if (FPInterface* fpi = v.AsInterface())
        out.LoadInterface(fpi);
      else
        out.LoadUndefined();
      return;
    case K::HostObject:
      // The node cast is tried first, so an object that casts to both goes back as a node. A host
      // object that is neither becomes undefined.
      if (INode* n = ToNode(v.AsHostObject())) {
        out.LoadNode(n);
      } else if (ReferenceTarget* r = ToReferenceTarget(v.AsHostObject())) {
        out.LoadRefTarg(TYPE_REFTARG, r);
      } else {
        out.LoadUndefined();
      }
      return;
    default:
      out.LoadUndefined();
      return;
  }
}

// The bound value keeps a copy of iface, so each later call checks again whether the object
// exists.
ScriptValue BindPublishedFunction(const ScriptValue& iface, FPFunctionDef* fd) {
  return ScriptValue::Function(std::make_shared<PublishedFunction>(iface, fd));
}

ScriptValue CallPublishedFunction(FPInterface* fpi, FPFunctionDef* fd, ScriptCall& call) {
  // Only non-keyword parameters count as positional, and call.args must match that number exactly.
  // Keyword parameters are read by name, and keywords the function does not declare are not looked
  // at here.
  int positional = 0;
  for (FPParamDef* pd : fd->params)
    if (!pd->keyArg) ++positional;
  if (static_cast<int>(call.args.size()) != positional) {
    WStr msg;
    msg.printf(L"%ls wanted %d, got %d", fd->internal_name.data(), positional, static_cast<int>(call.args.size()));
    throw ScriptError(L"Argument count error", msg);
  }
  FPParams params;
  // Points passed by reference: the call's own copies, which the function
  // may write; they live until the call is over.
  std::deque<Point2> refPoints;
  size_t next = 0;
  for (FPParamDef* pd : fd->params) {
    FPValue arg;
    if (pd->keyArg) {
      if (const ScriptValue* kv = call.Keyword(pd->internal_name))
        ToFPValue(*kv, pd->type, arg, pd->internal_name);
      else
        arg = pd->defaultValue;
    } else {
      // Positional arguments are consumed in the order of the non-keyword parameters; next cannot
      // run past args because the count was checked above.
      ToFPValue(call.args[next++], pd->type, arg, pd->internal_name);
    }
    // A by-reference point is copied into refPoints, and the argument is pointed at that copy. A
    // deque's push_back leaves earlier elements where they are, so the pointers handed to earlier
    // arguments stay valid.
    if (IsPoint2ByReference(pd->type) && arg.type == TYPE_POINT2_BV && arg.p2) {
      refPoints.push_back(*arg.p2);
      arg.LoadPoint2Ref(&refPoints.back());
    }
    params.params.append(arg);
  }
  // The declared result type goes along, so that a void result can be told apart from a missing
  // value.
  return Dispatch(fpi, fd->ID, fd->result_type, params, fd->internal_name);
}

bool GetPublishedMember(const ScriptValue& iface, const WStr& name, ScriptValue& out) {
  FPInterface* fpi = LiveInterface(iface);
  FPInterfaceDesc* d = fpi ? fpi->GetDesc() : nullptr;
  if (!d) return false;
  // A property is looked up before a function, so a name that is both reads the property through
  // its getter, called with no arguments.
  if (FPPropDef* pd = d->GetPropDef(name.data())) {
    FPParams none;
    out = Dispatch(fpi, pd->getter_ID, pd->prop_type, none, pd->internal_name);
    return true;
  }
  if (FPFunctionDef* fd = d->GetFnDef(name.data())) {
    out = BindPublishedFunction(iface, fd);
    return true;
  }
  return false;
}

bool SetPublishedProperty(const ScriptValue& iface, const WStr& name, const ScriptValue& value) {
  FPInterface* fpi = LiveInterface(iface);
  FPInterfaceDesc* d = fpi ? fpi->GetDesc() : nullptr;
  FPPropDef* pd = d ? d->GetPropDef(name.data()) : nullptr;
  if (!pd) return false;
  if (pd->setter_ID == FP_NO_FUNCTION)
    throw ScriptError(L"Runtime error", WStr(L"Cannot set read-only property: ") + pd->internal_name);
  FPParams params;
  FPValue arg;
  // The value is converted by the property's declared type under the argument rules, so an index
  // property set to 1 receives 0. The setter's result is dropped.
  ToFPValue(value, pd->prop_type, arg, pd->internal_name);
  params.params.append(arg);
  Dispatch(fpi, pd->setter_ID, TYPE_VOID, params, pd->internal_name);
  return true;
}

}  // namespace host::script
