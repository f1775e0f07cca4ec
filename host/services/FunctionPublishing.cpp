/*
 * Implements the function-publishing runtime: typed values (FPValue) that own some payloads on the
 * heap, argument lists (FPParams) built from variadic type/value pairs, interface descriptors
 * built from variadic tag lists closed by p_end, and a process-wide registry of core interfaces.
 * Variadic input goes through ReadVarValue, which turns each type code into the right va_arg read
 * and the matching Load* call on an FPValue. A descriptor's Load parses its list, then registers
 * itself in the core registry when flagged FP_CORE and with its ClassDesc. Its Unregister and
 * destructor undo both. Invoke hands every call to _dispatch_fn, always with a non-null parameter
 * list.
 */
#include "FunctionPublishing.h"

#include <climits>
#include <cstdio>
#include <cwctype>

#include "ClassDesc.h"

namespace MaxSDK {
// Reports an out-of-range index as a MAXException with code 0.
void ThrowArrayIndexError() {
  throw MAXException(L"Argument index out of bounds, passed into a MaxSDK::Array::operator[]", 0);
}
}  // namespace MaxSDK

namespace {

// Compares by lowering each character with towlower; a null b never matches, and both strings must
// end together, so "Foo" matches "fOO" but not "Foob", where b[3] is not the terminator.
bool SameNameNoCase(const WStr& a, const MCHAR* b) {
  if (!b) return false;
  const std::wstring& s = a.str();
  size_t i = 0;
  for (; i < s.size() && b[i]; ++i)
    if (std::towlower(static_cast<wint_t>(s[i])) != std::towlower(static_cast<wint_t>(b[i]))) return false;
  return i == s.size() && b[i] == 0;
}

// How a value of a base type travels through a variadic list.
enum class VarKind { Int, Double, Text, Pointer };

// Chooses the va_arg read by base type, following the variadic promotions: float-like types arrive
// as double, small integer and bool types as int, and any base not listed, including object
// pointers, is read as a void pointer.
VarKind KindOf(int type) {
  switch (FPBaseType(type)) {
    case TYPE_FLOAT:
    case TYPE_ANGLE:
    case TYPE_PCNT_FRAC:
    case TYPE_WORLD:
    case TYPE_COLOR_CHANNEL:
    case TYPE_DOUBLE:
      return VarKind::Double;
    case TYPE_INT:
    case TYPE_BOOL:
    case TYPE_INDEX:
    case TYPE_ENUM:
    case TYPE_TIMEVALUE:
    case TYPE_RADIOBTN_INDEX:
    case TYPE_DWORD:
    case TYPE_bool:
      return VarKind::Int;
    case TYPE_STRING:
    case TYPE_FILENAME:
    case TYPE_NAME:
    case TYPE_TSTR:
      return VarKind::Text;
    default:
      return VarKind::Pointer;
  }
}

// The same eight bases that KindOf reads as VarKind::Int; their tables all share the Tab<int>
// member i_tab.
bool IsIntTabBase(int base) {
  return base == TYPE_INT || base == TYPE_BOOL || base == TYPE_INDEX || base == TYPE_ENUM || base == TYPE_TIMEVALUE ||
         base == TYPE_RADIOBTN_INDEX || base == TYPE_DWORD || base == TYPE_bool;
}
// Values held by pointer and owned by the value (copied with it).
bool IsOwnedMatrix(int type) { return !FPIsTab(type) && FPBaseType(type) == TYPE_MATRIX3; }
// Colour and RGBA scalars are held through clr and owned by the value; tables of them are not.
bool IsOwnedColor(int type) {
  return !FPIsTab(type) && (FPBaseType(type) == TYPE_COLOR || FPBaseType(type) == TYPE_RGBA);
}

// These three bases share the Tab<ReferenceTarget*> member r_tab.
bool IsRefTabBase(int base) { return base == TYPE_REFTARG || base == TYPE_MTL || base == TYPE_TEXMAP; }
// Every base read as a double, TYPE_DOUBLE included, keeps its table in Tab<float>.
bool IsFloatTabBase(int base) { return KindOf(base) == VarKind::Double; }

// Always allocates, so a null source gives an empty table rather than null; the value that stores
// the result owns it.
template <typename T>
Tab<T>* CopyTab(const Tab<T>* src) {
  auto* t = new Tab<T>;
  if (src) *t = *src;
  return t;
}

// Loads into v a value of type `type` given as a table pointer (copied; null
// is an empty table).
void LoadTabCopy(FPValue& v, int type, const void* src) {
  // Free must run while v still has its old type, since it chooses the member to delete from that
  // type.
  v.Free();
  int base = FPBaseType(type);
  v.type = type;
  if (IsIntTabBase(base)) {
    v.i_tab = CopyTab(static_cast<const Tab<int>*>(src));
  } else if (IsFloatTabBase(base)) {
    v.f_tab = CopyTab(static_cast<const Tab<float>*>(src));
  } else if (base == TYPE_INODE) {
    auto* t = new INodeTab;
    if (auto* from = static_cast<const INodeTab*>(src)) *t = *from;
    v.n_tab = t;
  } else if (IsRefTabBase(base)) {
    v.r_tab = CopyTab(static_cast<const Tab<ReferenceTarget*>*>(src));
  } else if (base == TYPE_STRING || base == TYPE_FILENAME || base == TYPE_NAME) {
    v.s_tab = CopyTab(static_cast<const Tab<const MCHAR*>*>(src));
  } else if (base == TYPE_TSTR) {
    // String objects are deep-copied one by one so the value owns each of them (Free deletes every
    // element); null entries stay null.
    auto* t = new Tab<WStr*>;
    if (auto* from = static_cast<const Tab<WStr*>*>(src))
      for (WStr* w : *from) t->Append(w ? new WStr(*w) : nullptr);
    v.tstr_tab = t;
  } else {
    // With TYPE_VOID, Free and CopyFrom touch no pointer member, and src is not read.
    v.type = TYPE_VOID;  // a table of a type this host does not carry
  }
}

// TYPE_BY_VAL marks a Point2 the value owns as its own copy; without it p2 only points at the
// caller's point.
bool IsPoint2ByValue(int type) { return !FPIsTab(type) && FPBaseType(type) == TYPE_POINT2 && (type & TYPE_BY_VAL); }

// Reads one value of `type` from a variadic list into v. A null table or
// bit array is an empty one, unless nullStaysNull (keyword defaults).
void ReadVarValue(FPValue& v, int type, va_list* ap, bool nullStaysNull = false) {
  // A table always arrives as one pointer, so tables are handled before any base-specific reading.
  if (FPIsTab(type)) {
    const void* from = va_arg(*ap, const void*);
    // With nullStaysNull the value keeps the table type with a null pointer (Free zeroed it),
    // which tells "no default" apart from an empty table.
    if (!from && nullStaysNull) {
      v.Free();
      v.type = type;
      return;
    }
    LoadTabCopy(v, type, from);
    return;
  }
  int base = FPBaseType(type);
  // Matrices, colours, bit arrays and Point2 are tested before KindOf, which would otherwise read
  // them as bare pointers that nothing copies.
  if (IsOwnedMatrix(type)) {  // a matrix is copied (null: the identity)
    auto* from = va_arg(*ap, const Matrix3*);
    v.LoadMatrix3(type, from ? *from : Matrix3());
    return;
  }
  if (IsOwnedColor(type)) {  // a colour is copied (null: black)
    auto* from = va_arg(*ap, const Color*);
    v.LoadColor(type, from ? *from : Color());
    return;
  }
  if (base == TYPE_BITARRAY) {  // a bit array is copied (null: an empty one)
    auto* from = va_arg(*ap, const BitArray*);
    if (!from && nullStaysNull) {
      v.Free();
      v.type = type;
      return;
    }
    // LoadBitArray stores plain TYPE_BITARRAY, so the next line restores the full type with its
    // flag bits.
    v.LoadBitArray(from ? new BitArray(*from) : new BitArray);
    v.type = type;
    return;
  }
  if (base == TYPE_POINT2) {
    auto* from = va_arg(*ap, Point2*);
    // LoadPoint2 and LoadPoint2Ref each write their own type; the caller's type is put back
    // afterwards, and a null by-reference point stays null.
    if (IsPoint2ByValue(type)) {
      v.LoadPoint2(from ? *from : Point2(0, 0));
    } else {
      v.LoadPoint2Ref(from);
    }
    v.type = type;
    return;
  }
  switch (KindOf(type)) {
    case VarKind::Int:
      // bool and short-sized types are promoted to int when passed through the list, so int is the
      // correct read for all of them.
      v.LoadInt(type, va_arg(*ap, int));
      return;
    case VarKind::Double: {
      // A float argument arrives as a double (1.5f as 1.5); it is narrowed back to float except
      // for TYPE_DOUBLE, which keeps all its digits in dbl.
      double d = va_arg(*ap, double);
      if (base == TYPE_DOUBLE) {
        v.Free();
        v.type = type;
        v.dbl = d;
      } else {
        v.LoadFloat(type, static_cast<float>(d));
      }
      return;
    }
    case VarKind::Text: {
      const MCHAR* s = va_arg(*ap, const MCHAR*);
      // The text is copied into the value by LoadString, so the caller's buffer need not outlive
      // it.
      v.LoadString(type, WStr(s));
      return;
    }
    case VarKind::Pointer: {
      // Other pointers are stored raw and are not owned: Free deletes nothing for them.
      void* p = va_arg(*ap, void*);
      v.Free();
      v.type = type;
      v.v = p;
      return;
    }
  }
}

// Keeps the id read at registration; lookups compare against this stored id and do not call GetID
// again.
struct CoreEntry {
  Interface_ID id;
  FPInterface* fpi;
};

// Never destroyed: plug-in statics unregister during process exit, after
// ordinary host statics may be gone.
std::vector<CoreEntry>& CoreRegistry() {
  static auto* registry = new std::vector<CoreEntry>;
  return *registry;
}

}  // namespace

