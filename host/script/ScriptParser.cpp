/*
 * Turns the text into a syntax tree by recursive descent over the tokens from Tokenize. Parse
 * wraps the tokens in a Parser and calls ParseProgram, which reads statements until the End token.
 * ParseExpr handles the keyword-led forms and assignment, then falls through the precedence chain
 * ParseOr, ParseAnd, ParseNot, ParseCompare, ParseSum, ParseProduct, ParseAs, ParseUnary,
 * ParseCall, ParseOperand and ParsePrimary. The parser's state is the token vector, a cursor pos_
 * that stops on the last token, and nesting_, a recursion count kept by Nest. Finish gives a node
 * a depth one above its deepest child; both that depth and the recursion count are capped at
 * kMaxNesting, so input nested too deeply raises a syntax error instead of exhausting the stack.
 */
#include "ScriptParser.h"

#include <algorithm>

#include "ScriptLexer.h"

namespace host::script {
namespace {

// Words that ExpectName, IsArgumentStart and ParsePrimary refuse as names. "true", "false",
// "undefined" and "ok" are not listed because ParsePrimary turns them into literals before it
// checks this list.
const wchar_t* const kReserved[] = {L"and",  L"as",   L"by",   L"case",     L"catch",  L"collect", L"do",   L"else",
                                    L"exit", L"fn",   L"for",  L"function", L"global", L"if",      L"in",   L"local",
                                    L"not",  L"of",   L"on",   L"or",       L"return", L"struct",  L"then", L"to",
                                    L"try",  L"undo", L"when", L"where",    L"while",  L"with"};

// A linear scan with case-insensitive matching, so "IF" and "If" are reserved as well.
bool IsReservedWord(const WStr& w) {
  return std::any_of(std::begin(kReserved), std::end(kReserved),
                     [&](const wchar_t* r) { return SameScriptName(w, r); });
}

class Parser {
 public:
  // Peek and Next never move past the last element, so the list must not be empty; ParseProgram
  // then requires that last token to be End.
  explicit Parser(std::vector<Token> toks) : t_(std::move(toks)) {}

  // ParseStatements is given no closer, so it returns only on End or throws. The root Block takes
  // the position of the first token.
  NodePtr ParseProgram() {
    auto block = Make(NodeKind::Block, Peek());
    ParseStatements(*block, nullptr);
    if (Peek().kind != TokenKind::End) Expected(L"<end of script>");
    Finish(*block);
    return block;
  }

 private:
  // ---- tokens
  const Token& Peek(size_t k = 0) const { return t_[std::min(pos_ + k, t_.size() - 1)]; }
  // Returns the current token and advances, except on the last token: there pos_ stays put, so
  // repeated calls at the end keep returning that token. The returned reference stays valid
  // because t_ is never modified after construction.
  const Token& Next() {
    const Token& t = t_[pos_];
    if (pos_ + 1 < t_.size()) ++pos_;
    return t;
  }
  // Punctuation is matched exactly, while words are matched case-insensitively and only on Ident
  // tokens; a String token "if" is not the word if.
  static bool IsPunct(const Token& t, const wchar_t* p) { return t.kind == TokenKind::Punct && t.text == p; }
  static bool IsWord(const Token& t, const wchar_t* w) {
    return t.kind == TokenKind::Ident && SameScriptName(t.text, w);
  }
  static bool IsReserved(const Token& t) { return t.kind == TokenKind::Ident && IsReservedWord(t.text); }
  // Used after operators and keywords, so an expression may continue on the next line, e.g. "a +"
  // followed by "b" on the next line.
  void SkipNewlines() {
    while (Peek().kind == TokenKind::Newline) Next();
  }
  // True (and past the newlines) when the next token after any newlines is word.
  bool NextWordAcrossLines(const wchar_t* word) {
    // Scans ahead with a separate index, so on failure the newlines stay unread and can still end
    // the statement. On success pos_ lands on the word without consuming it, so callers must call
    // Next. For example, this is how an "else" on the line after "if a then b" still attaches to
    // the if.
    size_t k = pos_;
    while (k < t_.size() && t_[k].kind == TokenKind::Newline) ++k;
    if (k < t_.size() && IsWord(t_[k], word)) {
      pos_ = k;
      return true;
    }
    return false;
  }

