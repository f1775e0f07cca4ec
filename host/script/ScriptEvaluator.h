// The evaluator: walks a syntax tree and answers the value of its last
// expression. Names are looked up in the local scopes (blocks, function
// bodies, loop variables), then in the globals scripts set, then among the
// built-ins, then among the core interfaces by their internal names; a name
// that is none of these reads as undefined (calling it is an error).
// Assigning a name that no local scope declares sets a global.
//
// Evaluation depth is bounded for the whole process (nested scripts that a
// plug-in runs from inside a script count too), so runaway recursion ends
// in a script error, not a crash.
#pragma once

#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "ScriptAst.h"

namespace host::script {

constexpr int kMaxEvalDepth = 1000;

// Counts work done outside the evaluator (inside a published interface
// call) against the user's interrupt: units more steps of the current
// top-level run. The next expression evaluated ends the run with "Script
// interrupted" once the run is past the limit.
void CountScriptWork(unsigned long long units);

class Evaluator {
 public:
  explicit Evaluator(std::shared_ptr<Program> program) : program_(std::move(program)) {}
  // Throws ScriptError with the line and column of the failing expression.
  ScriptValue Run();

  // Runs a function body with its parameters as locals (used by functions
  // that scripts define).
  ScriptValue RunFunction(const Node& fn, ScriptCall& call);

 private:
  using Scope = std::unordered_map<std::wstring, ScriptValue>;

  ScriptValue Eval(const Node& n);
  ScriptValue EvalNode(const Node& n);
  ScriptValue EvalArray(const Node& n);
  ScriptValue EvalPoint(const Node& n);
  ScriptValue EvalProperty(const Node& n);
  ScriptValue EvalNegate(const Node& n);
  ScriptValue EvalLogic(const Node& n);
  ScriptValue EvalReturn(const Node& n);
  ScriptValue EvalBlock(const Node& n);
  ScriptValue EvalCall(const Node& n);
  ScriptValue EvalIndex(const Node& n);
  ScriptValue EvalBinary(const Node& n);
  ScriptValue EvalAs(const Node& n);
  ScriptValue EvalAssign(const Node& n);
  ScriptValue EvalIf(const Node& n);
  ScriptValue EvalForIn(const Node& n);
  ScriptValue EvalForRange(const Node& n);
  ScriptValue EvalLoop(const Node& n);
  ScriptValue EvalUndo(const Node& n);
  ScriptValue EvalFnDef(const Node& n);
  ScriptValue EvalDeclare(const Node& n);

  ScriptValue Lookup(const WStr& name);
  void Assign(const WStr& name, const ScriptValue& value);
  void DefineLocal(const WStr& name, const ScriptValue& value);
  ScriptValue GetMember(const ScriptValue& receiver, const WStr& name);
  void SetMember(const ScriptValue& receiver, const WStr& name, const ScriptValue& value);
  bool Condition(const ScriptValue& v, const wchar_t* what);

  std::shared_ptr<Program> program_;
  std::vector<Scope> scopes_;
};

}  // namespace host::script
