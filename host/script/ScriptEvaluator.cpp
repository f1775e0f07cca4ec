/*
 * Evaluates a parsed script tree by walking its nodes. Run evaluates the root's statements, Eval
 * wraps each node it is given with a depth and step guard and turns host and C++ exceptions into
 * ScriptErrors that carry the node's position, and EvalNode hands each node kind to its own
 * non-inlined function. Names resolve through a stack of scopes (innermost first), then script
 * globals, built-ins and core interfaces; with no scope open, definitions become script globals.
 * Script functions hold the shared program so their nodes outlive the run, and `return` travels as
 * a thrown ReturnSignal that RunFunction catches. Process-wide counters bound nesting depth and,
 * when a step limit is set, the number of expressions evaluated per top-level run.
 */
#include "ScriptEvaluator.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cwctype>
#include <new>
#include <stdexcept>

#include "FunctionPublishing.h"
#include "Hold.h"
#include "INode.h"
#include "Object.h"
#include "MAXException.h"
#include "MaxScript.h"
#include "ScriptBuiltins.h"
#include "ScriptFP.h"
#include "ScriptHostObjects.h"
#include "SubAnimValue.h"
#include "script/ParamBlockScript.h"

// Keeps the per-kind evaluation functions out of EvalNode, so their temporaries do not enlarge the
// frame that each level of recursion pays for.
#define VT_NOINLINE __attribute__((noinline))

namespace host::script {
namespace {

using K = ScriptValue::Kind;

// Process-wide: nested runs (a plug-in running a script from inside a
// script) share the bound.
int g_evalDepth = 0;
// The interrupt: expressions evaluated in the current top-level run, and
// the limit (0: none).
unsigned long long g_steps = 0;
// Set through host::SetScriptStepLimit; CountScriptWork adds bulk units to g_steps against it.
unsigned long long g_stepLimit = 0;

// Built once per Eval call. The depth check throws before the increment, and a constructor that
// throws runs no destructor, so g_evalDepth stays balanced on that path too.
class DepthGuard {
 public:
  explicit DepthGuard(const Node& n) {
    if (g_evalDepth >= kMaxEvalDepth)
      throw ScriptError(L"Runtime error", L"Stack overflow: script nested too deeply", n.line, n.column);
    // Only an outermost node resets the count, so a nested run started from inside a script keeps
    // adding to the same total.
    if (g_evalDepth == 0) g_steps = 0;
    // Pre-increment: with a limit of 3, the fourth node evaluated in the run throws.
    if (g_stepLimit != 0 && ++g_steps > g_stepLimit)
      throw ScriptError(L"Runtime error", L"Script interrupted", n.line, n.column);
    ++g_evalDepth;
  }
  // Runs whether EvalNode returns or throws, so the depth unwinds with the stack.
  ~DepthGuard() { --g_evalDepth; }
  DepthGuard(const DepthGuard&) = delete;
  DepthGuard& operator=(const DepthGuard&) = delete;
};

// `return` leaves a function body.
struct ReturnSignal {
  // Thrown as a plain struct, so none of Eval's catch clauses match it and it passes unchanged up
  // to RunFunction (which answers its value) or Run (which reports a return outside a function).
  ScriptValue value;
};

// Lowercases each character, so "MyVar" and "myvar" map to one scope key; scopes hold only these
// keys.
std::wstring Key(const WStr& name) {
  std::wstring k = name.str();
  for (wchar_t& c : k) c = static_cast<wchar_t>(std::towlower(static_cast<wint_t>(c)));
  return k;
}

// Keeps the low 32 bits as a signed int, so 2147483647 + 1 gives -2147483648 rather than an error.
int WrapInt(long long v) { return static_cast<int>(static_cast<std::uint32_t>(v)); }

// Marked noreturn so the evaluators that end with it need no return statement after it.
[[noreturn]] void NoFunction(const wchar_t* op, const ScriptValue& v) {
  throw ScriptError(L"Runtime error", WStr(L"No \"") + op + L"\" function for " + v.ToPrintString());
}

// A point's components, two or three, as one shape for arithmetic.
ScriptValue PointLike(const ScriptValue& like, const Point3& p) {
  // The result's size follows `like`: a Point2 keeps only x and y of the computed components.
  return like.kind() == K::Point2 ? ScriptValue::Point2(Point2(p.x, p.y)) : ScriptValue::Point3(p);
}
// A Point2 gets z = 0, so three-component arithmetic on it leaves z at 0 and PointLike can drop it
// again.
Point3 PointComponents(const ScriptValue& v) {
  if (v.kind() == K::Point2) return Point3(v.AsPoint2().x, v.AsPoint2().y, 0.0f);
  return v.AsPoint3();
}
bool IsPoint(const ScriptValue& v) { return v.kind() == K::Point2 || v.kind() == K::Point3; }

// Points add and subtract (two of the same size), and scale by a number.
bool PointArithmetic(const WStr& op, const ScriptValue& a, const ScriptValue& b, ScriptValue& out) {
  const bool pa = IsPoint(a), pb = IsPoint(b);
  if (pa && pb && a.kind() == b.kind() && (op == L"+" || op == L"-")) {
    const Point3 x = PointComponents(a), y = PointComponents(b);
    out = PointLike(a, op == L"+" ? x + y : x - y);
    return true;
  }
  if (pa && b.IsNumber() && (op == L"*" || op == L"/")) {
    double f = b.AsFloat();
    if (op == L"/") {
      if (f == 0) throw ScriptError(L"Runtime error", L"Divide by zero");
      f = 1.0 / f;
    }
    out = PointLike(a, PointComponents(a) * static_cast<float>(f));
    return true;
  }
  if (pb && a.IsNumber() && op == L"*") {
    out = PointLike(b, PointComponents(b) * static_cast<float>(a.AsFloat()));
    return true;
  }
  return false;
}

// For `obj.fn args` the call's name is only the property's text, "fn"; any other callee expression
// is named "function".
WStr CalleeName(const Node& callee) {
  if (callee.kind == NodeKind::Ident || callee.kind == NodeKind::Property) return callee.text;
  return L"function";
}

// A number read from a whole text ("12", " -3.5 "); false for anything else.
bool ParseNumberText(const WStr& text, bool& isInt, long long& i, double& d) {
  const std::wstring& s = text.str();
  size_t b = 0, e = s.size();
  while (b < e && std::iswspace(static_cast<wint_t>(s[b]))) ++b;
  while (e > b && std::iswspace(static_cast<wint_t>(s[e - 1]))) --e;
  // An empty or all-space text is no number.
  if (b == e) return false;
  size_t p = b;
  if (s[p] == L'-' || s[p] == L'+') ++p;
  size_t digits = 0, fracDigits = 0;
  while (p < e && std::iswdigit(static_cast<wint_t>(s[p]))) ++p, ++digits;
  isInt = true;
  if (p < e && s[p] == L'.') {
    isInt = false;
    ++p;
    while (p < e && std::iswdigit(static_cast<wint_t>(s[p]))) ++p, ++fracDigits;
  }
  // A mantissa needs at least one digit, so "-" and "+." fail.
  if (digits + fracDigits == 0) return false;
  if (p < e && (s[p] == L'e' || s[p] == L'E')) {
    isInt = false;
    ++p;
    if (p < e && (s[p] == L'-' || s[p] == L'+')) ++p;
    size_t expDigits = 0;
    while (p < e && std::iswdigit(static_cast<wint_t>(s[p]))) ++p, ++expDigits;
    if (expDigits == 0) return false;
  }
  // Trailing text such as "12abc" leaves p short of e and fails.
  if (p != e) return false;
  // The trimmed text keeps its sign, which wcstoll and wcstod read themselves.
  std::wstring num = s.substr(b, e - b);
  if (isInt) {
    errno = 0;
    i = std::wcstoll(num.c_str(), nullptr, 10);
    // wcstoll reports a value beyond long long through errno, so "99999999999999999999" fails
    // instead of clamping.
    if (errno != 0) return false;
  } else {
    d = std::wcstod(num.c_str(), nullptr);
    // A float beyond double's range comes back infinite, so "1e400" fails.
    if (!std::isfinite(d)) return false;
  }
  return true;
}

// A script-defined function: its program stays alive with it.
class UserFunction : public ScriptCallable {
 public:
  // The shared program keeps fn_, a node inside it, valid for as long as this function value
  // lives.
  UserFunction(std::shared_ptr<Program> program, const Node* fn) : program_(std::move(program)), fn_(fn) {}
  // Each call runs on a new Evaluator of the same program; RunFunction opens the scope for the
  // parameters.
  ScriptValue Call(ScriptCall& call) override { return Evaluator(program_).RunFunction(*fn_, call); }
  WStr Describe() const override { return fn_->text + L"()"; }