  // Builds a message such as "at <description of token>, expected then" and reports the line and
  // column of the current token.
  [[noreturn]] void Expected(const WStr& what) {
    const Token& t = Peek();
    throw ScriptError(L"Syntax error", WStr(L"at ") + DescribeToken(t) + L", expected " + what, t.line, t.column);
  }
  void ExpectPunct(const wchar_t* p) {
    if (!IsPunct(Peek(), p)) Expected(p);
    Next();
  }
  // Lets the word come after newlines and lets the next expression begin on the following line, as
  // in "while x" followed by "do" on the next line.
  void ExpectWord(const wchar_t* w) {
    if (!NextWordAcrossLines(w)) Expected(w);
    Next();
    SkipNewlines();
  }
  // Returns the name as written; case is preserved, and comparisons elsewhere go through
  // SameScriptName.
  WStr ExpectName() {
    if (Peek().kind != TokenKind::Ident || IsReserved(Peek())) Expected(L"<name>");
    return Next().text;
  }

  // ---- nodes
  NodePtr Make(NodeKind kind, const Token& at) {
    // The node takes its line and column from at. Binary and ParseCall later replace these with
    // the left operand's or callee's position.
    auto n = std::make_unique<Node>();
    n->kind = kind;
    n->line = at.line;
    n->column = at.column;
    return n;
  }
  // Sets the node's depth from its children; refuses trees nested too deeply.
  void Finish(Node& n) {
    // Null children (a bare "return", a missing "by" clause, a declaration without a value) are
    // skipped. Example: children of depth 1 and 3 give depth 4, and a depth of 201 throws.
    int d = 0;
    for (auto& k : n.kids)
      if (k) d = std::max(d, k->depth);
    n.depth = d + 1;
    if (n.depth > kMaxNesting) throw ScriptError(L"Syntax error", L"expression nested too deeply", n.line, n.column);
  }
  NodePtr Unary(NodeKind kind, const Token& at, NodePtr a, WStr text = WStr()) {
    auto n = Make(kind, at);
    n->text = std::move(text);
    n->kids.push_back(std::move(a));
    Finish(*n);
    return n;
  }
  // The position comes from the left operand, not the operator, so an Assign node for "x = 1"
  // points at x.
  NodePtr Binary(NodeKind kind, const Token& at, NodePtr a, NodePtr b, WStr text = WStr()) {
    auto n = Make(kind, at);
    n->line = a->line;
    n->column = a->column;
    n->text = std::move(text);
    n->kids.push_back(std::move(a));
    n->kids.push_back(std::move(b));
    Finish(*n);
    return n;
  }

  // Guards the parser's own recursion.
  class Nest {
   public:
    // Counts active ParseExpr and ParsePrimary frames, plus the prefix loops for "not" and "-",
    // which recurse without passing through ParseExpr. The destructor undoes the count on normal
    // return and during unwinding, so a thrown syntax error leaves nesting_ balanced.
    Nest(Parser& p) : p_(p) {  // NOLINT
      if (++p_.nesting_ > kMaxNesting) {
        const Token& t = p_.Peek();
        throw ScriptError(L"Syntax error", L"expression nested too deeply", t.line, t.column);
      }
    }
    ~Nest() { --p_.nesting_; }
    Nest(const Nest&) = delete;
    Nest& operator=(const Nest&) = delete;

   private:
    Parser& p_;
  };