// ---------------------------------------------------------------- FPValue

FPValue::FPValue(const FPValue& o) {
  // Gives the union a defined value first, since CopyFrom overwrites it without freeing anything.
  i64_ = 0;
  CopyFrom(o);
}

FPValue& FPValue::operator=(const FPValue& o) {
  // Without the guard, Free would delete the payload that CopyFrom is about to copy.
  if (this != &o) {
    Free();
    CopyFrom(o);
  }
  return *this;
}

void FPValue::CopyFrom(const FPValue& o) {
  type = o.type;
  // The raw bits are copied first; the branches below then replace each owned pointer with a deep
  // copy, while scalars, nodes, reference targets and by-reference points stay shared.
  i64_ = o.i64_;
  if (type == TYPE_VOID) return;
  int base = FPBaseType(type);
  if (FPIsTab(type)) {
    const void* src = nullptr;
    if (IsIntTabBase(base))
      src = o.i_tab;
    else if (IsFloatTabBase(base))
      src = o.f_tab;
    else if (base == TYPE_INODE)
      src = o.n_tab;
    else if (IsRefTabBase(base))
      src = o.r_tab;
    else if (base == TYPE_STRING || base == TYPE_FILENAME || base == TYPE_NAME)
      src = o.s_tab;
    else if (base == TYPE_TSTR)
      src = o.tstr_tab;
    // Cleared before LoadTabCopy, which calls Free on this value; with o's pointer still here,
    // that Free would delete o's table.
    i64_ = 0;
    if (!src) return;  // a null table (a keyword default) stays null
    LoadTabCopy(*this, type, src);
    return;
  }
  // Only a by-value Point2 is duplicated; a by-reference one keeps pointing at the same point.
  if (IsPoint2ByValue(type)) {
    p2 = o.p2 ? new Point2(*o.p2) : nullptr;
    return;
  }
  if (base == TYPE_TSTR) {
    tstr = o.tstr ? new WStr(*o.tstr) : nullptr;
    return;
  }
  if (base == TYPE_BITARRAY) {
    bits = o.bits ? new BitArray(*o.bits) : nullptr;
    return;
  }
  if (IsOwnedMatrix(type)) {
    m = o.m ? new Matrix3(*o.m) : nullptr;
    return;
  }
  if (IsOwnedColor(type)) {
    clr = o.clr ? new Color(*o.clr) : nullptr;
    return;
  }
  // When o's s points into o's own ownedText_, the text is copied and s re-pointed at this copy; a
  // borrowed s stays shared.
  if (KindOf(base) == VarKind::Text && o.s == o.ownedText_.data()) {
    ownedText_ = o.ownedText_;
    s = ownedText_.data();
  }
}

