// Function publishing: how a plug-in makes its functions callable from the
// host's scripts. An interface description (FPInterfaceDesc) lists, per
// function, its id, internal name, result type and arguments; an interface
// (FPInterface) answers a call by dispatching on the function id. Core
// interfaces are process-wide objects the host finds by Interface_ID; mixin
// interfaces belong to one object, which answers GetInterface(Interface_ID).
//
// Ownership: a string, TSTR, bit array or table stored in an FPValue
// belongs to that value and is freed with it (a function that returns a new node table hands
// it to the caller's FPValue, which frees it). Host objects (nodes, targets,
// interfaces) are never owned by an FPValue.
#pragma once

#include <cstdarg>
#include <vector>

#include "BitArray.h"
#include "Geometry.h"
#include "HostTypes.h"
#include "INodeTab.h"
#include "MAXException.h"
#include "Tab.h"
#include "WStr.h"

class Animatable;
class ReferenceTarget;
class INode;
class ClassDesc;
class FPInterface;
class FPInterfaceDesc;

using FunctionID = short;
using FPStatus = int;
using StringResID = int;

constexpr FunctionID FP_NO_FUNCTION = -1;

// Answers of a dispatch.
constexpr FPStatus FPS_FAIL = 0;
constexpr FPStatus FPS_OK = 1;
constexpr FPStatus FPS_NO_SUCH_FUNCTION = -1;
constexpr FPStatus FPS_ACTION_DISABLED = -2;

// Flags of an interface description.
constexpr ULONG FP_ACTIONS = 0x0001;
constexpr ULONG FP_MIXIN = 0x0002;
constexpr ULONG FP_CORE = 0x0004;  // a core interface: registered by Interface_ID while it exists
constexpr ULONG FP_STATIC_METHODS = 0x0008;

// Value and argument types of published functions. The modifier bits mark a
// table of the base type (TYPE_TAB), and the by-reference / by-value forms.
enum ParamType2 : int {
  TYPE_FLOAT = 0,
  TYPE_INT = 1,
  TYPE_RGBA = 2,
  TYPE_POINT3 = 3,
  TYPE_BOOL = 4,
  TYPE_ANGLE = 5,
  TYPE_PCNT_FRAC = 6,
  TYPE_WORLD = 7,
  TYPE_STRING = 8,
  TYPE_FILENAME = 9,
  TYPE_HSV = 10,
  TYPE_COLOR_CHANNEL = 11,
  TYPE_TIMEVALUE = 12,
  TYPE_RADIOBTN_INDEX = 13,
  TYPE_MTL = 14,
  TYPE_TEXMAP = 15,
  TYPE_BITMAP = 16,
  TYPE_INODE = 17,
  TYPE_REFTARG = 18,
  TYPE_INDEX = 19,  // 1-based in scripts, 0-based in C++
  TYPE_MATRIX3 = 20,
  TYPE_PBLOCK2 = 21,
  TYPE_POINT4 = 22,
  TYPE_FRGBA = 23,
  TYPE_POINT2 = 30,
  TYPE_BITARRAY = 31,
  TYPE_ENUM = 45,
  TYPE_VOID = 46,
  TYPE_INTERVAL = 47,
  TYPE_TSTR = 57,
  TYPE_INTERFACE = 59,
  TYPE_NAME = 61,
  TYPE_COLOR = 62,
  TYPE_FPVALUE = 63,
  TYPE_VALUE = 64,  // a script value with no other form (undefined, an array)
  TYPE_DWORD = 65,
  TYPE_bool = 66,
  TYPE_DOUBLE = 67,

  TYPE_TAB = 0x0800,
  TYPE_BY_REF = 0x1000,
  TYPE_BY_VAL = 0x2000,
  TYPE_BY_PTR = 0x4000,

  TYPE_FLOAT_TAB = TYPE_FLOAT | TYPE_TAB,
  TYPE_INT_TAB = TYPE_INT | TYPE_TAB,
  TYPE_BOOL_TAB = TYPE_BOOL | TYPE_TAB,
  TYPE_STRING_TAB = TYPE_STRING | TYPE_TAB,
  TYPE_INODE_TAB = TYPE_INODE | TYPE_TAB,  // 2065
  TYPE_REFTARG_TAB = TYPE_REFTARG | TYPE_TAB,
  TYPE_INDEX_TAB = TYPE_INDEX | TYPE_TAB,
  TYPE_TSTR_TAB = TYPE_TSTR | TYPE_TAB,