  // ---- statements
  // Statements separated by ";" or newlines until closer (or the end).
  void ParseStatements(Node& block, const wchar_t* closer) {
    // Blank lines and runs of ";" are skipped. The closer is left unread for the caller's
    // ExpectPunct, and End inside parentheses also returns here, so that ExpectPunct reports the
    // missing ")".
    for (;;) {
      while (Peek().kind == TokenKind::Newline || IsPunct(Peek(), L";")) Next();
      if (Peek().kind == TokenKind::End) return;
      if (closer && IsPunct(Peek(), closer)) return;
      block.kids.push_back(ParseExpr());
      const Token& t = Peek();
      // Each statement must be followed by a separator, the closer or End; "a b c" is a call, but
      // "(a) 1" fails here.
      if (t.kind == TokenKind::Newline || IsPunct(t, L";") || t.kind == TokenKind::End) continue;
      if (closer && IsPunct(t, closer)) return;
      Expected(closer ? L"; or )" : L"; or <end of line>");
    }
  }

  // Chooses the form from the current word alone. Anything else is an or-expression, which may
  // then become an assignment.
  NodePtr ParseExpr() {
    Nest nest(*this);
    const Token& t = Peek();
    if (IsWord(t, L"if")) return ParseIf();
    if (IsWord(t, L"for")) return ParseFor();
    if (IsWord(t, L"while")) return ParseWhile();
    if (IsWord(t, L"do")) return ParseDoWhile();
    if (IsWord(t, L"undo")) return ParseUndo();
    if (IsWord(t, L"fn") || IsWord(t, L"function")) return ParseFnDef();
    if (IsWord(t, L"local") || IsWord(t, L"global")) return ParseDeclare();
    if (IsWord(t, L"return")) {
      auto n = Make(NodeKind::Return, Next());
      const Token& v = Peek();
      // A value is parsed only when something other than a statement end or ")" follows, so
      // "(return)" yields a null child.
      bool ends = v.kind == TokenKind::Newline || v.kind == TokenKind::End || IsPunct(v, L";") || IsPunct(v, L")");
      n->kids.push_back(ends ? nullptr : ParseExpr());
      Finish(*n);
      return n;
    }
    NodePtr lhs = ParseOr();
    const Token& op = Peek();
    // The right side is a full ParseExpr, so assignment is right-associative: "a = b = 1" nests
    // the assignment to b inside the assignment to a. The node's text keeps the operator, for
    // example "+=".
    if (IsPunct(op, L"=") || IsPunct(op, L"+=") || IsPunct(op, L"-=") || IsPunct(op, L"*=") || IsPunct(op, L"/=")) {
      // Only names, property accesses and index expressions can be targets; "f x = 1" and "1 = 2"
      // are refused at the operator.
      if (lhs->kind != NodeKind::Ident && lhs->kind != NodeKind::Property && lhs->kind != NodeKind::Index)
        throw ScriptError(L"Syntax error", L"at " + DescribeToken(op) + L", cannot assign to this expression", op.line,
                          op.column);
      Token opTok = Next();
      SkipNewlines();
      NodePtr rhs = ParseExpr();
      return Binary(NodeKind::Assign, opTok, std::move(lhs), std::move(rhs), opTok.text);
    }
    return lhs;
  }

  // Children are the condition, the body and, when present, the else branch.
  NodePtr ParseIf() {
    auto n = Make(NodeKind::If, Next());
    SkipNewlines();
    n->kids.push_back(ParseExpr());
    // The node does not record which form was used. An "else" after a "do" body is left unread, so
    // ParseStatements then rejects it.
    bool isDo = false;
    if (NextWordAcrossLines(L"then")) {
      Next();
    } else if (NextWordAcrossLines(L"do")) {
      Next();
      isDo = true;
    } else {
      Expected(L"then");
    }
    SkipNewlines();
    n->kids.push_back(ParseExpr());
    if (!isDo && NextWordAcrossLines(L"else")) {
      Next();
      SkipNewlines();
      n->kids.push_back(ParseExpr());
    }
    Finish(*n);
    return n;
  }