// After Free the value is TYPE_VOID with zero bits and empty text, so a second Free deletes
// nothing again.
void FPValue::Free() {
  if (FPIsTab(type)) {
    int base = FPBaseType(type);
    if (IsIntTabBase(base))
      delete i_tab;
    else if (IsFloatTabBase(base))
      delete f_tab;
    else if (base == TYPE_INODE)
      delete n_tab;
    else if (IsRefTabBase(base))
      delete r_tab;
    else if (base == TYPE_STRING || base == TYPE_FILENAME || base == TYPE_NAME)
      delete s_tab;
    else if (base == TYPE_TSTR && tstr_tab) {
      for (WStr* w : *tstr_tab) delete w;
      delete tstr_tab;
    }
  } else if (FPBaseType(type) == TYPE_TSTR) {
    delete tstr;
  } else if (FPBaseType(type) == TYPE_BITARRAY) {
    delete bits;
  } else if (IsPoint2ByValue(type)) {
    delete p2;
  } else if (IsOwnedMatrix(type)) {
    delete m;
  } else if (IsOwnedColor(type)) {
    delete clr;
  }
  type = TYPE_VOID;
  i64_ = 0;
  ownedText_ = WStr();
}

// Each Load* frees the previous payload before setting type and member, so a value can be reloaded
// repeatedly without leaking.
void FPValue::LoadInt(int t, int value) {
  Free();
  type = t;
  i = value;
}