  TYPE_STRING_BV = TYPE_STRING | TYPE_BY_VAL,
  TYPE_TSTR_BV = TYPE_TSTR | TYPE_BY_VAL,            // 0x2039
  TYPE_POINT2_BV = TYPE_POINT2 | TYPE_BY_VAL,        // 0x201E
  TYPE_COLOR_BV = TYPE_COLOR | TYPE_BY_VAL,          // 0x203E
  TYPE_INODE_TAB_BV = TYPE_INODE_TAB | TYPE_BY_VAL,  // 0x2811
  TYPE_MATRIX3_BV = TYPE_MATRIX3 | TYPE_BY_VAL,      // 0x2014
  TYPE_INT_TAB_BV = TYPE_INT_TAB | TYPE_BY_VAL,
  TYPE_INDEX_TAB_BV = TYPE_INDEX_TAB | TYPE_BY_VAL,
  TYPE_REFTARG_TAB_BV = TYPE_REFTARG_TAB | TYPE_BY_VAL,
};

// The base type of a type code without the table and passing bits.
constexpr int FPBaseType(int type) { return type & ~(TYPE_TAB | TYPE_BY_REF | TYPE_BY_VAL | TYPE_BY_PTR); }
constexpr bool FPIsTab(int type) { return (type & TYPE_TAB) != 0; }

// Tags of the description lists. They lie outside the range of function ids
// (short), so a tag is never taken for the next function.
enum ParamTags : int {
  p_end = 0x7f0000,            // ends a description list
  properties = 0x7f0001,       // the properties section: getter id, setter id, name, description, type
  f_keyArgDefault = 0x7f0002,  // after an argument's type: keyword argument with this default
  f_inOut = 0x7f0003,          // after an argument's type: one int (in/out flag), kept for reference
};

namespace MaxSDK {

[[noreturn]] HOST_API void ThrowArrayIndexError();

// The host's checked array (argument lists of published functions). An
// index outside the array throws the host exception, never reads past it.
template <typename T>
class Array {
 public:
  int length() const { return static_cast<int>(v_.size()); }
  bool isEmpty() const { return v_.empty(); }
  Array& append(const T& el) {
    v_.push_back(el);
    return *this;
  }
  void removeAll() { v_.clear(); }
  T& operator[](int i) {
    check(i);
    return v_[static_cast<size_t>(i)];
  }
  const T& operator[](int i) const {
    check(i);
    return v_[static_cast<size_t>(i)];
  }
  auto begin() { return v_.begin(); }
  auto end() { return v_.end(); }
  auto begin() const { return v_.begin(); }
  auto end() const { return v_.end(); }

 private:
  void check(int i) const {
    if (i < 0 || i >= length()) ThrowArrayIndexError();
  }
  std::vector<T> v_;
};

}  // namespace MaxSDK

// A typed value: a function's result or one argument.
class HOST_API FPValue {
 public:
  FPValue() { i64_ = 0; }
  FPValue(const FPValue& o);
  FPValue& operator=(const FPValue& o);
  ~FPValue() { Free(); }

  int type = TYPE_VOID;
  union {
    int i;                         // INT, BOOL, INDEX, ENUM, TIMEVALUE, DWORD, bool
    float f;                       // FLOAT and its unit forms
    double dbl;                    // DOUBLE
    const MCHAR* s;                // STRING, FILENAME, NAME (text kept by this value when set through Load)
    WStr* tstr;                    // TSTR (owned)
    ReferenceTarget* r;            // REFTARG, MTL, TEXMAP (not owned)
    INode* n;                      // INODE (not owned)
    FPInterface* fpi;              // INTERFACE (not owned)
    BitArray* bits;                // BITARRAY (owned)
    void* v;                       // VALUE: no payload in this host
    Tab<int>* i_tab;               // INT_TAB, BOOL_TAB, INDEX_TAB (owned)
    Tab<float>* f_tab;             // FLOAT_TAB (owned)
    Tab<const MCHAR*>* s_tab;      // STRING_TAB (owned, texts not owned)
    Tab<ReferenceTarget*>* r_tab;  // REFTARG_TAB (owned)
    INodeTab* n_tab;               // INODE_TAB (owned)
    Tab<WStr*>* tstr_tab;          // TSTR_TAB (owned, with its texts)
    Point2* p2;                    // POINT2_BV (owned); POINT2 by reference (not owned)
    Matrix3* m;                    // MATRIX3 (owned)
    Color* clr;                    // COLOR, RGBA (owned)
    long long i64_;
  };