  // ForIn children are the collection and the body. ForRange children are the start, the end, the
  // step or null, and the body. text holds the loop variable, and flag marks "collect".
  NodePtr ParseFor() {
    const Token& at = Next();
    WStr var = ExpectName();
    NodePtr n;
    // "in" or "=" must follow the variable on the same line.
    if (IsWord(Peek(), L"in")) {
      Next();
      SkipNewlines();
      n = Make(NodeKind::ForIn, at);
      n->kids.push_back(ParseExpr());
    } else if (IsPunct(Peek(), L"=")) {
      Next();
      SkipNewlines();
      n = Make(NodeKind::ForRange, at);
      n->kids.push_back(ParseExpr());
      ExpectWord(L"to");
      n->kids.push_back(ParseExpr());
      if (NextWordAcrossLines(L"by")) {
        Next();
        SkipNewlines();
        n->kids.push_back(ParseExpr());
      } else {
        n->kids.push_back(nullptr);
      }
    } else {
      // Expected never returns, so n is always set when control reaches the lines below.
      Expected(L"in or =");
    }
    n->text = var;
    if (NextWordAcrossLines(L"do")) {
      Next();
    } else if (NextWordAcrossLines(L"collect")) {
      Next();
      n->flag = true;
    } else {
      Expected(L"do or collect");
    }
    SkipNewlines();
    n->kids.push_back(ParseExpr());
    Finish(*n);
    return n;
  }

  NodePtr ParseWhile() {
    // Children are the condition and the body.
    auto n = Make(NodeKind::While, Next());
    SkipNewlines();
    n->kids.push_back(ParseExpr());
    ExpectWord(L"do");
    n->kids.push_back(ParseExpr());
    Finish(*n);
    return n;
  }

  NodePtr ParseDoWhile() {
    // Children are the body and then the condition, the reverse of While.
    auto n = Make(NodeKind::DoWhile, Next());
    SkipNewlines();
    n->kids.push_back(ParseExpr());
    ExpectWord(L"while");
    n->kids.push_back(ParseExpr());
    Finish(*n);
    return n;
  }

  // Children are the mode, the body and, only when present, the label, so the child count tells
  // whether a label was given.
  NodePtr ParseUndo() {
    auto n = Make(NodeKind::Undo, Next());
    NodePtr label;
    // A label is taken only from a string right after "undo".
    if (Peek().kind == TokenKind::String) {
      label = Make(NodeKind::Literal, Peek());
      label->value = ScriptValue::String(Next().text);
    }
    const Token& m = Peek();
    NodePtr mode;
    // "on" and "off" become Bool literals. Any other mode is a single operand, so "undo true"
    // works but a call with arguments must be put in parentheses.
    if (IsWord(m, L"on") || IsWord(m, L"off")) {
      mode = Make(NodeKind::Literal, m);
      mode->value = ScriptValue::Bool(IsWord(m, L"on"));
      Next();
    } else {
      mode = ParseOperand();
    }
    SkipNewlines();
    n->kids.push_back(std::move(mode));
    n->kids.push_back(ParseExpr());
    if (label) n->kids.push_back(std::move(label));
    Finish(*n);
    return n;
  }

  // names lists the parameters in order and positional counts the leading plain ones. kids holds
  // one default per keyword parameter, or null when there is none, followed by the body. Example:
  // "fn f a b:1 c: = x" gives names [a, b, c], positional 1 and kids [1, null, x].
  NodePtr ParseFnDef() {
    auto n = Make(NodeKind::FnDef, Next());
    n->text = ExpectName();
    std::vector<NodePtr> defaults;
    bool keywords = false;
    // Parameters must sit on the same line as the name; a newline makes ExpectName fail.
    while (!IsPunct(Peek(), L"=")) {
      WStr param = ExpectName();
      if (IsPunct(Peek(), L":")) {
        Next();
        keywords = true;
        n->names.push_back(param);
        // The default is omitted when "=" or the next "name:" follows at once. Otherwise it is
        // read as an argument, so "n:-1" works.
        if (IsPunct(Peek(), L"=") || (Peek().kind == TokenKind::Ident && IsPunct(Peek(1), L":")))
          defaults.push_back(nullptr);
        else
          defaults.push_back(ParseArgument());
      } else {
        // Plain parameters cannot follow keyword parameters.
        if (keywords) Expected(L"keyword parameter (name:default)");
        n->names.push_back(param);
        ++n->positional;
      }
    }
    Next();  // =
    SkipNewlines();
    for (auto& d : defaults) n->kids.push_back(std::move(d));
    n->kids.push_back(ParseExpr());
    Finish(*n);
    return n;
  }

