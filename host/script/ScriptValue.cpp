/*
 * Holds a script value as a Kind tag plus either inline fields (bool, int, double, text) or a
 * shared pointer to const data for arrays, points, matrices, interface bindings, functions and
 * objects. Factories set the tag and payload, and each As accessor checks the tag and returns a
 * default or null on a mismatch, so any value can be queried safely. Scene objects and interfaces
 * are kept as handles or bindings that are looked up on every access, so a deleted object reads as
 * null and prints as deleted. The file also formats values for printing, compares them, formats
 * error text and offers the argument helpers used by ScriptCall.
 */
#include "ScriptValue.h"

#include <cmath>
#include <cstdio>
#include <cwctype>

#include "Animatable.h"
#include "FunctionPublishing.h"
#include "ScriptHostObjects.h"

namespace host {
namespace {

// Example: an array whose depth is already 64 cannot be put inside another array.
constexpr int kMaxArrayDepth = 64;

// What an interface value holds: the interface and what keeps it alive.
struct InterfaceBinding {
  // The raw pointer is handed out only after AsInterface has confirmed the owner or core
  // registration still exists.
  FPInterface* fpi = nullptr;
  unsigned long long owner = 0;  // the handle of the object it belongs to
  bool core = false;             // a core interface, valid while registered
  Interface_ID coreId;
  WStr name;  // its description's name, for printing once it is gone
};

// A static empty vector lets Items return a reference even for values that are not arrays.
const std::vector<ScriptValue>& EmptyItems() {
  static const std::vector<ScriptValue> empty;
  return empty;
}

WStr FormatFloat(double f) {
  // NaN and infinities are handled before swprintf so they print as fixed words.
  if (std::isnan(f)) return L"nan";
  if (std::isinf(f)) return f < 0 ? L"-inf" : L"inf";
  wchar_t buf[64];
  std::swprintf(buf, 64, L"%.7g", f);
  std::wstring s = buf;
  // Keeps floats distinguishable from integers: 3.0 formats as "3", which becomes "3.0", while
  // "0.5" and "1e+20" stay unchanged.
  if (s.find_first_of(L".e") == std::wstring::npos) s += L".0";
  return WStr(s);
}

// A component of a point or colour as scripts show it: whole numbers
// without a fraction ([10,0,0]), others with up to seven digits.
WStr FormatComponent(float f) {
  // Example: 10.0f prints "10" and 0.5f prints "0.5". The 1e9 bound keeps the long long cast in
  // range, and 2e9f goes through FormatFloat as "2e+09".
  if (std::isfinite(f) && f == std::trunc(f) && std::fabs(f) < 1e9f) {
    WStr s;
    s.printf(L"%lld", static_cast<long long>(f));
    return s;
  }
  return FormatFloat(f);
}

// Escapes only the quote, backslash, newline and tab; for example, a"b becomes "a\"b".
WStr QuoteString(const WStr& s) {
  std::wstring out = L"\"";
  for (wchar_t c : s.str()) {
    switch (c) {
      case L'"':
        out += L"\\\"";
        break;
      case L'\\':
        out += L"\\\\";
        break;
      case L'\n':
        out += L"\\n";
        break;
      case L'\t':
        out += L"\\t";
        break;
      default:
        out += c;
    }
  }
  out += L'"';
  return WStr(out);
}

}  // namespace

// Requires equal lengths and then compares towlower of each character, which depends on the
// current C locale.
bool SameScriptName(const WStr& a, const WStr& b) {
  const std::wstring& x = a.str();
  const std::wstring& y = b.str();
  if (x.size() != y.size()) return false;
  for (size_t i = 0; i < x.size(); ++i)
    if (std::towlower(static_cast<wint_t>(x[i])) != std::towlower(static_cast<wint_t>(y[i]))) return false;
  return true;
}

ScriptValue ScriptValue::Ok() {
  ScriptValue v;
  v.kind_ = Kind::Ok;
  return v;
}

ScriptValue ScriptValue::Bool(bool b) {
  ScriptValue v;
  v.kind_ = Kind::Bool;
  v.b_ = b;
  return v;
}

ScriptValue ScriptValue::Integer(int i) {
  ScriptValue v;
  v.kind_ = Kind::Integer;
  v.i_ = i;
  return v;
}

ScriptValue ScriptValue::Float(double f) {
  ScriptValue v;
  v.kind_ = Kind::Float;
  v.f_ = f;
  return v;
}

ScriptValue ScriptValue::String(const WStr& s) {
  ScriptValue v;
  v.kind_ = Kind::String;
  v.s_ = s;
  return v;
}

ScriptValue ScriptValue::Name(const WStr& s) {
  ScriptValue v;
  v.kind_ = Kind::Name;
  v.s_ = s;
  return v;
}

// Depth is one more than the deepest element's depth, and it is checked before any storage is
// allocated. The error has no line, so ScriptError::Text omits the position.
ScriptValue ScriptValue::Array(std::vector<ScriptValue> items) {
  int depth = 0;
  for (const ScriptValue& e : items) depth = std::max(depth, e.depth_);
  if (depth + 1 > kMaxArrayDepth) throw ScriptError(L"Runtime error", L"arrays nested too deeply");
  ScriptValue v;
  v.kind_ = Kind::Array;
  v.depth_ = depth + 1;
  v.ptr_ = std::make_shared<const std::vector<ScriptValue>>(std::move(items));
  return v;
}

ScriptValue ScriptValue::Point3(const ::Point3& p) {
  ScriptValue v;
  v.kind_ = Kind::Point3;
  v.ptr_ = std::make_shared<const ::Point3>(p);
  return v;
}

// Two-component points are kept as four components with z and w zero.
ScriptValue ScriptValue::Point2(const ::Point2& p) {
  ScriptValue v;
  v.kind_ = Kind::Point2;
  v.ptr_ = std::make_shared<const ::Point4>(::Point4{p.x, p.y, 0.0f, 0.0f});
  return v;
}

ScriptValue ScriptValue::Point4(const ::Point4& p) {
  ScriptValue v;
  v.kind_ = Kind::Point4;
  v.ptr_ = std::make_shared<const ::Point4>(p);
  return v;
}

ScriptValue ScriptValue::Matrix3(const ::Matrix3& m) {
  ScriptValue v;
  v.kind_ = Kind::Matrix3;
  v.ptr_ = std::make_shared<const ::Matrix3>(m);
  return v;
}

ScriptValue ScriptValue::Color(float r, float g, float b) {
  ScriptValue v;
  v.kind_ = Kind::Color;
  v.ptr_ = std::make_shared<const ::Point3>(r, g, b);
  return v;
}

// A null pointer gives the default value. Only the handle is stored, and AsHostObject resolves it
// on every call.
ScriptValue ScriptValue::HostObject(Animatable* anim) {
  ScriptValue v;
  if (!anim) return v;
  v.kind_ = Kind::HostObject;
  v.handle_ = Animatable::GetHandleByAnim(anim);
  return v;
}

::Point3 ScriptValue::AsPoint3() const {
  // Color shares Point3's storage, so AsPoint3 accepts both.
  if (kind_ != Kind::Point3 && kind_ != Kind::Color) return ::Point3();
  return *static_cast<const ::Point3*>(ptr_.get());
}

::Point2 ScriptValue::AsPoint2() const {
  // Point2 is stored as a Point4, so either kind can be read as either: AsPoint2 drops z and w,
  // and AsPoint4 of a Point2 has z and w zero.
  if (kind_ != Kind::Point2 && kind_ != Kind::Point4) return ::Point2();
  const auto* p = static_cast<const ::Point4*>(ptr_.get());
  return ::Point2(p->x, p->y);
}

::Point4 ScriptValue::AsPoint4() const {
  if (kind_ != Kind::Point2 && kind_ != Kind::Point4) return ::Point4();
  return *static_cast<const ::Point4*>(ptr_.get());
}

::Matrix3 ScriptValue::AsMatrix3() const {
  if (kind_ != Kind::Matrix3) return ::Matrix3();
  return *static_cast<const ::Matrix3*>(ptr_.get());
}

Animatable* ScriptValue::AsHostObject() const {
  if (kind_ != Kind::HostObject) return nullptr;
  return Animatable::GetAnimByHandle(static_cast<AnimHandle>(handle_));
}

ScriptValue ScriptValue::Interface(FPInterface* fpi, Animatable* owner) {
  ScriptValue v;
  // A null interface or owner gives the default value.
  if (!fpi || !owner) return v;
  auto binding = std::make_shared<InterfaceBinding>();
  binding->fpi = fpi;
  binding->owner = Animatable::GetHandleByAnim(owner);
  FPInterfaceDesc* d = fpi->GetDesc();
  // The name is copied now so the value can still be printed after the interface is gone.
  binding->name = d ? d->internal_name : WStr(L"?");
  v.kind_ = Kind::Interface;
  v.ptr_ = std::move(binding);
  return v;
}

ScriptValue ScriptValue::Interface(FPInterface* fpi) {
  if (!fpi) return ScriptValue();
  Interface_ID id = fpi->GetID();
  // An interface counts as core only when the registry returns this very pointer for its ID.
  // Otherwise it is treated as a mixin, and if the cast finds no Animatable, the two-argument
  // overload returns the default value.
  if (GetCOREInterface(id) == fpi) {
    auto binding = std::make_shared<InterfaceBinding>();
    binding->fpi = fpi;
    binding->core = true;
    binding->coreId = id;
    FPInterfaceDesc* d = fpi->GetDesc();
    binding->name = d ? d->internal_name : WStr(L"?");
    ScriptValue v;
    v.kind_ = Kind::Interface;
    v.ptr_ = std::move(binding);
    return v;
  }
  // A mixin is usually a base of the object it belongs to.
  return Interface(fpi, dynamic_cast<Animatable*>(fpi));
}

FPInterface* ScriptValue::AsInterface() const {
  if (kind_ != Kind::Interface) return nullptr;
  const auto* b = static_cast<const InterfaceBinding*>(ptr_.get());
  // Neither test touches the interface itself: it may be freed.
  if (b->core) return GetCOREInterface(b->coreId) == b->fpi ? b->fpi : nullptr;
  return Animatable::GetAnimByHandle(static_cast<AnimHandle>(b->owner)) ? b->fpi : nullptr;
}

// Function and Object return the default value for a null pointer.
ScriptValue ScriptValue::Function(std::shared_ptr<ScriptCallable> fn) {
  ScriptValue v;
  if (!fn) return v;
  v.kind_ = Kind::Function;
  v.ptr_ = std::move(fn);
  return v;
}

ScriptValue ScriptValue::Object(std::shared_ptr<ScriptObject> obj) {
  ScriptValue v;
  if (!obj) return v;
  v.kind_ = Kind::Object;
  v.ptr_ = std::move(obj);
  return v;
}

const std::vector<ScriptValue>& ScriptValue::Items() const {
  if (kind_ != Kind::Array) return EmptyItems();
  return *static_cast<const std::vector<ScriptValue>*>(ptr_.get());
}

std::shared_ptr<ScriptCallable> ScriptValue::AsFunction() const {
  if (kind_ != Kind::Function) return nullptr;
  // Payloads are held through pointers to const. Functions and objects are handed back as
  // non-const for callers that call or modify them.
  return std::const_pointer_cast<ScriptCallable>(std::static_pointer_cast<const ScriptCallable>(ptr_));
}

std::shared_ptr<ScriptObject> ScriptValue::AsObject() const {
  if (kind_ != Kind::Object) return nullptr;
  return std::const_pointer_cast<ScriptObject>(std::static_pointer_cast<const ScriptObject>(ptr_));
}

// Differs from ToDisplayString only for strings, which are quoted, and names, which get a leading
// "#". Array elements use this form, so an array prints as #("a", #b, 1).
WStr ScriptValue::ToPrintString() const {
  switch (kind_) {
    case Kind::String:
      return QuoteString(s_);
    case Kind::Name:
      return WStr(L"#") + s_;
    default:
      return ToDisplayString();
  }
}

WStr ScriptValue::ToDisplayString() const {
  switch (kind_) {
    case Kind::Undefined:
      return L"undefined";
    case Kind::Ok:
      return L"OK";
    case Kind::Bool:
      return b_ ? L"true" : L"false";
    case Kind::Integer: {
      WStr s;
      s.printf(L"%d", i_);
      return s;
    }
    case Kind::Float:
      return FormatFloat(f_);
    case Kind::String:
    case Kind::Name:
      return s_;
    case Kind::Array: {
      WStr s = L"#(";
      bool first = true;
      for (const ScriptValue& e : Items()) {
        if (!first) s += L", ";
        first = false;
        s += e.ToPrintString();
      }
      return s + L")";
    }
    case Kind::Point3: {
      ::Point3 p = AsPoint3();
      return WStr(L"[") + FormatComponent(p.x) + L"," + FormatComponent(p.y) + L"," + FormatComponent(p.z) + L"]";
    }
    case Kind::Color: {
      ::Point3 c = AsPoint3();
      return WStr(L"(color ") + FormatComponent(c.x) + L" " + FormatComponent(c.y) + L" " + FormatComponent(c.z) + L")";
    }
    case Kind::Point2: {
      ::Point2 p = AsPoint2();
      return WStr(L"[") + FormatComponent(p.x) + L"," + FormatComponent(p.y) + L"]";
    }
    case Kind::Point4: {
      ::Point4 p = AsPoint4();
      return WStr(L"[") + FormatComponent(p.x) + L"," + FormatComponent(p.y) + L"," + FormatComponent(p.z) + L"," +
             FormatComponent(p.w) + L"]";
    }
    case Kind::Matrix3: {
      ::Matrix3 m = AsMatrix3();
      WStr s = L"(matrix3";
      // Prints each of the four rows as a point, as in (matrix3 [1,0,0] [0,1,0] [0,0,1] [0,0,0]).
      for (int i = 0; i < 4; ++i) s += L" " + ScriptValue::Point3(m.GetRow(i)).ToDisplayString();
      return s + L")";
    }
    case Kind::HostObject: {
      Animatable* anim = AsHostObject();
      return anim ? script::DescribeHostObject(anim) : WStr(L"<Deleted scene object>");
    }
    case Kind::Interface: {
      const auto* b = static_cast<const InterfaceBinding*>(ptr_.get());
      return AsInterface() ? WStr(L"<Interface:") + b->name + L">" : WStr(L"<Deleted interface:") + b->name + L">";
    }
    case Kind::Function:
      return AsFunction()->Describe();
    case Kind::Object:
      return AsObject()->Describe();
  }
  return L"undefined";
}

bool ScriptValue::Equals(const ScriptValue& o) const {
  // Numbers compare across kinds: 1 equals 1.0 through AsFloat, while two integers compare
  // exactly. Every other pair needs the same kind, so Point2 [1,2] does not equal Point4 [1,2,0,0]
  // and a Color never equals a Point3.
  if (IsNumber() && o.IsNumber()) {
    if (kind_ == Kind::Integer && o.kind_ == Kind::Integer) return i_ == o.i_;
    return AsFloat() == o.AsFloat();
  }
  if (kind_ != o.kind_) return false;
  switch (kind_) {
    case Kind::Undefined:
    case Kind::Ok:
      return true;
    case Kind::Bool:
      return b_ == o.b_;
    case Kind::String:
      // String comparison is case-sensitive, while Name comparison is not.
      return s_ == o.s_;
    case Kind::Name:
      return SameScriptName(s_, o.s_);
    case Kind::Array:
    case Kind::Function:
    case Kind::Object:
      // Arrays, functions and objects compare by shared storage, so two separately built #(1)
      // arrays are unequal.
      return ptr_ == o.ptr_;
    case Kind::Point3:
    case Kind::Color:
      return AsPoint3() == o.AsPoint3();
    case Kind::Point2:
    case Kind::Point4: {
      ::Point4 a = AsPoint4(), b = o.AsPoint4();
      return a.x == b.x && a.y == b.y && a.z == b.z && a.w == b.w;
    }
    case Kind::Matrix3: {
      // By value, as scripts compare matrices: the rows, not the flags.
      ::Matrix3 a = AsMatrix3(), b = o.AsMatrix3();
      for (int i = 0; i < 4; ++i)
        if (a.GetRow(i) != b.GetRow(i)) return false;
      return true;
    }
    case Kind::HostObject:
      return handle_ == o.handle_;
    case Kind::Interface: {
      const auto* a = static_cast<const InterfaceBinding*>(ptr_.get());
      const auto* b = static_cast<const InterfaceBinding*>(o.ptr_.get());
      // Compares the binding fields, not the interfaces themselves, so two bindings still compare
      // after the interface is gone.
      return a->fpi == b->fpi && a->owner == b->owner && a->core == b->core;
    }
    default:
      return false;
  }
}

WStr ScriptError::Text() const {
  WStr s = WStr(L"-- ") + category + L": " + message;
  if (line > 0) {
    WStr pos;
    pos.printf(L" (line %d, column %d)", line, column);
    s += pos;
  }
  return s;
}

// Returns the first keyword that matches case-insensitively, or null when the keyword is absent.
const ScriptValue* ScriptCall::Keyword(const WStr& keyword) const {
  for (const auto& [k, v] : keywords)
    if (SameScriptName(k, keyword)) return &v;
  return nullptr;
}

// Counts only positional arguments. Example message: "name wanted 2, got 1".
void ScriptCall::RequireArgs(int n) const {
  if (static_cast<int>(args.size()) == n) return;
  WStr m;
  m.printf(L"%ls wanted %d, got %d", name.data(), n, static_cast<int>(args.size()));
  throw ScriptError(L"Argument count error", m);
}

void ThrowCannotConvert(const ScriptValue& v, const wchar_t* type) {
  // Uses the print form, so a string value appears quoted in the message.
  throw ScriptError(L"Unable to convert", v.ToPrintString() + L" to type: " + type);
}

const WStr& AsScriptString(const ScriptValue& v) {
  // Strict: a Name or a number is refused, not converted.
  if (v.kind() != ScriptValue::Kind::String) ThrowCannotConvert(v, L"String");
  return v.Text();
}

bool AsScriptBool(const ScriptValue& v) {
  if (v.kind() != ScriptValue::Kind::Bool) ThrowCannotConvert(v, L"Boolean");
  return v.AsBool();
}

// args.at throws std::out_of_range, not ScriptError, for an index past the end.
const WStr& ScriptCall::StringArg(int i) const { return AsScriptString(args.at(static_cast<size_t>(i))); }

bool ScriptCall::BoolArg(int i) const { return AsScriptBool(args.at(static_cast<size_t>(i))); }

// The default property hooks report that the property is not handled.
bool ScriptObject::GetProperty(const WStr&, ScriptValue&) { return false; }
bool ScriptObject::SetProperty(const WStr&, const ScriptValue&) { return false; }

}  // namespace host