  // Releases what the value owns and makes it void.
  void Free();
  void Init() { Free(); }
  bool IsVoid() const { return type == TYPE_VOID; }

  // Typed loads (each frees the previous content first). A text is copied;
  // a table pointer is taken over and freed with the value.
  void LoadInt(int t, int value);
  void LoadFloat(int t, float value);
  void LoadString(int t, const WStr& text);  // STRING, FILENAME, NAME, TSTR
  void LoadRefTarg(int t, ReferenceTarget* target);
  void LoadNode(INode* node);
  void LoadInterface(FPInterface* iface);
  void LoadIntTab(int t, Tab<int>* tab);
  void LoadNodeTab(int t, INodeTab* tab);
  void LoadBitArray(BitArray* bits);
  void LoadRefTargTab(int t, Tab<ReferenceTarget*>* tab);
  void LoadUndefined();  // TYPE_VALUE with no payload
  // A Point2 by value (TYPE_POINT2_BV, a copy owned by the value).
  void LoadPoint2(const Point2& point);
  // A Point2 by reference (the caller's point; the callee may write it).
  void LoadPoint2Ref(Point2* point);
  // A matrix or a colour is copied into the value.
  void LoadMatrix3(int t, const Matrix3& value);
  void LoadColor(int t, const Color& value);

  // Text of a STRING/FILENAME/NAME/TSTR value, else empty.
  WStr GetText() const;

 private:
  void CopyFrom(const FPValue& o);
  WStr ownedText_;  // backing store of s when the value was loaded with a text
};

// The arguments of one call.
class HOST_API FPParams {
 public:
  FPParams() = default;
  // count pairs (type code, value): int for int-like types, double for
  // floats, const MCHAR* for texts, a pointer for objects and tables (a
  // table, a matrix or a colour is copied; the caller keeps its own; null
  // gives an empty table),
  // a Point2* for TYPE_POINT2_BV (copied) and for TYPE_POINT2 | TYPE_BY_REF
  // (kept).
  FPParams(int count, ...);
  int Count() const { return params.length(); }

  MaxSDK::Array<FPValue> params;
};

// One argument of a published function.
struct HOST_API FPParamDef {
  WStr internal_name;
  StringResID description = 0;
  int type = TYPE_VOID;
  bool keyArg = false;   // a keyword argument (it has a default)
  FPValue defaultValue;  // its default (passed as given, no index conversion)
};

// One published function.
struct HOST_API FPFunctionDef {
  FPFunctionDef() = default;
  FPFunctionDef(const FPFunctionDef&) = delete;
  FPFunctionDef& operator=(const FPFunctionDef&) = delete;
  ~FPFunctionDef();

  FunctionID ID = FP_NO_FUNCTION;
  WStr internal_name;
  StringResID description = 0;
  int result_type = TYPE_VOID;
  ULONG flags = 0;
  Tab<FPParamDef*> params;  // positional ones first, in declaration order
  int keyparam_count = 0;
};

// One published property: a getter and an optional setter function id.
struct HOST_API FPPropDef {
  WStr internal_name;
  StringResID description = 0;
  FunctionID getter_ID = FP_NO_FUNCTION;
  FunctionID setter_ID = FP_NO_FUNCTION;
  int prop_type = TYPE_VOID;
};

class HOST_API FPInterface {
 public:
  virtual ~FPInterface() = default;
  virtual FPInterfaceDesc* GetDesc() = 0;
  virtual Interface_ID GetID();

  // Calls function fid. The result forms without a result value drop it.
  FPStatus Invoke(FunctionID fid, TimeValue t = 0, FPParams* params = nullptr);
  FPStatus Invoke(FunctionID fid, FPParams* params);
  FPStatus Invoke(FunctionID fid, TimeValue t, FPValue& result, FPParams* params = nullptr);
  FPStatus Invoke(FunctionID fid, FPValue& result, FPParams* params = nullptr);

  // The id of the function with this internal name (case-insensitive), or FP_NO_FUNCTION.
  FunctionID FindFn(const MCHAR* name);