  // flag is true for "global". names and kids run in parallel, with a null kid where a name has no
  // initial value. Example: "local a = 1, b" gives names [a, b] and kids [1, null].
  NodePtr ParseDeclare() {
    auto n = Make(NodeKind::Declare, Peek());
    n->flag = IsWord(Next(), L"global");
    for (;;) {
      n->names.push_back(ExpectName());
      if (IsPunct(Peek(), L"=")) {
        Next();
        SkipNewlines();
        n->kids.push_back(ParseExpr());
      } else {
        n->kids.push_back(nullptr);
      }
      if (!IsPunct(Peek(), L",")) break;
      Next();
      SkipNewlines();
    }
    Finish(*n);
    return n;
  }

  // ---- operators
  NodePtr ParseOr() {
    // Left-associative: "a or b or c" nests as (a or b) or c. The same shape is used by and, sum
    // and product.
    NodePtr l = ParseAnd();
    while (IsWord(Peek(), L"or")) {
      const Token& at = Next();
      SkipNewlines();
      l = Binary(NodeKind::Or, at, std::move(l), ParseAnd());
    }
    return l;
  }

  NodePtr ParseAnd() {
    NodePtr l = ParseNot();
    while (IsWord(Peek(), L"and")) {
      const Token& at = Next();
      SkipNewlines();
      l = Binary(NodeKind::And, at, std::move(l), ParseNot());
    }
    return l;
  }

  NodePtr ParseNot() {
    // Each "not" adds a level of recursion, so it takes its own Nest.
    if (IsWord(Peek(), L"not")) {
      Nest nest(*this);
      const Token& at = Next();
      return Unary(NodeKind::Not, at, ParseNot());
    }
    return ParseCompare();
  }

  NodePtr ParseCompare() {
    // Takes at most one comparison, so "a < b < c" leaves the second "<", which ParseStatements
    // then rejects.
    NodePtr l = ParseSum();
    static const wchar_t* const kOps[] = {L"==", L"!=", L"<", L">", L"<=", L">="};
    for (const wchar_t* op : kOps) {
      if (IsPunct(Peek(), op)) {
        const Token& at = Next();
        SkipNewlines();
        return Binary(NodeKind::Binary, at, std::move(l), ParseSum(), op);
      }
    }
    return l;
  }

  NodePtr ParseSum() {
    NodePtr l = ParseProduct();
    while (IsPunct(Peek(), L"+") || IsPunct(Peek(), L"-")) {
      const Token& at = Next();
      WStr op = at.text;
      SkipNewlines();
      l = Binary(NodeKind::Binary, at, std::move(l), ParseProduct(), op);
    }
    return l;
  }

  NodePtr ParseProduct() {
    NodePtr l = ParseAs();
    while (IsPunct(Peek(), L"*") || IsPunct(Peek(), L"/")) {
      const Token& at = Next();
      WStr op = at.text;
      SkipNewlines();
      l = Binary(NodeKind::Binary, at, std::move(l), ParseAs(), op);
    }
    return l;
  }

  NodePtr ParseAs() {
    NodePtr l = ParseUnary();
    // Any identifier may follow "as", reserved or not. The class name is stored as the node's
    // text.
    while (IsWord(Peek(), L"as")) {
      const Token& at = Next();
      if (Peek().kind != TokenKind::Ident) Expected(L"<class name>");
      l = Unary(NodeKind::As, at, std::move(l), Next().text);
    }
    return l;
  }

  NodePtr ParseUnary() {
    // Unlike ParseArgument, this minus applies to a whole unary expression, so "- -x" nests and is
    // counted by Nest.
    if (IsPunct(Peek(), L"-")) {
      Nest nest(*this);
      const Token& at = Next();
      return Unary(NodeKind::Negate, at, ParseUnary());
    }
    return ParseCall();
  }