 private:
  std::shared_ptr<Program> program_;
  const Node* fn_;
};

// Opens an undo hold (undo on) or suspends undo (undo off) for a scope.
// What ran stays undoable even when the body failed.
class UndoScope {
 public:
  // Undo on opens a hold; undo off suspends undo recording. Close then ends whichever one was
  // started.
  UndoScope(bool on, WStr label) : on_(on), label_(std::move(label)) {
    if (on_)
      theHold.Begin();
    else
      theHold.Suspend();
  }
  // closed_ makes a second Close do nothing, so the destructor after an explicit Close leaves the
  // hold alone.
  void Close() {
    if (closed_) return;
    closed_ = true;
    if (on_)
      theHold.Accept(label_.data());
    else
      theHold.Resume();
  }
  // Close can throw; the catch keeps a second exception from escaping a destructor while the
  // body's error is still unwinding.
  ~UndoScope() {
    try {
      Close();
    } catch (...) {  // already unwinding from the body's error, which is the one reported
    }
  }
  UndoScope(const UndoScope&) = delete;
  UndoScope& operator=(const UndoScope&) = delete;

 private:
  bool on_;
  bool closed_ = false;
  WStr label_;
};

}  // namespace

// The script's own statements are at global level: what they define
// (functions, locals) is visible to later scripts and to the functions.
ScriptValue Evaluator::Run() {
  try {
    // An empty program returns this default-constructed value unchanged.
    ScriptValue last;
    for (auto& k : program_->root->kids) last = Eval(*k);
    return last;
  } catch (const ReturnSignal&) {
    throw ScriptError(L"Runtime error", L"return outside of a function");
  }
}

// fn.names holds the positional names, then the keyword names; fn.kids holds one default
// expression per keyword (null when it has none), then the body last. Positional arguments must
// match exactly, and a caller's keyword that names no parameter is never looked up.
ScriptValue Evaluator::RunFunction(const Node& fn, ScriptCall& call) {
  // With names [a, b, k] and positional 2, keywordCount is 1 and k's default is kids[0].
  const size_t keywordCount = fn.names.size() - static_cast<size_t>(fn.positional);
  // A function f taking 2 but called with 3 reports "f wanted 2, got 3".
  if (static_cast<int>(call.args.size()) != fn.positional) {
    WStr msg;
    msg.printf(L"%ls wanted %d, got %d", fn.text.data(), fn.positional, static_cast<int>(call.args.size()));
    throw ScriptError(L"Argument count error", msg);
  }
  scopes_.emplace_back();
  for (int i = 0; i < fn.positional; ++i)
    DefineLocal(fn.names[static_cast<size_t>(i)], call.args[static_cast<size_t>(i)]);
  for (size_t k = 0; k < keywordCount; ++k) {
    const WStr& name = fn.names[static_cast<size_t>(fn.positional) + k];
    if (const ScriptValue* given = call.Keyword(name))
      DefineLocal(name, *given);
    else
      DefineLocal(name, fn.kids[k] ? Eval(*fn.kids[k]) : ScriptValue::Undefined());
  }
  try {
    return Eval(*fn.kids.back());
  } catch (ReturnSignal& r) {
    return r.value;
  }
}

// Every node passes through here, so each one counts against the depth and step limits.
ScriptValue Evaluator::Eval(const Node& n) {
  DepthGuard guard(n);
  try {
    return EvalNode(n);
  } catch (ScriptError& e) {
    // Only an error with no position yet takes this node's, so the innermost node's line and
    // column survive as the error rises through its parents.
    if (e.line == 0) {
      e.line = n.line;
      e.column = n.column;
    }
    throw;
  } catch (const MAXException& e) {
    throw ScriptError(L"Runtime error", e.GetMessage(), n.line, n.column);
  } catch (const std::bad_alloc&) {
    throw ScriptError(L"Runtime error", L"out of memory", n.line, n.column);
  } catch (const std::exception& e) {
    throw ScriptError(L"Runtime error", WStr::FromUTF8(e.what()), n.line, n.column);
  }
}

// A thin dispatcher: each kind's work (and its temporaries) lives in its
// own function, so a deep evaluation keeps small frames on the stack.
ScriptValue Evaluator::EvalNode(const Node& n) {
  switch (n.kind) {
    case NodeKind::Literal:
      return n.value;
    case NodeKind::Ident:
      return Lookup(n.text);
    case NodeKind::Path:
      return ResolveScriptPath(n.text);
    case NodeKind::ArrayLit:
      return EvalArray(n);
    case NodeKind::PointLit:
      return EvalPoint(n);
    case NodeKind::Block:
      return EvalBlock(n);
    case NodeKind::Property:
      return EvalProperty(n);
    case NodeKind::Index:
      return EvalIndex(n);
    case NodeKind::Call:
      return EvalCall(n);
    case NodeKind::Negate:
      return EvalNegate(n);
    case NodeKind::Not:
    case NodeKind::And:
    case NodeKind::Or:
      return EvalLogic(n);
    case NodeKind::Binary:
      return EvalBinary(n);
    case NodeKind::As:
      return EvalAs(n);
    case NodeKind::Assign:
      return EvalAssign(n);
    case NodeKind::If:
      return EvalIf(n);
    case NodeKind::ForIn:
      return EvalForIn(n);
    case NodeKind::ForRange:
      return EvalForRange(n);
    case NodeKind::While:
    case NodeKind::DoWhile:
      return EvalLoop(n);
    case NodeKind::Undo:
      return EvalUndo(n);
    case NodeKind::FnDef:
      return EvalFnDef(n);
    case NodeKind::Declare:
      return EvalDeclare(n);
    case NodeKind::Return:
      return EvalReturn(n);
  }
  // Reached only for a kind the switch does not list.
  return ScriptValue::Undefined();
}

// Items are evaluated left to right; an error in one stops the rest.
VT_NOINLINE ScriptValue Evaluator::EvalArray(const Node& n) {
  std::vector<ScriptValue> items;
  items.reserve(n.kids.size());
  for (auto& k : n.kids) items.push_back(Eval(*k));
  return ScriptValue::Array(std::move(items));
}

// At most four components are read. Two give a Point2, four a Point4, and any other count a Point3
// with missing components left 0, so a single component v gives [v,0,0]. Integers are accepted and
// stored as floats.
VT_NOINLINE ScriptValue Evaluator::EvalPoint(const Node& n) {
  float c[4] = {};
  const size_t count = std::min<size_t>(n.kids.size(), 4);
  for (size_t i = 0; i < count; ++i) {
    ScriptValue v = Eval(*n.kids[i]);
    if (!v.IsNumber()) throw ScriptError(L"Unable to convert", v.ToPrintString() + L" to type: Float");
    c[i] = static_cast<float>(v.AsFloat());
  }
  if (count == 2) return ScriptValue::Point2(Point2(c[0], c[1]));
  if (count == 4) return ScriptValue::Point4(Point4{c[0], c[1], c[2], c[3]});
  return ScriptValue::Point3(Point3(c[0], c[1], c[2]));
}

VT_NOINLINE ScriptValue Evaluator::EvalProperty(const Node& n) { return GetMember(Eval(*n.kids[0]), n.text); }

// Integer negation goes through WrapInt, so -(-2147483648) stays -2147483648; points negate each
// component, and any other kind, Point4 included, has no "-".
VT_NOINLINE ScriptValue Evaluator::EvalNegate(const Node& n) {
  ScriptValue v = Eval(*n.kids[0]);
  if (v.kind() == K::Integer) return ScriptValue::Integer(WrapInt(-static_cast<long long>(v.AsInt())));
  if (v.kind() == K::Float) return ScriptValue::Float(-v.AsFloat());
  if (IsPoint(v)) return PointLike(v, PointComponents(v) * -1.0f);
  NoFunction(L"-", v);
}

// Short-circuits: `and` stops at a false first operand and `or` at a true one without evaluating
// the second. Each operand evaluated must be a Bool.
VT_NOINLINE ScriptValue Evaluator::EvalLogic(const Node& n) {
  if (n.kind == NodeKind::Not) return ScriptValue::Bool(!Condition(Eval(*n.kids[0]), L"not"));
  const wchar_t* what = n.kind == NodeKind::And ? L"and" : L"or";
  bool first = Condition(Eval(*n.kids[0]), what);
  if (n.kind == NodeKind::And ? !first : first) return ScriptValue::Bool(first);
  return ScriptValue::Bool(Condition(Eval(*n.kids[1]), what));
}

// A bare `return` carries Undefined.
VT_NOINLINE ScriptValue Evaluator::EvalReturn(const Node& n) {
  throw ReturnSignal{n.kids[0] ? Eval(*n.kids[0]) : ScriptValue::Undefined()};
}

// ---------------------------------------------------------------- names

VT_NOINLINE ScriptValue Evaluator::Lookup(const WStr& name) {
  std::wstring key = Key(name);
  for (auto it = scopes_.rbegin(); it != scopes_.rend(); ++it) {
    auto f = it->find(key);
    if (f != it->end()) return f->second;
  }
  ScriptValue v;
  if (FindScriptGlobal(name, v)) return v;
  if (FindScriptBuiltin(name, v)) return v;
  if (FPInterface* core = FindCOREInterfaceByName(name)) return ScriptValue::Interface(core);
  return ScriptValue::Undefined();
}

// An existing local in any open scope is updated in place; otherwise a settable built-in takes the
// value, and otherwise it becomes a script global. So assigning a new name inside a function body
// creates a global, not a local.
void Evaluator::Assign(const WStr& name, const ScriptValue& value) {
  std::wstring key = Key(name);
  for (auto it = scopes_.rbegin(); it != scopes_.rend(); ++it) {
    auto f = it->find(key);
    if (f != it->end()) {
      f->second = value;
      return;
    }
  }
  // A host setting shown as a global takes the value itself.
  if (AssignScriptBuiltin(name, value)) return;
  SetScriptGlobal(name, value);
}

// With no scope open (the script's own statements) a definition becomes a script global; otherwise
// it goes into the innermost scope, replacing any value under the same key.
void Evaluator::DefineLocal(const WStr& name, const ScriptValue& value) {
  if (scopes_.empty()) {
    SetScriptGlobal(name, value);
    return;
  }
  scopes_.back()[Key(name)] = value;
}

// Only a Bool counts: `if 1 then` throws "if-test requires BooleanClass, got: 1".
bool Evaluator::Condition(const ScriptValue& v, const wchar_t* what) {
  if (v.kind() != K::Bool)
    throw ScriptError(L"Type error", WStr(what) + L" requires BooleanClass, got: " + v.ToPrintString());
  return v.AsBool();
}

// ---------------------------------------------------------------- members

VT_NOINLINE ScriptValue Evaluator::GetMember(const ScriptValue& receiver, const WStr& name) {
  // Falls through to the Unknown property error whenever its receiver's case finds nothing.
  ScriptValue out;
  switch (receiver.kind()) {
    case K::Interface:
      if (receiver.IsDeletedInterface()) ThrowDeletedObject();
      if (GetPublishedMember(receiver, name, out)) return out;
      break;
    case K::Object:
      if (receiver.AsObject()->GetProperty(name, out)) return out;
      break;
    case K::HostObject: {
      Animatable* anim = receiver.AsHostObject();
      if (!anim) ThrowDeletedObject();
      // Registered providers are asked first, in registration order; the first getter answering
      // true wins.
      for (const auto& provider : HostObjectPropertyProviders())
        if (provider.first && provider.first(anim, name, out)) return out;
      bool found = false;
      // An interface value keeps the object that publishes it.
      auto visitOf = [&](Animatable* owner) {
        // owner is captured by value because visitOf's parameter dies when it returns, while out,
        // found and name outlive each visit. An interface whose internal name equals the property
        // is itself the answer; otherwise its published members are searched.
        return [&, owner](FPInterface* fpi) {
          FPInterfaceDesc* d = fpi->GetDesc();
          ScriptValue iface = ScriptValue::Interface(fpi, owner);
          if (d && SameScriptName(d->internal_name, name)) {
            out = iface;
            return found = true;
          }
          return found = GetPublishedMember(iface, name, out);
        };
      };
      ForEachObjectInterface(anim, visitOf(anim));
      if (found) return out;
      // A node answers for its base object's interfaces too ($node.Iface).
      if (auto* node = dynamic_cast<INode*>(anim)) {
        Object* object = node->GetObjectRef();
        Object* base = object ? object->FindBaseObject() : nullptr;
        if (base) ForEachObjectInterface(base, visitOf(base));
        if (found) return out;
      }
      break;
    }
    case K::Array:
      // Arrays answer only `count`, their number of items.
      if (SameScriptName(name, L"count")) return ScriptValue::Integer(static_cast<int>(receiver.Items().size()));
      break;
    case K::Point3:
    case K::Color: {
      static const wchar_t* const kPoint[] = {L"x", L"y", L"z"};
      static const wchar_t* const kColor[] = {L"r", L"g", L"b"};
      // Colors name their three components r, g, b; points name them x, y, z.
      const wchar_t* const* names = receiver.kind() == K::Color ? kColor : kPoint;
      Point3 p = receiver.AsPoint3();
      const float c[3] = {p.x, p.y, p.z};
      for (int i = 0; i < 3; ++i)
        if (SameScriptName(name, names[i])) return ScriptValue::Float(c[i]);
      break;
    }
    case K::Point2:
    case K::Point4: {
      static const wchar_t* const kNames[] = {L"x", L"y", L"z", L"w"};
      Point4 p = receiver.AsPoint4();
      const float c[4] = {p.x, p.y, p.z, p.w};
      // Both read through AsPoint4; count limits a Point2 to x and y.
      const int count = receiver.kind() == K::Point2 ? 2 : 4;
      for (int i = 0; i < count; ++i)
        if (SameScriptName(name, kNames[i])) return ScriptValue::Float(c[i]);
      break;
    }
    case K::Matrix3: {
      static const wchar_t* const kRows[] = {L"row1", L"row2", L"row3", L"row4"};
      Matrix3 m = receiver.AsMatrix3();
      // row1 to row4 map to GetRow(0) to GetRow(3).
      for (int i = 0; i < 4; ++i)
        if (SameScriptName(name, kRows[i])) return ScriptValue::Point3(m.GetRow(i));
      if (SameScriptName(name, L"translation") || SameScriptName(name, L"pos"))
        return ScriptValue::Point3(m.GetTrans());
      break;
    }
    case K::String:
      // `count` of a string is its length in characters.
      if (SameScriptName(name, L"count")) return ScriptValue::Integer(receiver.Text().Length());
      break;
    default:
      break;
  }
  throw ScriptError(L"Unknown property", WStr(L"\"") + name + L"\" in " + receiver.ToPrintString());
}

// Only interfaces, script objects and host objects take property assignments; a point component
// such as p.x = 1 ends in the Unknown property error. For a host object, registered setters go
// first, then the object's own published interfaces; unlike GetMember, a node's base object is not
// tried.
VT_NOINLINE void Evaluator::SetMember(const ScriptValue& receiver, const WStr& name, const ScriptValue& value) {
  switch (receiver.kind()) {
    case K::Interface:
      if (receiver.IsDeletedInterface()) ThrowDeletedObject();
      if (SetPublishedProperty(receiver, name, value)) return;
      break;
    case K::Object:
      if (receiver.AsObject()->SetProperty(name, value)) return;
      break;
    case K::HostObject: {
      Animatable* anim = receiver.AsHostObject();
      if (!anim) ThrowDeletedObject();
      for (const auto& provider : HostObjectPropertyProviders())
        if (provider.second && provider.second(anim, name, value)) return;
      bool done = false;
      ForEachObjectInterface(anim, [&](FPInterface* fpi) {
        return done = SetPublishedProperty(ScriptValue::Interface(fpi, anim), name, value);
      });
      if (done) return;
      break;
    }
    default:
      break;
  }
  throw ScriptError(L"Unknown property", WStr(L"\"") + name + L"\" in " + receiver.ToPrintString());
}

// ---------------------------------------------------------------- expressions

VT_NOINLINE ScriptValue Evaluator::EvalBlock(const Node& n) {
  // The Pop guard pops this scope on normal exit and when a statement throws, so the scope stack
  // stays balanced. An empty block answers a default-constructed value.
  scopes_.emplace_back();
  struct Pop {
    std::vector<Scope>& s;
    ~Pop() { s.pop_back(); }
  } pop{scopes_};
  ScriptValue last;
  for (auto& k : n.kids) last = Eval(*k);
  return last;
}

// kids holds the callee, then positional arguments, then keyword values in the order of n.names.
// The callee and all arguments are evaluated before the callee is checked, so argument side
// effects happen even when it is not callable.
VT_NOINLINE ScriptValue Evaluator::EvalCall(const Node& n) {
  const Node& calleeNode = *n.kids[0];
  ScriptValue fn = Eval(calleeNode);
  ScriptCall call;
  call.name = CalleeName(calleeNode);
  size_t k = 1;
  for (int i = 0; i < n.positional; ++i) call.args.push_back(Eval(*n.kids[k++]));
  for (const WStr& name : n.names) call.keywords.emplace_back(name, Eval(*n.kids[k++]));
  if (fn.kind() != K::Function)
    throw ScriptError(L"Type error", L"Call needs function or class, got: " + fn.ToPrintString(), n.line, n.column);
  // Holding a copy keeps the callable alive even if the call reassigns the variable that held it.
  std::shared_ptr<ScriptCallable> callable = fn.AsFunction();  // keeps it alive while it runs
  return callable->Call(call);
}

// Arrays and strings index from 1: for #(10,20,30), [3] gives 30, [4] gives Undefined, and [0]
// throws. Only an Integer index is accepted, so 1.0 is refused. A string item is a one-character
// string; a host object answers its sub-anim.
VT_NOINLINE ScriptValue Evaluator::EvalIndex(const Node& n) {
  ScriptValue container = Eval(*n.kids[0]);
  ScriptValue index = Eval(*n.kids[1]);
  if (container.kind() == K::Array || container.kind() == K::String) {
    if (index.kind() != K::Integer)
      throw ScriptError(L"Unable to convert", index.ToPrintString() + L" to type: Integer");
    long long i = index.AsInt();
    long long count =
        container.kind() == K::Array ? static_cast<long long>(container.Items().size()) : container.Text().Length();
    if (i < 1) throw ScriptError(L"Runtime error", L"Array index out of bounds: " + index.ToPrintString());
    if (i > count) return ScriptValue::Undefined();
    if (container.kind() == K::Array) return container.Items()[static_cast<size_t>(i - 1)];
    return ScriptValue::String(container.Text().Substr(static_cast<int>(i - 1), 1));
  }
  if (container.kind() == K::HostObject) return SubAnimOf(container, index);
  NoFunction(L"get", container);
}

// Both operands are always evaluated first. == and != take any kinds through Equals; ordering
// takes two numbers or two strings; then string +, point arithmetic and plain numbers are tried in
// that order.
VT_NOINLINE ScriptValue Evaluator::EvalBinary(const Node& n) {
  ScriptValue a = Eval(*n.kids[0]);
  ScriptValue b = Eval(*n.kids[1]);
  const WStr& op = n.text;
  if (op == L"==") return ScriptValue::Bool(a.Equals(b));
  if (op == L"!=") return ScriptValue::Bool(!a.Equals(b));
  if (op == L"<" || op == L">" || op == L"<=" || op == L">=") {
    int cmp;
    if (a.IsNumber() && b.IsNumber()) {
      if (a.kind() == K::Integer && b.kind() == K::Integer)
        cmp = a.AsInt() < b.AsInt() ? -1 : (a.AsInt() > b.AsInt());
      else
        cmp = a.AsFloat() < b.AsFloat() ? -1 : (a.AsFloat() > b.AsFloat() ? 1 : 0);
    } else if (a.kind() == K::String && b.kind() == K::String) {
      // Compares character codes, so the order is case-sensitive: "B" sorts before "a".
      cmp = a.Text().str().compare(b.Text().str());
      cmp = cmp < 0 ? -1 : (cmp > 0);
    } else {
      NoFunction(op.data(), a);
    }
    if (op == L"<") return ScriptValue::Bool(cmp < 0);
    if (op == L">") return ScriptValue::Bool(cmp > 0);
    if (op == L"<=") return ScriptValue::Bool(cmp <= 0);
    return ScriptValue::Bool(cmp >= 0);
  }
  // Arithmetic.
  if (op == L"+" && a.kind() == K::String && b.kind() == K::String) return ScriptValue::String(a.Text() + b.Text());
  if (ScriptValue p; PointArithmetic(op, a, b, p)) return p;
  // The error names the operand that is not a number, the left one when both are not.
  if (!a.IsNumber() || !b.IsNumber()) NoFunction(op.data(), a.IsNumber() ? b : a);
  if (a.kind() == K::Integer && b.kind() == K::Integer) {
    long long x = a.AsInt(), y = b.AsInt();
    if (op == L"+") return ScriptValue::Integer(WrapInt(x + y));
    if (op == L"-") return ScriptValue::Integer(WrapInt(x - y));
    // The product of two 32-bit values fits in long long before WrapInt cuts it back to 32 bits.
    if (op == L"*") return ScriptValue::Integer(WrapInt(x * y));
    if (y == 0) throw ScriptError(L"Runtime error", L"Divide by zero");
    // Any operator other than +, - and * reaches this division, which truncates toward zero: 7 / 2
    // gives 3 and -7 / 2 gives -3.
    return ScriptValue::Integer(WrapInt(x / y));
  }
  // Any float operand makes the result a float: 1 + 2.5 gives 3.5.
  double x = a.AsFloat(), y = b.AsFloat();
  if (op == L"+") return ScriptValue::Float(x + y);
  if (op == L"-") return ScriptValue::Float(x - y);
  if (op == L"*") return ScriptValue::Float(x * y);
  if (y == 0) throw ScriptError(L"Runtime error", L"Divide by zero");
  return ScriptValue::Float(x / y);
}

VT_NOINLINE ScriptValue Evaluator::EvalAs(const Node& n) {
  ScriptValue v = Eval(*n.kids[0]);
  const WStr& cls = n.text;
  // Declared to return ScriptValue although it always throws, so `return cannot();` fits each
  // branch.
  auto cannot = [&]() -> ScriptValue {
    throw ScriptError(L"Unable to convert", v.ToPrintString() + L" to type: " + cls);
  };
  // Floats truncate toward zero (3.9 gives 3, -3.9 gives -3); texts go through ParseNumberText, so
  // "42" gives 42, "3.7" gives 3, and "abc" or "3000000000" give Undefined rather than an error.
  if (SameScriptName(cls, L"integer")) {
    if (v.kind() == K::Integer) return v;
    double d;
    if (v.kind() == K::Float) {
      d = v.AsFloat();
    } else if (v.kind() == K::String || v.kind() == K::Name) {
      bool isInt;
      long long i = 0;
      if (!ParseNumberText(v.Text(), isInt, i, d)) return ScriptValue::Undefined();
      if (isInt) {
        if (i < -2147483648LL || i > 2147483647LL) return ScriptValue::Undefined();
        return ScriptValue::Integer(static_cast<int>(i));
      }
    } else {
      return cannot();
    }
    d = std::trunc(d);
    // Written as a negated range test so a NaN, which fails both comparisons, also gives
    // Undefined.
    if (!(d >= -2147483648.0 && d <= 2147483647.0)) return ScriptValue::Undefined();
    return ScriptValue::Integer(static_cast<int>(d));
  }
  if (SameScriptName(cls, L"float") || SameScriptName(cls, L"double")) {
    if (v.IsNumber()) return ScriptValue::Float(v.AsFloat());
    if (v.kind() == K::String || v.kind() == K::Name) {
      bool isInt;
      long long i = 0;
      double d = 0;
      if (!ParseNumberText(v.Text(), isInt, i, d)) return ScriptValue::Undefined();
      return ScriptValue::Float(isInt ? static_cast<double>(i) : d);
    }
    return cannot();
  }
  // Any value converts, through its display form.
  if (SameScriptName(cls, L"string")) return ScriptValue::String(v.ToDisplayString());
  if (SameScriptName(cls, L"name")) {
    if (v.kind() == K::String || v.kind() == K::Name) return ScriptValue::Name(v.Text());
    return cannot();
  }
  // Only strings convert, case-insensitively "true" or "false"; any other text gives Undefined.
  if (SameScriptName(cls, L"booleanClass")) {
    if (v.kind() == K::Bool) return v;
    if (v.kind() == K::String) {
      if (SameScriptName(v.Text(), L"true")) return ScriptValue::Bool(true);
      if (SameScriptName(v.Text(), L"false")) return ScriptValue::Bool(false);
      return ScriptValue::Undefined();
    }
    return cannot();
  }
  return cannot();
}

// The right-hand value is evaluated before the target's receiver. A compound operator such as "+="
// uses only its first character to build a Binary node over two literals, so x += 2 with x = 3
// evaluates 3 + 2 and assigns 5. The assigned value is the result.
VT_NOINLINE ScriptValue Evaluator::EvalAssign(const Node& n) {
  const Node& target = *n.kids[0];
  ScriptValue value = Eval(*n.kids[1]);
  const WStr& op = n.text;
  auto combine = [&](const ScriptValue& current) {
    if (op == L"=") return value;
    Node fake;
    fake.kind = NodeKind::Binary;
    fake.text = WStr(std::wstring(1, op[0]));
    // Apply the operator to the current and the new value.
    auto lit = [](const ScriptValue& v) {
      auto l = std::make_unique<Node>();
      l->value = v;
      return l;
    };
    fake.kids.push_back(lit(current));
    fake.kids.push_back(lit(value));
    // Called directly rather than through Eval, so the temporary node is neither counted nor
    // depth-checked, and an error in it takes the assignment node's position.
    return EvalBinary(fake);
  };
  switch (target.kind) {
    case NodeKind::Ident: {
      // A plain "=" never reads the target, so assigning a name that is not yet defined does not
      // look it up.
      ScriptValue v = combine(op == L"=" ? ScriptValue() : Lookup(target.text));
      Assign(target.text, v);
      return v;
    }
    case NodeKind::Property: {
      ScriptValue receiver = Eval(*target.kids[0]);
      ScriptValue v = combine(op == L"=" ? ScriptValue() : GetMember(receiver, target.text));
      SetMember(receiver, target.text, v);
      return v;
    }
    case NodeKind::Index: {
      // An item of an object's table parameter (obj.prop[i] = v) is set in
      // the object's parameter block, as the language's array parameters
      // are live views of the block; plain arrays stay unchangeable.
      const Node& container = *target.kids[0];
      if (container.kind == NodeKind::Property) {
        ScriptValue receiver = Eval(*container.kids[0]);
        if (receiver.kind() == K::HostObject) {
          Animatable* anim = receiver.AsHostObject();
          if (!anim) ThrowDeletedObject();
          ScriptValue index = Eval(*target.kids[1]);
          // Compound operators read the current item by evaluating the whole index target, its
          // container and index expressions included.
          ScriptValue v = combine(op == L"=" ? ScriptValue() : EvalIndex(target));
          if (SetParamItem(anim, container.text, index, v)) return v;
        }
      }
      // Reached when the receiver is no host object or SetParamItem refuses the name or index, for
      // example a[1] = 5 on a script array.
      throw ScriptError(L"Runtime error", L"array elements cannot be assigned");
    }
    default:
      throw ScriptError(L"Runtime error", L"array elements cannot be assigned");
  }
}

VT_NOINLINE ScriptValue Evaluator::EvalIf(const Node& n) {
  if (Condition(Eval(*n.kids[0]), L"if-test")) return Eval(*n.kids[1]);
  // Without an else branch a false test answers Undefined.
  if (n.kids.size() > 2) return Eval(*n.kids[2]);
  return ScriptValue::Undefined();
}

// Only arrays can be walked. The loop variable lives in a scope that is popped on exit or error.
// With n.flag set each body value is gathered into the result array; otherwise the loop answers
// Ok.
VT_NOINLINE ScriptValue Evaluator::EvalForIn(const Node& n) {
  ScriptValue seq = Eval(*n.kids[0]);
  if (seq.kind() != K::Array) NoFunction(L"for-in", seq);
  std::vector<ScriptValue> collected;
  scopes_.emplace_back();
  struct Pop {
    std::vector<Scope>& s;
    ~Pop() { s.pop_back(); }
  } pop{scopes_};
  for (const ScriptValue& item : seq.Items()) {
    DefineLocal(n.text, item);
    ScriptValue v = Eval(*n.kids[1]);
    if (n.flag) collected.push_back(v);
  }
  return n.flag ? ScriptValue::Array(std::move(collected)) : ScriptValue::Ok();
}

// Both bounds are inclusive. All-integer bounds and step use the integer loop: 1 to 10 by 3 runs
// 1, 4, 7, 10, and 5 to 1 by -2 runs 5, 3, 1. Any float operand switches to the float loop.
VT_NOINLINE ScriptValue Evaluator::EvalForRange(const Node& n) {
  ScriptValue from = Eval(*n.kids[0]);
  ScriptValue to = Eval(*n.kids[1]);
  ScriptValue by = n.kids[2] ? Eval(*n.kids[2]) : ScriptValue::Integer(1);
  if (!from.IsNumber()) NoFunction(L"for", from);
  if (!to.IsNumber()) NoFunction(L"for", to);
  if (!by.IsNumber()) NoFunction(L"for", by);
  if (by.AsFloat() == 0) throw ScriptError(L"Runtime error", L"for loop step is zero");
  const Node& body = *n.kids[3];
  std::vector<ScriptValue> collected;
  scopes_.emplace_back();
  struct Pop {
    std::vector<Scope>& s;
    ~Pop() { s.pop_back(); }
  } pop{scopes_};
  auto step = [&](const ScriptValue& i) {
    DefineLocal(n.text, i);
    ScriptValue v = Eval(body);
    if (n.flag) collected.push_back(v);
  };
  if (from.kind() == K::Integer && to.kind() == K::Integer && by.kind() == K::Integer) {
    long long s = by.AsInt();
    // The counter is long long, so a loop to 2147483647 by 1 ends when it passes that value
    // instead of wrapping around.
    for (long long i = from.AsInt(); s > 0 ? i <= to.AsInt() : i >= to.AsInt(); i += s)
      step(ScriptValue::Integer(static_cast<int>(i)));
  } else {
    double s = by.AsFloat();
    for (double i = from.AsFloat(); s > 0 ? i <= to.AsFloat() : i >= to.AsFloat(); i += s) {
      // A step lost to rounding, such as 1 added to 1e20, would leave i unchanged forever; this
      // stops it.
      if (i + s == i) throw ScriptError(L"Runtime error", L"for loop step too small to advance");
      step(ScriptValue::Float(i));
    }
  }
  return n.flag ? ScriptValue::Array(std::move(collected)) : ScriptValue::Ok();
}

// A while loop tests first and may run its body zero times; a do loop keeps its body in kids[0]
// and its test in kids[1] and runs at least once. With no iterations the result is
// default-constructed. Only the step limit interrupts an endless loop.
VT_NOINLINE ScriptValue Evaluator::EvalLoop(const Node& n) {
  ScriptValue last;
  if (n.kind == NodeKind::While) {
    while (Condition(Eval(*n.kids[0]), L"while")) last = Eval(*n.kids[1]);
  } else {
    do {
      last = Eval(*n.kids[0]);
    } while (Condition(Eval(*n.kids[1]), L"while"));
  }
  return last;
}

// kids[0] is the mode, kids[1] the body, and an optional kids[2] a node whose stored value gives
// the label without being evaluated. The mode must be a Bool and is evaluated before any hold
// opens.
VT_NOINLINE ScriptValue Evaluator::EvalUndo(const Node& n) {
  ScriptValue mode = Eval(*n.kids[0]);
  WStr label = L"MAXScript";
  if (n.kids.size() > 2) label = n.kids[2]->value.Text();
  UndoScope scope(Condition(mode, L"undo"), label);
  ScriptValue v = Eval(*n.kids[1]);
  // Closing here, rather than in the destructor, lets an error from Accept or Resume reach the
  // script.
  scope.Close();
  return v;
}

// The function value keeps the program and this node; it is local inside a scope and a script
// global at top level.
VT_NOINLINE ScriptValue Evaluator::EvalFnDef(const Node& n) {
  ScriptValue fn = ScriptValue::Function(std::make_shared<UserFunction>(program_, &n));
  DefineLocal(n.text, fn);
  return fn;
}

// With n.flag set a name is global: an initializer sets it, and a bare name is created as
// Undefined only if no script set it yet, so an existing value survives. Otherwise each name is
// defined as a local, Undefined when it has no initializer. The result is the last value evaluated
// or defined as a local.
VT_NOINLINE ScriptValue Evaluator::EvalDeclare(const Node& n) {
  ScriptValue last;
  for (size_t i = 0; i < n.names.size(); ++i) {
    const WStr& name = n.names[i];
    if (n.flag) {
      if (n.kids[i]) {
        last = Eval(*n.kids[i]);
        SetScriptGlobal(name, last);
      } else {
        ScriptValue existing;
        if (!FindScriptGlobal(name, existing)) SetScriptGlobal(name, ScriptValue::Undefined());
      }
    } else {
      last = n.kids[i] ? Eval(*n.kids[i]) : ScriptValue::Undefined();
      DefineLocal(name, last);
    }
  }
  return last;
}

// Adds units only while a limit is set and throws nothing itself; the next node's DepthGuard
// reports the interrupt.
void CountScriptWork(unsigned long long units) {
  if (g_stepLimit != 0) g_steps += units;
}

}  // namespace host::script

// A limit of 0 turns the interrupt off; a new limit is checked from the next node evaluated.
void host::SetScriptStepLimit(unsigned long long steps) { host::script::g_stepLimit = steps; }