  // Answers a call: FPS_OK when done, FPS_NO_SUCH_FUNCTION for an id the
  // interface does not have.
  virtual FPStatus _dispatch_fn(FunctionID fid, TimeValue t, FPValue& result, FPParams* p);
};

// An interface description, built from the list form:
//   FPInterfaceDesc desc(Interface_ID, internal name, description id,
//       ClassDesc* (or null), flags,
//     per function: id, internal name, description id, result type,
//       function flags, number of arguments,
//       per argument: name, description id, type
//         [, f_keyArgDefault, default value],
//     [properties,
//       per property: getter id, setter id (FP_NO_FUNCTION for read-only),
//         name, description id, type,]
//   p_end);
// A default value is read as int for int-like types, double for floats,
// const MCHAR* for texts, and a pointer (nullptr for none) for objects and
// tables (a table default is copied). A table or bit array default given
// as nullptr stays null: a keyword argument left out then reaches the
// function as null, told apart from an empty table given by the caller.
// With FP_CORE the description is also the interface itself and registers
// as a core interface; with a class descriptor it is added to that class's
// interfaces. Both are undone when the description is destroyed.
class HOST_API FPInterfaceDesc : public FPInterface {
 public:
  FPInterfaceDesc() = default;
  FPInterfaceDesc(Interface_ID id, const MCHAR* int_name, StringResID descr, ClassDesc* cd, ULONG flag, ...);
  ~FPInterfaceDesc() override;
  FPInterfaceDesc(const FPInterfaceDesc&) = delete;
  FPInterfaceDesc& operator=(const FPInterfaceDesc&) = delete;

  FPInterfaceDesc* GetDesc() override { return this; }
  Interface_ID GetID() override { return ID; }

  // Sets the header and reads a list (as the constructor) into a
  // description built with the default constructor.
  void LoadDescriptor(Interface_ID id, const MCHAR* int_name, StringResID descr, ClassDesc* cd, ULONG flag, ...);
  // Appends one function: id, name, description, result type, flags,
  // argument count, arguments as above, then p_end.
  void AppendFunction(int id, ...);
  // Appends one property: getter id, setter id, name, description, type, p_end.
  void AppendProperty(int getterId, int setterId, ...);

  FPFunctionDef* GetFnDef(FunctionID fid);
  FPFunctionDef* GetFnDef(const MCHAR* name);  // case-insensitive
  FPPropDef* GetPropDef(const MCHAR* name);    // case-insensitive

  Interface_ID ID;
  WStr internal_name;
  StringResID description = 0;
  ClassDesc* cd = nullptr;
  ULONG flags = 0;
  Tab<FPFunctionDef*> functions;
  Tab<FPPropDef*> props;
  // The first problem met while reading the list (empty when it was sound);
  // reading stops there.
  WStr loadError;

 protected:
  void Load(Interface_ID id, const MCHAR* int_name, StringResID descr, ClassDesc* cd, ULONG flag, va_list ap);

 private:
  void ReadList(va_list* ap);
  bool ReadFunction(int id, va_list* ap);
  bool ReadProperty(int getterId, va_list* ap);
  void Unregister();
  bool registeredCore_ = false;
};

// The base of an interface of one object; GetDesc answers the class's
// static description.
class HOST_API FPMixinInterface : public FPInterface {
 public:
  FPInterfaceDesc* GetDesc() override = 0;
};

// The base of a core interface: one static object that is its own
// description, built with FP_CORE.
class HOST_API FPStaticInterface : public FPInterfaceDesc {
 public:
  FPStaticInterface() = default;
  FPStaticInterface(Interface_ID id, const MCHAR* int_name, StringResID descr, ClassDesc* cd, ULONG flag, ...);
};

// The core interface registry.
HOST_API FPInterface* GetCOREInterface(Interface_ID id);
// Answers FALSE when another interface holds the id already.
HOST_API BOOL RegisterCOREInterface(FPInterface* fpi);
HOST_API void UnregisterCOREInterface(FPInterface* fpi);
HOST_API int NumCOREInterfaces();
HOST_API FPInterface* GetCOREInterfaceAt(int i);

namespace host {
// The core interface whose description's internal name is name
// (case-insensitive, as script names are), or null.
HOST_API FPInterface* FindCOREInterfaceByName(const WStr& name);
}  // namespace host