void FPValue::LoadFloat(int t, float value) {
  Free();
  type = t;
  f = value;
}

// TSTR gets its own heap string; other text is kept in ownedText_ with s pointing into it, which
// is what CopyFrom recognises.
void FPValue::LoadString(int t, const WStr& text) {
  Free();
  type = t;
  if (FPBaseType(t) == TYPE_TSTR) {
    tstr = new WStr(text);
    return;
  }
  ownedText_ = text;
  s = ownedText_.data();
}

void FPValue::LoadRefTarg(int t, ReferenceTarget* target) {
  Free();
  type = t;
  r = target;
}

void FPValue::LoadNode(INode* node) {
  Free();
  type = TYPE_INODE;
  n = node;
}

void FPValue::LoadInterface(FPInterface* iface) {
  Free();
  type = TYPE_INTERFACE;
  fpi = iface;
}

// TYPE_TAB is ORed in, so t may be given as a base type; the value takes ownership of tab, or of a
// new empty table when tab is null.
void FPValue::LoadIntTab(int t, Tab<int>* tab) {
  Free();
  type = t | TYPE_TAB;
  i_tab = tab ? tab : new Tab<int>;
}

void FPValue::LoadNodeTab(int t, INodeTab* tab) {
  Free();
  type = t | TYPE_TAB;
  n_tab = tab ? tab : new INodeTab;
}

// The value takes ownership of b; Free deletes it.
void FPValue::LoadBitArray(BitArray* b) {
  Free();
  type = TYPE_BITARRAY;
  bits = b ? b : new BitArray;
}

void FPValue::LoadRefTargTab(int t, Tab<ReferenceTarget*>* tab) {
  Free();
  type = t | TYPE_TAB;
  r_tab = tab ? tab : new Tab<ReferenceTarget*>;
}

void FPValue::LoadPoint2(const Point2& point) {
  Free();
  type = TYPE_POINT2_BV;
  p2 = new Point2(point);
}

// Free deletes p2 only for by-value types.
void FPValue::LoadPoint2Ref(Point2* point) {
  Free();
  type = TYPE_POINT2 | TYPE_BY_REF;
  p2 = point;
}

void FPValue::LoadMatrix3(int t, const Matrix3& value) {
  Free();
  type = t;
  m = new Matrix3(value);
}

void FPValue::LoadColor(int t, const Color& value) {
  Free();
  type = t;
  clr = new Color(value);
}

// Undefined is represented as TYPE_VALUE with a null v.
void FPValue::LoadUndefined() {
  Free();
  type = TYPE_VALUE;
  v = nullptr;
}

// Tables, other non-text types and a null TSTR all give an empty string.
WStr FPValue::GetText() const {
  if (FPIsTab(type)) return WStr();
  int base = FPBaseType(type);
  if (base == TYPE_TSTR) return tstr ? *tstr : WStr();
  if (KindOf(base) == VarKind::Text) return WStr(s);
  return WStr();
}