  // A token that starts an argument of a juxtaposed call.
  bool IsArgumentStart() const {
    // A newline falls under the default case, so an argument list always ends at the end of the
    // line.
    const Token& t = Peek();
    switch (t.kind) {
      case TokenKind::Integer:
      case TokenKind::Float:
      case TokenKind::String:
      case TokenKind::Name:
      case TokenKind::Path:
        return true;
      case TokenKind::Ident:
        // Reserved words such as "then", "do" and "and" end the argument list, so "if f x then y"
        // stops the call at "then".
        return !IsReserved(t);
      case TokenKind::Punct:
        if (IsPunct(t, L"(") || IsPunct(t, L"#(")) return true;
        // "f [1,2,3]": a bracket after a blank starts a point; glued to what
        // comes before ("a[1]") it indexes.
        if (IsPunct(t, L"[") && t.spaceBefore) return true;
        // "f -1": a minus after a blank, glued to a number, is a negative argument.
        return IsPunct(t, L"-") && t.spaceBefore && !Peek(1).spaceBefore &&
               (Peek(1).kind == TokenKind::Integer || Peek(1).kind == TokenKind::Float);
      default:
        return false;
    }
  }

  NodePtr ParseArgument() {
    // A negated argument wraps only one operand, so "f -a.b" negates a.b.
    if (IsPunct(Peek(), L"-")) {
      const Token& at = Next();
      return Unary(NodeKind::Negate, at, ParseOperand());
    }
    return ParseOperand();
  }

  NodePtr ParseCall() {
    NodePtr callee = ParseOperand();
    // An empty pair makes a call with no arguments. A bare callee with no arguments is returned as
    // is, so "f" alone is a name, not a call.
    if (IsPunct(Peek(), L"(") && IsPunct(Peek(1), L")")) {
      const Token& at = Next();
      Next();
      auto n = Make(NodeKind::Call, at);
      n->line = callee->line;
      n->column = callee->column;
      n->kids.push_back(std::move(callee));
      Finish(*n);
      return n;
    }
    if (!IsArgumentStart()) return callee;
    // Arguments are operands, not full expressions, so "f a + 1" parses as (f a) + 1.
    auto n = Make(NodeKind::Call, Peek());
    n->line = callee->line;
    n->column = callee->column;
    n->kids.push_back(std::move(callee));
    std::vector<NodePtr> keywordValues;
    while (IsArgumentStart()) {
      // "name:" marks a keyword argument. Keyword values are collected apart and appended after
      // every positional one, so kids are the callee, the positional arguments and then the
      // keyword values, with names[i] matching kids[1 + positional + i] even when the two kinds
      // are mixed in the source.
      if (Peek().kind == TokenKind::Ident && IsPunct(Peek(1), L":")) {
        n->names.push_back(Next().text);
        Next();  // :
        keywordValues.push_back(ParseArgument());
      } else {
        n->kids.push_back(ParseArgument());
        ++n->positional;
      }
    }
    for (auto& k : keywordValues) n->kids.push_back(std::move(k));
    Finish(*n);
    return n;
  }

  NodePtr ParseOperand() {
    NodePtr p = ParsePrimary();
    for (;;) {
      // Chains "a.b[1].c" from left to right. Property nodes are placed at the dot.
      if (IsPunct(Peek(), L".")) {
        const Token& at = Next();
        if (Peek().kind != TokenKind::Ident) Expected(L"<property name>");
        p = Unary(NodeKind::Property, at, std::move(p), Next().text);
        p->line = at.line;
        p->column = at.column;
      } else if (IsPunct(Peek(), L"[") && !Peek().spaceBefore) {
        const Token& at = Next();
        SkipNewlines();
        NodePtr index = ParseExpr();
        SkipNewlines();
        ExpectPunct(L"]");
        p = Binary(NodeKind::Index, at, std::move(p), std::move(index));
      } else {
        return p;
      }
    }
  }