// ---------------------------------------------------------------- FPParams

FPParams::FPParams(int count, ...) {
  // A count outside 0 to 1024 leaves the list empty and reads no arguments; otherwise each
  // argument is an int type code followed by its value, for example FPParams(2, TYPE_INT, 5,
  // TYPE_FLOAT, 1.5f).
  if (count < 0 || count > 1024) return;
  va_list ap;
  va_start(ap, count);
  for (int k = 0; k < count; ++k) {
    int type = va_arg(ap, int);
    FPValue v;
    ReadVarValue(v, type, &ap);
    params.append(v);
  }
  va_end(ap);
}

// ---------------------------------------------------------------- definitions

FPFunctionDef::~FPFunctionDef() {
  // A function definition owns its parameter definitions.
  for (FPParamDef* p : params) delete p;
}

// ---------------------------------------------------------------- FPInterface

Interface_ID FPInterface::GetID() {
  // Without a descriptor the id is a default Interface_ID.
  FPInterfaceDesc* d = GetDesc();
  return d ? d->ID : Interface_ID();
}

FPStatus FPInterface::Invoke(FunctionID fid, TimeValue t, FPParams* params) {
  // The result is discarded; only the status is returned.
  FPValue ignored;
  return Invoke(fid, t, ignored, params);
}

FPStatus FPInterface::Invoke(FunctionID fid, FPParams* params) { return Invoke(fid, 0, params); }

FPStatus FPInterface::Invoke(FunctionID fid, TimeValue t, FPValue& result, FPParams* params) {
  // A dispatcher reads its arguments without checking for a list: give it an
  // empty one, whose reads throw the array exception instead of crashing.
  FPParams none;
  return _dispatch_fn(fid, t, result, params ? params : &none);
}

FPStatus FPInterface::Invoke(FunctionID fid, FPValue& result, FPParams* params) {
  return Invoke(fid, 0, result, params);
}

// Looks the name up case-insensitively; FP_NO_FUNCTION when no function has that name.
FunctionID FPInterface::FindFn(const MCHAR* name) {
  FPInterfaceDesc* d = GetDesc();
  FPFunctionDef* fd = d ? d->GetFnDef(name) : nullptr;
  return fd ? fd->ID : FP_NO_FUNCTION;
}

// This version answers FPS_NO_SUCH_FUNCTION for every function id.
FPStatus FPInterface::_dispatch_fn(FunctionID, TimeValue, FPValue&, FPParams*) { return FPS_NO_SUCH_FUNCTION; }

// ---------------------------------------------------------------- FPInterfaceDesc

FPInterfaceDesc::FPInterfaceDesc(Interface_ID id, const MCHAR* int_name, StringResID descr, ClassDesc* cdesc,
                                 ULONG flag, ...) {
  // The constructors and LoadDescriptor all funnel into Load.
  va_list ap;
  va_start(ap, flag);
  Load(id, int_name, descr, cdesc, flag, ap);
  va_end(ap);
}

// Drops the registry and ClassDesc entries before the definitions are deleted.
FPInterfaceDesc::~FPInterfaceDesc() {
  Unregister();
  for (FPFunctionDef* f : functions) delete f;
  for (FPPropDef* p : props) delete p;
}

void FPInterfaceDesc::LoadDescriptor(Interface_ID id, const MCHAR* int_name, StringResID descr, ClassDesc* cdesc,
                                     ULONG flag, ...) {
  va_list ap;
  va_start(ap, flag);
  Load(id, int_name, descr, cdesc, flag, ap);
  va_end(ap);
}

void FPInterfaceDesc::Load(Interface_ID id, const MCHAR* int_name, StringResID descr, ClassDesc* cdesc, ULONG flag,
                           va_list ap) {
  // Undoes the previous registrations first, so reloading a descriptor under another id leaves no
  // stale entry.
  Unregister();
  ID = id;
  internal_name = WStr(int_name);
  description = descr;
  cd = cdesc;
  flags = flag;
  va_list list;
  // ReadList consumes a copy, so the caller's ap can still be ended by the caller.
  va_copy(list, ap);
  ReadList(&list);
  va_end(list);
  // Records success only; when another interface already holds the id, Unregister will not try to
  // remove this one.
  if (flags & FP_CORE) registeredCore_ = RegisterCOREInterface(this) != FALSE;
  if (cd) cd->AddInterface(this);
}