  NodePtr ParsePrimary() {
    // The Token reference t stays valid after Next, because the vector is never changed.
    Nest nest(*this);
    const Token& t = Peek();
    switch (t.kind) {
      case TokenKind::Integer: {
        auto n = Make(NodeKind::Literal, Next());
        n->value = ScriptValue::Integer(t.intValue);
        return n;
      }
      case TokenKind::Float: {
        auto n = Make(NodeKind::Literal, Next());
        n->value = ScriptValue::Float(t.floatValue);
        return n;
      }
      case TokenKind::String: {
        auto n = Make(NodeKind::Literal, Next());
        n->value = ScriptValue::String(t.text);
        return n;
      }
      case TokenKind::Name: {
        auto n = Make(NodeKind::Literal, Next());
        n->value = ScriptValue::Name(t.text);
        return n;
      }
      case TokenKind::Path: {
        auto n = Make(NodeKind::Path, Next());
        n->text = t.text;
        return n;
      }
      case TokenKind::Ident: {
        // These four words are not reserved and are checked first. "undefined" sets no value, so
        // its Literal keeps the default-constructed one.
        if (IsWord(t, L"true") || IsWord(t, L"false") || IsWord(t, L"undefined") || IsWord(t, L"ok")) {
          auto n = Make(NodeKind::Literal, t);
          if (IsWord(t, L"true"))
            n->value = ScriptValue::Bool(true);
          else if (IsWord(t, L"false"))
            n->value = ScriptValue::Bool(false);
          else if (IsWord(t, L"ok"))
            n->value = ScriptValue::Ok();
          Next();
          return n;
        }
        if (IsReserved(t)) Expected(L"<factor>");
        auto n = Make(NodeKind::Ident, Next());
        n->text = t.text;
        return n;
      }
      case TokenKind::Punct:
        // A parenthesised group is a Block of statements separated by ";" or newlines, so "(a = 1;
        // a + 1)" is a single operand.
        if (IsPunct(t, L"(")) {
          auto n = Make(NodeKind::Block, Next());
          ParseStatements(*n, L")");
          ExpectPunct(L")");
          Finish(*n);
          return n;
        }
        // A point takes two or three components: "[1]" fails wanting "," and "[1,2,3,4]" fails
        // wanting "]".
        if (IsPunct(t, L"[")) {
          auto n = Make(NodeKind::PointLit, Next());
          SkipNewlines();
          for (;;) {
            n->kids.push_back(ParseExpr());
            SkipNewlines();
            if (IsPunct(Peek(), L"]")) break;
            if (n->kids.size() == 3) Expected(L"]");
            ExpectPunct(L",");
            SkipNewlines();
          }
          if (n->kids.size() < 2) Expected(L",");
          ExpectPunct(L"]");
          Finish(*n);
          return n;
        }
        // "#()" is an empty array. A trailing comma, as in "#(1,)", fails because ParseExpr then
        // finds ")".
        if (IsPunct(t, L"#(")) {
          auto n = Make(NodeKind::ArrayLit, Next());
          SkipNewlines();
          if (!IsPunct(Peek(), L")")) {
            for (;;) {
              n->kids.push_back(ParseExpr());
              SkipNewlines();
              if (IsPunct(Peek(), L")")) break;
              ExpectPunct(L",");
              SkipNewlines();
            }
          }
          ExpectPunct(L")");
          Finish(*n);
          return n;
        }
        break;
      default:
        break;
    }
    Expected(L"<factor>");
  }

  std::vector<Token> t_;
  size_t pos_ = 0;
  int nesting_ = 0;
};

}  // namespace

// Errors from Tokenize or the parser propagate as ScriptError, and no Program is returned.
std::shared_ptr<Program> Parse(const WStr& text, const WStr& sourceName) {
  auto program = std::make_shared<Program>();
  program->sourceName = sourceName;
  program->root = Parser(Tokenize(text)).ParseProgram();
  return program;
}

}  // namespace host::script