void FPInterfaceDesc::Unregister() {
  if (registeredCore_) UnregisterCOREInterface(this);
  registeredCore_ = false;
  if (cd) cd->RemoveInterface(this);
}

// Items run until p_end; the properties tag switches every following item to property form, and
// the first item that fails stops reading with the rest of the list unread.
void FPInterfaceDesc::ReadList(va_list* ap) {
  bool inProperties = false;
  for (;;) {
    int tok = va_arg(*ap, int);
    if (tok == p_end) return;
    if (tok == properties) {
      inProperties = true;
      continue;
    }
    bool ok = inProperties ? ReadProperty(tok, ap) : ReadFunction(tok, ap);
    if (!ok) return;
  }
}

// Reads id, name, description, result type, flags and argument count, then each argument's name,
// description and type with its modifiers. fail records and prints only the first error.
bool FPInterfaceDesc::ReadFunction(int id, va_list* ap) {
  auto fail = [&](const wchar_t* what) {
    if (loadError.isNull()) {
      loadError = WStr(L"Interface ") + internal_name + L": " + what;
      std::fprintf(stderr, "%s\n", loadError.ToUTF8().c_str());
    }
    return false;
  };
  // An id outside the short range cannot be a function id, so it is taken as an unknown tag.
  if (id < SHRT_MIN || id > SHRT_MAX) return fail(L"unknown tag in the function list");
  auto* fd = new FPFunctionDef;
  fd->ID = static_cast<FunctionID>(id);
  fd->internal_name = WStr(va_arg(*ap, const MCHAR*));
  fd->description = va_arg(*ap, int);
  fd->result_type = va_arg(*ap, int);
  fd->flags = static_cast<ULONG>(va_arg(*ap, int));
  int nargs = va_arg(*ap, int);
  // Appended before the count check, so a definition with a bad count is still kept and is freed
  // with the descriptor.
  functions.Append(fd);
  if (nargs < 0 || nargs > 64) return fail(L"bad argument count");
  for (int a = 0; a < nargs; ++a) {
    auto* pd = new FPParamDef;
    fd->params.Append(pd);
    pd->internal_name = WStr(va_arg(*ap, const MCHAR*));
    pd->description = va_arg(*ap, int);
    pd->type = va_arg(*ap, int);
    // Optional modifiers follow the type; anything else starts the next item.
    for (;;) {
      // Peeking through a copy leaves *ap in place when the next int is not a modifier.
      va_list peek;
      va_copy(peek, *ap);
      int next = va_arg(peek, int);
      va_end(peek);
      // f_keyArgDefault is followed by the default value in the parameter's type (a null table
      // stays null) and counts a keyword argument; f_inOut is followed by one int, and both are
      // skipped.
      if (next == f_keyArgDefault) {
        (void)va_arg(*ap, int);
        ReadVarValue(pd->defaultValue, pd->type, ap, true);
        pd->keyArg = true;
        ++fd->keyparam_count;
      } else if (next == f_inOut) {
        (void)va_arg(*ap, int);
        (void)va_arg(*ap, int);
      } else {
        break;
      }
    }
  }
  return true;
}

// Reads setter id, name, description and type after the getter id.
bool FPInterfaceDesc::ReadProperty(int getterId, va_list* ap) {
  if (getterId < SHRT_MIN || getterId > SHRT_MAX) {
    if (loadError.isNull()) {
      loadError = WStr(L"Interface ") + internal_name + L": unknown tag in the property list";
      std::fprintf(stderr, "%s\n", loadError.ToUTF8().c_str());
    }
    return false;
  }
  auto* pd = new FPPropDef;
  pd->getter_ID = static_cast<FunctionID>(getterId);
  pd->setter_ID = static_cast<FunctionID>(va_arg(*ap, int));
  pd->internal_name = WStr(va_arg(*ap, const MCHAR*));
  pd->description = va_arg(*ap, int);
  pd->prop_type = va_arg(*ap, int);
  props.Append(pd);
  return true;
}

// Adds one function item, which must be followed by p_end; a missing p_end is only recorded and
// printed.
void FPInterfaceDesc::AppendFunction(int id, ...) {
  va_list ap;
  va_start(ap, id);
  if (ReadFunction(id, &ap)) {
    int tok = va_arg(ap, int);
    if (tok != p_end && loadError.isNull()) {
      loadError = WStr(L"Interface ") + internal_name + L": function list not closed by p_end";
      std::fprintf(stderr, "%s\n", loadError.ToUTF8().c_str());
    }
  }
  va_end(ap);
}

// Reads the same fields as ReadProperty, without its range check on the getter id.
void FPInterfaceDesc::AppendProperty(int getterId, int setterId, ...) {
  va_list ap;
  va_start(ap, setterId);
  auto* pd = new FPPropDef;
  pd->getter_ID = static_cast<FunctionID>(getterId);
  pd->setter_ID = static_cast<FunctionID>(setterId);
  pd->internal_name = WStr(va_arg(ap, const MCHAR*));
  pd->description = va_arg(ap, int);
  pd->prop_type = va_arg(ap, int);
  props.Append(pd);
  int tok = va_arg(ap, int);
  if (tok != p_end && loadError.isNull()) {
    loadError = WStr(L"Interface ") + internal_name + L": property not closed by p_end";
    std::fprintf(stderr, "%s\n", loadError.ToUTF8().c_str());
  }
  va_end(ap);
}

// Linear search; with duplicate ids the first definition wins.
FPFunctionDef* FPInterfaceDesc::GetFnDef(FunctionID fid) {
  for (FPFunctionDef* f : functions)
    if (f->ID == fid) return f;
  return nullptr;
}

// Case-insensitive; the first matching name wins.
FPFunctionDef* FPInterfaceDesc::GetFnDef(const MCHAR* name) {
  for (FPFunctionDef* f : functions)
    if (SameNameNoCase(f->internal_name, name)) return f;
  return nullptr;
}

FPPropDef* FPInterfaceDesc::GetPropDef(const MCHAR* name) {
  for (FPPropDef* p : props)
    if (SameNameNoCase(p->internal_name, name)) return p;
  return nullptr;
}

FPStaticInterface::FPStaticInterface(Interface_ID id, const MCHAR* int_name, StringResID descr, ClassDesc* cdesc,
                                     ULONG flag, ...) {
  va_list ap;
  va_start(ap, flag);
  Load(id, int_name, descr, cdesc, flag, ap);
  va_end(ap);
}

// ---------------------------------------------------------------- registry

FPInterface* GetCOREInterface(Interface_ID id) {
  // Linear search by the id stored at registration.
  for (const CoreEntry& e : CoreRegistry())
    if (e.id == id) return e.fpi;
  return nullptr;
}

// A null interface fails. An id already present gives TRUE only for the same interface, making
// re-registration a no-op, and FALSE when another interface holds it.
BOOL RegisterCOREInterface(FPInterface* fpi) {
  if (!fpi) return FALSE;
  Interface_ID id = fpi->GetID();
  for (const CoreEntry& e : CoreRegistry())
    if (e.id == id) return e.fpi == fpi ? TRUE : FALSE;
  CoreRegistry().push_back({id, fpi});
  return TRUE;
}

// Removes the first entry for this interface; nothing happens when it is absent.
void UnregisterCOREInterface(FPInterface* fpi) {
  auto& reg = CoreRegistry();
  for (auto it = reg.begin(); it != reg.end(); ++it)
    if (it->fpi == fpi) {
      reg.erase(it);
      return;
    }
}

int NumCOREInterfaces() { return static_cast<int>(CoreRegistry().size()); }

// Indices follow registration order and shift down after an unregistration; out of range gives
// null.
FPInterface* GetCOREInterfaceAt(int i) {
  auto& reg = CoreRegistry();
  if (i < 0 || i >= static_cast<int>(reg.size())) return nullptr;
  return reg[static_cast<size_t>(i)].fpi;
}

namespace host {
// Matches descriptor names case-insensitively; entries whose interface has no descriptor are
// skipped.
FPInterface* FindCOREInterfaceByName(const WStr& name) {
  for (const CoreEntry& e : CoreRegistry()) {
    FPInterfaceDesc* d = e.fpi->GetDesc();
    if (d && SameNameNoCase(d->internal_name, name.data())) return e.fpi;
  }
  return nullptr;
}
}  // namespace host
