// Parameter blocks, version 2: descriptions, the blocks' storage, their
// reference slots and sub-anims, change messages, accessors, undo records
// and scene chunks. See ParamBlock2.h for the rules.
#include "ParamBlock2.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <iterator>
#include <type_traits>
#include <unordered_map>
#include <utility>

#include "ChunkIO.h"
#include "ClassDescLife.h"
#include "DependentIterator.h"
#include "DescriptionListValue.h"
#include "FunctionRestore.h"
#include "INode.h"
#include "PluginLoader.h"
#include "RemapDir.h"
#include "StdClassDesc.h"

namespace {

// A table never holds more elements than this (a larger count from a file
// or a caller is refused).
constexpr int kMaxTabCount = 1000000;

// Chunks of a block.
constexpr USHORT kHeaderChunk = 0x0001;
// Save writes one kParamChunk per parameter in index order. It holds a kParamHeaderChunk (id,
// type, element count) and then the values, unless the parameter is transient, a reference or has
// no value kind. Numbers, points and matrices go into one kParamValuesChunk with every element's
// raw bytes, each string element gets its own kParamStringChunk, and each bitmap element gets a
// bitmap or no-bitmap chunk. LoadParamChunk reads them back in that shape.
constexpr USHORT kParamChunk = 0x0010;
constexpr USHORT kParamHeaderChunk = 0x0011;
constexpr USHORT kParamValuesChunk = 0x0012;
constexpr USHORT kParamStringChunk = 0x0013;
constexpr USHORT kParamBitmapChunk = 0x0014;    // one element's bitmap description
constexpr USHORT kParamNoBitmapChunk = 0x0015;  // one element without a bitmap

// What kind of value a parameter type holds.
enum class Kind { kNone, kFloat, kInt, kPoint2, kPoint3, kPoint4, kMatrix3, kString, kBitmap, kRef };

// TYPE_TAB is masked off, so a table type maps to the same kind as its element type; for example,
// a table of TYPE_ANGLE is Kind::kFloat. A type not listed is kNone: the typed getters and setters
// refuse it and Save writes no values for it.
Kind KindOf(int type) {
  switch (type & ~TYPE_TAB) {
    case TYPE_FLOAT:
    case TYPE_ANGLE:
    case TYPE_PCNT_FRAC:
    case TYPE_WORLD:
    case TYPE_COLOR_CHANNEL:
      return Kind::kFloat;
    case TYPE_INT:
    case TYPE_BOOL:
    case TYPE_TIMEVALUE:
    case TYPE_RADIOBTN_INDEX:
    case TYPE_INDEX:
      return Kind::kInt;
    case TYPE_POINT2:
      return Kind::kPoint2;
    case TYPE_RGBA:
    case TYPE_POINT3:
    case TYPE_HSV:
      return Kind::kPoint3;
    case TYPE_POINT4:
    case TYPE_FRGBA:
      return Kind::kPoint4;
    case TYPE_MATRIX3:
      return Kind::kMatrix3;
    case TYPE_STRING:
    case TYPE_FILENAME:
      return Kind::kString;
    case TYPE_BITMAP:
      return Kind::kBitmap;
    case TYPE_MTL:
    case TYPE_TEXMAP:
    case TYPE_INODE:
    case TYPE_REFTARG:
    case TYPE_PBLOCK2:
      return Kind::kRef;
    default:
      return Kind::kNone;
  }
}

// Only the kinds a controller can drive give a nonzero superclass. Ints share float controllers:
// SetNumber hands an int's controller a float, and GetNumber converts the float back. Point2,
// matrices, strings, bitmaps and references give 0, so AnimatableType is false for them.
SClass_ID ControllerSuperClass(Kind k) {
  switch (k) {
    case Kind::kFloat:
    case Kind::kInt:
      return CTRL_FLOAT_CLASS_ID;
    case Kind::kPoint3:
      return CTRL_POINT3_CLASS_ID;
    case Kind::kPoint4:
      return CTRL_POINT4_CLASS_ID;
    default:
      return 0;
  }
}

// The descriptions of each class descriptor. Never freed: descriptions of
// plug-ins are static objects that remove themselves at exit.
std::unordered_map<ClassDesc2*, std::vector<ParamBlockDesc2*>>& DescTable() {
  // The map is built on the first call, so it already exists when a static description's
  // constructor registers itself, whatever order static objects are initialised in.
  static auto* table = new std::unordered_map<ClassDesc2*, std::vector<ParamBlockDesc2*>>();
  return *table;
}

// Each call resets the one shared static definition to a default ParamDef. A lookup of an unknown
// id or index therefore gets blank fields and no accessor, even if an earlier caller wrote into
// the reference it was given.
ParamDef& EmptyDef() {
  static ParamDef def;
  def = ParamDef();
  return def;
}

// The facts of a definition that the walks over a block's slots and
// sub-anims ask of every parameter, kept here so that those walks do not
// call out once per parameter; ParamDef's members answer through them.
bool AnimatableType(const ParamDef& d) { return ControllerSuperClass(KindOf(d.type)) != 0; }

// Decides whether an element takes a reference slot. Animatable-type parameters take one only when
// flagged P_ANIMATABLE, and the slot holds the controller. Reference types take one unless
// P_NO_REF (plain pointer) or P_OWNERS_REF (the owner holds it at refno). Other kinds never do.
// For example, a float without P_ANIMATABLE owns no slot, so NumRefs skips every element of it.
bool OwnsSlot(const ParamDef& d) {
  const Kind k = KindOf(d.type);
  if (ControllerSuperClass(k) != 0) return (d.flags & P_ANIMATABLE) != 0;
  if (k == Kind::kRef) return (d.flags & (P_NO_REF | P_OWNERS_REF)) == 0;
  return false;
}

// Sub-anims are a subset of slots: a visible slot-owning element of an animatable type is always
// one, and a reference-type element only with P_SUBANIM. Because every sub-anim owns a slot,
// SubAnim and SubNumToRefNum can turn a sub-anim number into a slot through the parameter and
// table index.
bool IsSubAnim(const ParamDef& d) {
  if (!OwnsSlot(d) || (d.flags & P_INVISIBLE)) return false;
  return AnimatableType(d) || (d.flags & P_SUBANIM) != 0;
}

}  // namespace

// ------------------------------------------------------------------ ParamDef

ParamDef& ParamDef::operator=(const ParamDef& o) {
  // Assigning an object to itself leaves it as it is.
  if (this == &o) return *this;
  ID = o.ID;
  type = o.type;
  flags = o.flags;
  local_name = o.local_name;
  tab_size = o.tab_size;
  def_f = o.def_f;
  def_i = o.def_i;
  def_p2 = o.def_p2;
  def_p = o.def_p;
  def_p4 = o.def_p4;
  def_m = o.def_m;
  def_s = o.def_s;
  has_range = o.has_range;
  range_low = o.range_low;
  range_high = o.range_high;
  ctrl_type = o.ctrl_type;
  ctrl_IDs = o.ctrl_IDs;
  edit_type = o.edit_type;
  spin_scale = o.spin_scale;
  accessor = o.accessor;
  refno = o.refno;
  caption = o.caption;
  file_types = o.file_types;
  asset_type_id = o.asset_type_id;
  tooltip = o.tooltip;
  class_ID = o.class_ID;
  sclass_ID = o.sclass_ID;
  enabled = o.enabled;
  // The name goes through SetIntName rather than a plain copy of int_name. That way this
  // definition's int_name points at its own name_ buffer, not at o's, which changes or goes away
  // with o.
  SetIntName(o.int_name);
  return *this;
}

void ParamDef::SetIntName(const MCHAR* name) {
  // A null name clears both the stored copy and int_name.
  if (!name) {
    name_ = WStr();
    int_name = nullptr;
    return;
  }
  // The text goes through a local copy before it replaces name_, so name may point into name_'s
  // current text. int_name then points at the definition's own copy, and it stays valid after the
  // caller's string is gone.
  WStr copy(name);
  name_ = copy;
  int_name = name_.data();
}

bool ParamDef::IsRefType() const { return KindOf(type) == Kind::kRef; }

bool ParamDef::IsAnimatableType() const { return AnimatableType(*this); }

// The qualified calls reach the file-local functions of the same name. The walks over slots and
// sub-anims call those directly through function pointers.
bool ParamDef::OwnsSlot() const { return ::OwnsSlot(*this); }

bool ParamDef::IsSubAnim() const { return ::IsSubAnim(*this); }

// ----------------------------------------------------------- ParamBlockDesc2

ParamBlockDesc2::ParamBlockDesc2(BlockID id, const MCHAR* name, StringResID localName, ClassDesc2* classDesc,
                                 int descFlags, ...)
    : ID(id), int_name(name), local_name(localName), cd(classDesc), flags(static_cast<USHORT>(descFlags)) {
  // The variadic list is read in order: the header values that the flags select, then one
  // parameter spec after another until p_end. A spec that fails to read stops the list, leaves
  // loadError set and keeps the parameters read before it.
  va_list ap;
  va_start(ap, descFlags);
  ReadHeader(&ap);
  ReadList(&ap);
  va_end(ap);
  // The description enters its class descriptor's table only once it is fully built. A null class
  // descriptor leaves it unregistered, and the destructor then does nothing.
  if (cd) cd->AddParamBlockDesc(this);
}

ParamBlockDesc2::~ParamBlockDesc2() {
  if (!cd) return;
  // When the class descriptor has already been destroyed, the host is told, by internal name,
  // before the removal. Removing the last description also drops the descriptor's entry from
  // DescTable.
  if (host::IsClassDescDestroyed(cd)) host::DescriptionOutlivedItsClass(int_name.data());
  cd->RemoveParamBlockDesc(this);
}

void ParamBlockDesc2::ReadHeader(va_list* ap) {
  // Reads exactly the header arguments the flags announce. P_AUTO_CONSTRUCT adds one int, the
  // owner's reference number used by MakeAutoParamBlocks. P_AUTO_UI adds four ints. Every later
  // argument is read after these, so their presence must match the flags.
  if (flags & P_AUTO_CONSTRUCT) ref_no = va_arg(*ap, int);
  if (flags & P_AUTO_UI) {
    dlg_template = va_arg(*ap, int);
    title = va_arg(*ap, int);
    test_flags = va_arg(*ap, int);
    rollup_flags = va_arg(*ap, int);
  }
}

bool ParamBlockDesc2::ReadList(va_list* ap) {
  for (;;) {
    // Each parameter spec begins with its id as an int. p_end in that position ends the whole
    // list.
    int tag = va_arg(*ap, int);
    if (tag == p_end) return true;
    if (!ReadParam(tag, ap)) return false;
  }
}

bool ParamBlockDesc2::ReadParam(int id, va_list* ap) {
  // Layout of one spec: id, internal name, type, a table size for table types only (clamped to
  // 0..kMaxTabCount), flags, local name resource, then tagged options ending at p_end. The first
  // failure wins: fail records only while loadError is empty and returns false, so later arguments
  // stay unread.
  auto fail = [this, id](const MCHAR* what) {
    if (loadError.isNull()) loadError.printf(L"parameter %d: %ls", id, what);
    return false;
  };
  // Only ids in the 16-bit signed range are taken; for example, 40000 is refused here instead of
  // being narrowed into another id.
  if (id < -32768 || id > 32767) return fail(L"the id is not a parameter id");
  ParamDef def;
  def.ID = static_cast<ParamID>(id);
  def.SetIntName(va_arg(*ap, const MCHAR*));
  def.type = static_cast<ParamType2>(va_arg(*ap, int));
  if (def.IsTab()) def.tab_size = std::clamp(va_arg(*ap, int), 0, kMaxTabCount);
  def.flags = va_arg(*ap, int);
  def.local_name = va_arg(*ap, int);
  Kind kind = KindOf(def.type);
  // The tags followed by one int stored as it is.
  static constexpr std::pair<int, int ParamDef::*> kIntTags[] = {
      {p_refno, &ParamDef::refno},     {p_caption, &ParamDef::caption}, {p_file_types, &ParamDef::file_types},
      {p_assetTypeID, &ParamDef::asset_type_id}, {p_tooltip, &ParamDef::tooltip}, {p_enabled, &ParamDef::enabled}};
  for (;;) {
    int tag = va_arg(*ap, int);
    if (tag == p_end) break;
    // Tags that take a single int are found in kIntTags first, so they never reach the switch
    // below.
    auto intTag = std::find_if(std::begin(kIntTags), std::end(kIntTags), [tag](const auto& e) { return e.first == tag; });
    if (intTag != std::end(kIntTags)) {
      def.*(intTag->second) = va_arg(*ap, int);
      continue;
    }
    switch (tag) {
      // p_default sets the definition's default. p_ms_default reads an argument of the same shape
      // into a throwaway definition, which keeps the list aligned but discards the value.
      case p_default:
      case p_ms_default: {
        ParamDef& d = def;
        ParamDef ignored;
        ParamDef& target = tag == p_default ? d : ignored;
        switch (kind) {
          case Kind::kFloat:
            // Varargs promote float to double, so the default is read as a double and narrowed.
            target.def_f = static_cast<float>(va_arg(*ap, double));
            break;
          case Kind::kInt:
            target.def_i = va_arg(*ap, int);
            break;
          case Kind::kPoint2:
            target.def_p2 = host::NextListValue<Point2>(ap);
            break;
          case Kind::kPoint3:
            target.def_p = host::NextListValue<Point3>(ap);
            break;
          case Kind::kPoint4:
            target.def_p4 = host::NextListValue<Point4>(ap);
            break;
          case Kind::kMatrix3:
            target.def_m = host::NextListValue<Matrix3>(ap);
            break;
          case Kind::kString: {
            const MCHAR* s = va_arg(*ap, const MCHAR*);
            // A null string default becomes the empty string.
            target.def_s = s ? s : L"";
            break;
          }
          case Kind::kRef:
          case Kind::kBitmap:
            (void)va_arg(*ap, void*);
            break;
          case Kind::kNone:
            return fail(L"a default for a type without values");
        }
        break;
      }
      case p_range:
        // Both numeric kinds store their range as floats. Int bounds are converted, so p_range 0,
        // 100 on an int gives 0.0f..100.0f.
        if (kind == Kind::kFloat) {
          def.range_low = static_cast<float>(va_arg(*ap, double));
          def.range_high = static_cast<float>(va_arg(*ap, double));
        } else if (kind == Kind::kInt) {
          def.range_low = static_cast<float>(va_arg(*ap, int));
          def.range_high = static_cast<float>(va_arg(*ap, int));
        } else {
          return fail(L"a range for a type that is not a number");
        }
        def.has_range = true;
        break;
      case p_ui: {
        // The number of control arguments depends on the control type. A spinner takes an edit
        // type, two ids and a scale. A radio group takes a count from 0 to 64 and that many ids.
        // Every other listed control takes one id. An unknown control type fails, because its
        // argument count is not known.
        def.ctrl_type = va_arg(*ap, int);
        switch (def.ctrl_type) {
          case TYPE_SPINNER:
            def.edit_type = va_arg(*ap, int);
            def.ctrl_IDs.push_back(va_arg(*ap, int));
            def.ctrl_IDs.push_back(va_arg(*ap, int));
            def.spin_scale = static_cast<float>(va_arg(*ap, double));
            break;
          case TYPE_RADIO: {
            int n = va_arg(*ap, int);
            if (n < 0 || n > 64) return fail(L"a radio control with a bad count");
            for (int i = 0; i < n; ++i) def.ctrl_IDs.push_back(va_arg(*ap, int));
            break;
          }
          case TYPE_SINGLECHECKBOX:
          case TYPE_COLORSWATCH:
          case TYPE_EDITBOX:
          case TYPE_CHECKBUTTON:
          case TYPE_PICKNODEBUTTON:
          case TYPE_TEXMAPBUTTON:
          case TYPE_MTLBUTTON:
          case TYPE_BITMAPBUTTON:
          case TYPE_FILEOPENBUTTON:
          case TYPE_FILESAVEBUTTON:
          case TYPE_SLIDER:
            def.ctrl_IDs.push_back(va_arg(*ap, int));
            break;
          default:
            return fail(L"an unknown control type");
        }
        break;
      }
      case p_accessor:
        // The accessor is kept as a pointer. The setters, the getters and GetLocalName call it.
        def.accessor = va_arg(*ap, PBAccessor*);
        break;
      case p_classID:
        def.class_ID = host::NextListValue<Class_ID>(ap);
        break;
      case p_sclassID:
        def.sclass_ID = static_cast<SClass_ID>(va_arg(*ap, int));
        break;
      case p_tabSizeVariable:
        // p_tabSizeVariable takes no argument; it only sets a flag.
        def.flags |= P_VARIABLE_SIZE;
        break;
      default:
        return fail(L"an unknown tag");
    }
  }
  // AddParam refuses an id the description already has. The first spec with an id wins, and a
  // later duplicate fails the rest of the list.
  if (!AddParam(def)) return fail(L"the id is taken");
  return true;
}

// Adds one parameter after construction, from a spec laid out as ReadParam reads it after the id.
// A failure adds nothing and is reported only through loadError.
void ParamBlockDesc2::AddParam(int id, ...) {
  va_list ap;
  va_start(ap, id);
  ReadParam(id, &ap);
  va_end(ap);
}

bool ParamBlockDesc2::AddParam(const ParamDef& def) {
  // Ids stay unique within a description, which is what lets IDtoIndex stop at the first match.
  if (IDtoIndex(def.ID) >= 0) return false;
  params_.push_back(def);
  return true;
}

void ParamBlockDesc2::DeleteParam(ParamID id) {
  int i = IDtoIndex(id);
  // Removing a definition shifts every later parameter's index down by one. An unknown id does
  // nothing.
  if (i >= 0) params_.erase(params_.begin() + i);
}

ParamDef& ParamBlockDesc2::GetParamDef(ParamID id) {
  int i = IDtoIndex(id);
  // An unknown id gets EmptyDef's blank definition rather than a failure.
  return i >= 0 ? params_[static_cast<size_t>(i)] : EmptyDef();
}

ParamDef& ParamBlockDesc2::GetParamDefByIndex(int i) {
  return i >= 0 && i < Count() ? params_[static_cast<size_t>(i)] : EmptyDef();
}

int ParamBlockDesc2::IDtoIndex(ParamID id) const {
  // A linear search over the definitions in index order.
  for (size_t i = 0; i < params_.size(); ++i)
    if (params_[i].ID == id) return static_cast<int>(i);
  return -1;
}

ParamID ParamBlockDesc2::IndextoID(int i) const {
  // An index outside the description answers the id -1.
  return i >= 0 && i < Count() ? params_[static_cast<size_t>(i)].ID : static_cast<ParamID>(-1);
}

WStr ParamBlockDesc2::GetLocalName() {
  // The local name is loaded from the class descriptor's module string table into a 512-character
  // buffer. Without a class descriptor or resource id, or when the load yields nothing, the
  // internal name is returned.
  if (cd && local_name) {
    MCHAR buf[512];
    if (LoadStringW(cd->HInstance(), static_cast<UINT>(local_name), buf, 512) > 0) return WStr(buf);
  }
  return int_name;
}

// ------------------------------------------------------------------ ClassDesc2

int ClassDesc2::NumParamBlockDescs() {
  // find is used, not operator[], so asking about a descriptor with no descriptions adds no entry
  // and answers 0.
  auto it = DescTable().find(this);
  return it == DescTable().end() ? 0 : static_cast<int>(it->second.size());
}

ParamBlockDesc2* ClassDesc2::GetParamBlockDesc(int i) {
  auto it = DescTable().find(this);
  // An index outside the descriptor's list, or a descriptor with no list, gives null.
  if (it == DescTable().end() || i < 0 || i >= static_cast<int>(it->second.size())) return nullptr;
  return it->second[static_cast<size_t>(i)];
}

ParamBlockDesc2* ClassDesc2::GetParamBlockDescByID(short id) {
  auto it = DescTable().find(this);
  if (it == DescTable().end()) return nullptr;
  // Returns the first description with that block id, in registration order.
  for (ParamBlockDesc2* d : it->second)
    if (d->ID == id) return d;
  return nullptr;
}

void ClassDesc2::AddParamBlockDesc(ParamBlockDesc2* pbd) {
  // operator[] creates the descriptor's list on first use. A null or already listed description is
  // ignored, so registering twice leaves one entry; the descriptor is noted as in use either way.
  host::NoteClassDescInUse(this);
  auto& list = DescTable()[this];
  if (pbd && std::find(list.begin(), list.end(), pbd) == list.end()) list.push_back(pbd);
}

void ClassDesc2::RemoveParamBlockDesc(ParamBlockDesc2* pbd) {
  auto it = DescTable().find(this);
  if (it == DescTable().end()) return;
  // Every occurrence is erased. Once the list is empty the descriptor's entry goes too, so
  // NumParamBlockDescs answers 0 without keeping an empty list.
  it->second.erase(std::remove(it->second.begin(), it->second.end(), pbd), it->second.end());
  if (it->second.empty()) DescTable().erase(it);
}

void ClassDesc2::MakeAutoParamBlocks(ReferenceMaker* owner) {
  if (!owner) return;
  // Builds a fresh block for each description with P_AUTO_CONSTRUCT and installs it in the owner's
  // reference ref_no, the number ReadHeader read. Passing the owner lets the block record the
  // owner's superclass and class id for GetOwner.
  for (int i = 0; i < NumParamBlockDescs(); ++i) {
    ParamBlockDesc2* d = GetParamBlockDesc(i);
    if (!(d->flags & P_AUTO_CONSTRUCT)) continue;
    owner->ReplaceReference(d->ref_no, CreateParameterBlock2(d, owner));
  }
}

// ---------------------------------------------------------------- the block

struct PB2Elem {
  // Each element carries a field for every kind. The kind of the parameter's type picks the one
  // that is used, so a float parameter reads only f and its other fields keep their defaults.
  float f = 0;
  int i = 0;
  Point2 p2;
  Point3 p;
  Point4 p4;
  Matrix3 m;
  WStr s;
  // Never changed once stored: copies of the element (undo records) share it.
  std::shared_ptr<const PBBitmap> bm;
  // The controller (animatable element), the value (reference element) or
  // a plain pointer (P_NO_REF).
  ReferenceTarget* ref = nullptr;
};

struct IParamBlock2::Impl {
  // params holds one list per definition, in the description's index order. A non-table
  // parameter's list has exactly one element; a table's has Count elements. The owner is recorded
  // by superclass and class id, not by pointer, and GetOwner finds it among the dependents.
  std::vector<std::vector<PB2Elem>> params;  // by parameter index
  bool hasOwner = false;
  SClass_ID ownerSC = 0;
  Class_ID ownerCID;
  int resending = 0;  // depth of messages passed on from a slot
};

// Block internals shared by the member functions below.
struct PB2Access {
  // Used by CreateParameterBlock2, Clone and the factory of the registered class descriptor.
  static IParamBlock2* Make() { return new IParamBlock2(); }

  template <class T>
  static bool Same(const T& a, const T& b) {
    // Strings compare by content, and bitmaps by pointer or by equal descriptions. Everything else
    // compares byte for byte, so a float going from 0.0f to -0.0f counts as a change, while
    // writing the same NaN bits counts as none.
    if constexpr (std::is_same_v<T, WStr>) {
      return a == b;
    } else if constexpr (std::is_same_v<T, std::shared_ptr<const PBBitmap>>) {
      return a == b || (a && b && a->bi == b->bi);
    } else {
      return std::memcmp(&a, &b, sizeof(T)) == 0;
    }
  }

  static PB2Elem Default(const ParamDef& d) {
    // Every value field comes from the definition's defaults; bm and ref stay empty.
    PB2Elem e;
    e.f = d.def_f;
    e.i = d.def_i;
    e.p2 = d.def_p2;
    e.p = d.def_p;
    e.p4 = d.def_p4;
    e.m = d.def_m;
    e.s = d.def_s;
    return e;
  }

  static void InitDefaults(IParamBlock2* pb) {
    // Rebuilds all storage from the description and drops any values and pointers held before. A
    // table starts with tab_size defaults, so tab_size 3 gives three copies of Default(d). Without
    // a description the block has no parameters.
    pb->impl_->params.clear();
    if (!pb->desc_) return;
    for (int i = 0; i < pb->desc_->Count(); ++i) {
      const ParamDef& d = pb->desc_->GetParamDefByIndex(i);
      size_t n = d.IsTab() ? static_cast<size_t>(d.tab_size) : 1;
      pb->impl_->params.emplace_back(n, Default(d));
    }
  }

  // The element (index, tab) of parameter id; null when absent.
  static PB2Elem* Elem(IParamBlock2* pb, ParamID id, int tab, int* indexOut = nullptr) {
    // The id's index into the description is also its index into params. The size check stops a
    // description with more parameters than the storage from reading past it.
    int i = pb->IDtoIndex(id);
    if (i < 0 || static_cast<size_t>(i) >= pb->impl_->params.size()) return nullptr;
    auto& elems = pb->impl_->params[static_cast<size_t>(i)];
    if (tab < 0 || static_cast<size_t>(tab) >= elems.size()) return nullptr;
    if (indexOut) *indexOut = i;
    return &elems[static_cast<size_t>(tab)];
  }

  // A read or write of a table element outside the table is the host's
  // out-of-range error, as any table of the host answers it; an unknown id
  // or a parameter that is not a table is left to the caller's answer.
  static void CheckTabIndex(IParamBlock2* pb, ParamID id, int tab) {
    // Unknown ids and non-table parameters return quietly, and the caller's own lookup then fails.
    // A table read or write outside 0..Count-1 throws before any kind check.
    const int i = pb->IDtoIndex(id);
    if (i < 0 || !pb->desc_->GetParamDefByIndex(i).IsTab()) return;
    if (tab < 0 || tab >= static_cast<int>(pb->impl_->params[static_cast<size_t>(i)].size())) ThrowTabIndexError();
  }

  // The block's parameter definitions in index order (NumParams of them).
  static const ParamDef* Defs(IParamBlock2* pb) { return pb->desc_->params_.data(); }

  // The number of elements of the parameters that counts says count
  // (slots, sub-anims).
  static int CountAmong(IParamBlock2* pb, bool (*counts)(const ParamDef&)) {
    // Example: parameters [animatable float, plain int, table of 3 floats flagged P_ANIMATABLE]
    // give 1 + 0 + 3 = 4 slots.
    if (!pb->desc_) return 0;
    const ParamDef* defs = Defs(pb);
    int n = 0;
    for (int i = 0, params = pb->NumParams(); i < params; ++i)
      if (counts(defs[i])) n += static_cast<int>(pb->impl_->params[static_cast<size_t>(i)].size());
    return n;
  }

  // The place of (index, tab) among the elements that counts says count,
  // -1 when it does not count.
  static int PlaceAmong(IParamBlock2* pb, int index, int tab, bool (*counts)(const ParamDef&)) {
    // In that example, element 2 of the table (index 2, tab 2) has place 1 + 2 = 3, and the plain
    // int at index 1 gives -1.
    if (!pb->desc_) return -1;
    const ParamDef* defs = Defs(pb);
    int n = 0;
    for (int i = 0, params = pb->NumParams(); i < params; ++i) {
      const ParamDef& d = defs[i];
      int count = static_cast<int>(pb->impl_->params[static_cast<size_t>(i)].size());
      if (i == index) return counts(d) && tab >= 0 && tab < count ? n + tab : -1;
      if (counts(d)) n += count;
    }
    return -1;
  }

  // The element whose place among the elements that counts says count is
  // r.
  static bool ElemAmong(IParamBlock2* pb, int r, int& index, int& tab, bool (*counts)(const ParamDef&)) {
    // The inverse of PlaceAmong: subtracts each counting parameter's element count until r falls
    // inside one. With the same parameters, r = 3 passes the float (r becomes 2) and lands on
    // index 2, tab 2. An r at or past the total gives false.
    if (!pb->desc_ || r < 0) return false;
    const ParamDef* defs = Defs(pb);
    for (int i = 0, params = pb->NumParams(); i < params; ++i) {
      if (!counts(defs[i])) continue;
      int count = static_cast<int>(pb->impl_->params[static_cast<size_t>(i)].size());
      if (r < count) {
        index = i;
        tab = r;
        return true;
      }
      r -= count;
    }
    return false;
  }

  // The slot of (index, tab), -1 when it owns none.
  static int RefNum(IParamBlock2* pb, int index, int tab) { return PlaceAmong(pb, index, tab, &OwnsSlot); }

  // The element that owns slot r.
  static bool SlotElem(IParamBlock2* pb, int r, int& index, int& tab) { return ElemAmong(pb, r, index, tab, &OwnsSlot); }

  // The place among sub-anim elements. It differs from RefNum once an earlier slot-owning element
  // is invisible or is a reference without P_SUBANIM.
  static int AnimNum(IParamBlock2* pb, int index, int tab) { return PlaceAmong(pb, index, tab, &IsSubAnim); }

  // Sends msg about (id, tab): LastNotifyParamID answers them meanwhile.
  static void Send(IParamBlock2* pb, ParamID id, int tab, RefMessage msg, PartID part = PART_ALL) {
    // The previous id and tab are saved and restored, not reset. A message sent while another is
    // being sent therefore leaves the outer one's answer in place once the inner one returns.
    ParamID oldId = pb->lastNotifyID_;
    int oldTab = pb->lastNotifyTab_;
    pb->lastNotifyID_ = id;
    pb->lastNotifyTab_ = tab;
    pb->NotifyDependents(FOREVER, part, msg);
    pb->lastNotifyID_ = oldId;
    pb->lastNotifyTab_ = oldTab;
  }

  static void CountChanged(IParamBlock2* pb, ParamID id) {
    // The structure change goes first, then the plain change; tab -1 names the whole parameter.
    Send(pb, id, -1, REFMSG_SUBANIM_STRUCTURE_CHANGED);
    Send(pb, id, -1, REFMSG_CHANGE);
  }

  // A record that announces a count change of id on undo (opening record)
  // or on redo (closing record), once the records between them have run.
  static void PutCountNotice(IParamBlock2* pb, ParamID id, bool onUndo) {
    // Undo runs records in reverse order, so the opening record fires after the records between
    // the two notices have been undone. The closing record fires on redo after they have been
    // redone. Either way, dependents hear of the new count when storage and slots already have it.
    auto notify = [pb, id] { CountChanged(pb, id); };
    auto none = [] {};
    if (onUndo) {
      host::PutRestore(pb, notify, none);
    } else {
      host::PutRestore(pb, none, notify);
    }
  }

  // The same for a change of the value of (id, tab) made through a
  // reference slot: undo and redo tell the dependents which parameter the
  // restored slot belongs to.
  static void PutChangeNotice(IParamBlock2* pb, ParamID id, int tab, bool onUndo) {
    // Placed around ReplaceReference, so the reference's own undo record sits between the two
    // notices.
    auto notify = [pb, id, tab] { Send(pb, id, tab, REFMSG_CHANGE); };
    auto none = [] {};
    if (onUndo) {
      host::PutRestore(pb, notify, none);
    } else {
      host::PutRestore(pb, none, notify);
    }
  }

  static void CallAccessor(IParamBlock2* pb, const ParamDef& d, PB2Value& v, int tab, TimeValue t) {
    // Set receives the owner as GetOwner finds it now: null when none was recorded or the owner no
    // longer refers to the block.
    if (d.accessor) d.accessor->Set(v, pb->GetOwner(), d.ID, tab, t);
  }

  // Stores a plain (non-controlled, non-reference) value: an undo record
  // while holding, the change message, then the accessor.
  template <class T>
  static BOOL StorePlain(IParamBlock2* pb, ParamID id, int tab, TimeValue t, T PB2Elem::*field, const T& value,
                         bool callAccessor = true) {
    // An unchanged value records no undo but still sends REFMSG_CHANGE and calls the accessor. The
    // undo and redo closures look the element up again by id and tab when they run. They do not
    // keep e, because a later Insert or Delete can move the table's storage.
    PB2Elem* e = Elem(pb, id, tab);
    if (!e) return FALSE;
    if (!Same(e->*field, value)) {
      T old = e->*field;
      auto apply = [pb, id, tab, field](const T& v) {
        if (PB2Elem* x = Elem(pb, id, tab)) {
          x->*field = v;
          Send(pb, id, tab, REFMSG_CHANGE);
        }
      };
      // The record is put before the store, with the old and the new value captured by copy.
      host::PutRestore(
          pb, [apply, old] { apply(old); }, [apply, value] { apply(value); });
      e->*field = value;
    }
    Send(pb, id, tab, REFMSG_CHANGE);
    if (callAccessor) {
      PB2Value v;
      AccessorValue(pb, id, tab, v);
      CallAccessor(pb, pb->GetParamDef(id), v, tab, t);
    }
    return TRUE;
  }

  // The stored value in accessor form; the pointers are into the block.
  static void AccessorValue(IParamBlock2* pb, ParamID id, int tab, PB2Value& v) {
    // Numbers are copied. Points, matrices, strings and bitmaps are passed as pointers into the
    // element, so they live only as long as that element does. A reference is read through
    // GetReferenceTarget at time 0, so the Get hook has already run and an owner-held reference
    // comes from the owner.
    PB2Elem* e = Elem(pb, id, tab);
    if (!e) return;
    const ParamDef& d = pb->GetParamDef(id);
    switch (KindOf(d.type)) {
      case Kind::kFloat:
        v.f = e->f;
        break;
      case Kind::kInt:
        v.i = e->i;
        break;
      case Kind::kPoint2:
        v.p2 = &e->p2;
        break;
      case Kind::kPoint3:
        v.p = &e->p;
        break;
      case Kind::kPoint4:
        v.p4 = &e->p4;
        break;
      case Kind::kMatrix3:
        v.m = &e->m;
        break;
      case Kind::kString:
        v.s = e->s.data();
        break;
      case Kind::kBitmap:
        v.bm = const_cast<PBBitmap*>(e->bm.get());
        break;
      case Kind::kRef:
        v.r = pb->GetReferenceTarget(id, 0, tab);
        break;
      case Kind::kNone:
        break;
    }
  }

  // Sets a numeric value through the element's controller when it has
  // one (the controller's message comes back through the block), else
  // stores it.
  template <class T>
  static BOOL SetNumber(IParamBlock2* pb, ParamID id, int tab, TimeValue t, T PB2Elem::*field, T value,
                        void* ctrlValue) {
    // With a controller, the value goes to the controller at time t and the element's field is not
    // touched. The accessor then sees the value read back at t through GetFloat or GetInt, hook
    // included, rather than the one asked for. ctrlValue points at the value as the controller
    // takes it: a float for both float and int parameters, the point itself otherwise.
    int index = -1;
    PB2Elem* e = Elem(pb, id, tab, &index);
    if (!e) return FALSE;
    const ParamDef& d = pb->GetParamDef(id);
    if (Control* c = Ctrl(pb, id, tab)) {
      c->SetValue(t, ctrlValue, 1, CTRL_ABSOLUTE);
      PB2Value v;
      AccessorValue(pb, id, tab, v);
      if (KindOf(d.type) == Kind::kFloat) v.f = pb->GetFloat(id, t, tab);
      if (KindOf(d.type) == Kind::kInt) v.i = pb->GetInt(id, t, tab);
      CallAccessor(pb, d, v, tab, t);
      return TRUE;
    }
    return StorePlain(pb, id, tab, t, field, value);
  }

  // Reads a value: from the controller when the element has one.
  // A controller of another kind (a damaged file's) is ignored: it would
  // write a value of another size.
  static Control* Ctrl(IParamBlock2* pb, ParamID id, int tab) {
    int index = -1;
    PB2Elem* e = Elem(pb, id, tab, &index);
    // Defs(pb)[index] is the definition at the index Elem found, so there is no second search by
    // id.
    return e ? CtrlOf(e, Defs(pb)[index]) : nullptr;
  }

  // The controller of element tab of the parameter at index (the place of
  // its definition): no search by id.
  static Control* CtrlAt(IParamBlock2* pb, int index, int tab) {
    // Index and table are bounds-checked against storage before the element is used.
    if (index < 0 || static_cast<size_t>(index) >= pb->impl_->params.size()) return nullptr;
    auto& elems = pb->impl_->params[static_cast<size_t>(index)];
    if (tab < 0 || static_cast<size_t>(tab) >= elems.size()) return nullptr;
    return CtrlOf(&elems[static_cast<size_t>(tab)], Defs(pb)[static_cast<size_t>(index)]);
  }

  // The controller of element e, whose definition is d.
  static Control* CtrlOf(PB2Elem* e, const ParamDef& d) {
    // A controller is answered only when the element's reference has the superclass this kind
    // needs. A float element holding a Point3 controller reads as having none, and GetNumber falls
    // back to the stored float.
    if (!e || !e->ref || !d.OwnsSlot() || !d.IsAnimatableType()) return nullptr;
    if (e->ref->SuperClassID() != ControllerSuperClass(KindOf(d.type))) return nullptr;
    return dynamic_cast<Control*>(e->ref);
  }

  static void Getter(IParamBlock2* pb, ParamID id, int tab, TimeValue t, PB2Value& v, Interval& valid) {
    // Looks the definition up by id; GetterOf takes it directly when the caller already has it.
    GetterOf(pb, pb->GetParamDef(id), id, tab, t, v, valid);
  }

  static void GetterOf(IParamBlock2* pb, const ParamDef& d, ParamID id, int tab, TimeValue t, PB2Value& v,
                       Interval& valid) {
    // Get may change v and narrow valid. With no accessor both are left as they were.
    if (d.accessor) d.accessor->Get(v, pb->GetOwner(), id, tab, t, valid);
  }

  // Reads a float or int parameter as N (either kind converts): from the
  // controller when the element has one, then through the Get hook. The
  // parameter is looked up once, for the table check (as CheckTabIndex) and
  // the read.
  template <class N>
  static BOOL GetNumber(IParamBlock2* pb, ParamID id, TimeValue t, N& v, Interval& ivalid, int tab,
                        N PB2Value::*slot) {
    // The table check comes before the kind check, so a bad table index throws even on a parameter
    // of another kind. An int with stored 7 read as float gives 7.0f. With a float controller
    // answering 2.6, an int read gives 2, because the conversion truncates. The hook sees the
    // value in the slot of the requested type, not the parameter's kind.
    const int index = pb->IDtoIndex(id);
    if (index < 0 || static_cast<size_t>(index) >= pb->impl_->params.size()) return FALSE;
    const ParamDef& d = pb->desc_->GetParamDefByIndex(index);
    auto& elems = pb->impl_->params[static_cast<size_t>(index)];
    if (tab < 0 || static_cast<size_t>(tab) >= elems.size()) {
      if (d.IsTab()) ThrowTabIndexError();
      return FALSE;
    }
    PB2Elem* e = &elems[static_cast<size_t>(tab)];
    Kind k = KindOf(d.type);
    if (k != Kind::kFloat && k != Kind::kInt) return FALSE;
    if (Control* c = CtrlOf(e, d)) {
      float f = 0;
      c->GetValue(t, &f, ivalid, CTRL_ABSOLUTE);
      v = static_cast<N>(f);
    } else {
      v = k == Kind::kInt ? static_cast<N>(e->i) : static_cast<N>(e->f);
    }
    PB2Value pv;
    pv.*slot = v;
    GetterOf(pb, d, id, tab, t, pv, ivalid);
    v = pv.*slot;
    return TRUE;
  }

  // Reads a point or matrix parameter of kind: from the controller when
  // the element has one; the Get hook sees it by address.
  template <class T>
  static BOOL GetPoint(IParamBlock2* pb, ParamID id, TimeValue t, T& v, Interval& ivalid, int tab, Kind kind,
                       T PB2Elem::*field, T* PB2Value::*slot) {
    // Point2 and matrix parameters never have a controller (their controller superclass is 0), so
    // they always read the stored field. The result goes straight into the caller's v, and the
    // hook receives &v and can edit it in place.
    PB2Elem* e = Elem(pb, id, tab);
    if (!e || KindOf(pb->GetParamDef(id).type) != kind) return FALSE;
    if (Control* c = Ctrl(pb, id, tab)) {
      c->GetValue(t, &v, ivalid, CTRL_ABSOLUTE);
    } else {
      v = e->*field;
    }
    PB2Value pv;
    pv.*slot = &v;
    Getter(pb, id, tab, t, pv, ivalid);
    return TRUE;
  }

  // Puts the default back: through the controller when the element has
  // one (so that reading answers it), else stored.
  template <class T>
  static void ResetTo(IParamBlock2* pb, ParamID id, int tab, T PB2Elem::*field, const T& def, bool callAccessor) {
    // When the element is controlled, the default goes through SetValue at time 0, and that path
    // calls the accessor whatever callAccessor says.
    if (Ctrl(pb, id, tab)) {
      pb->SetValue(id, 0, def, tab);
    } else {
      StorePlain(pb, id, tab, 0, field, def, callAccessor);
    }
  }

  // Sets a point or matrix parameter of kind (see SetNumber).
  template <class T>
  static BOOL SetPoint(IParamBlock2* pb, ParamID id, int tab, TimeValue t, Kind kind, T PB2Elem::*field,
                       const T& v) {
    if (KindOf(pb->GetParamDef(id).type) != kind) return FALSE;
    // The copy gives SetNumber an address it can hand to the controller.
    T copy = v;
    return SetNumber(pb, id, tab, t, field, copy, &copy);
  }

  // Inserts num default elements at at (no references yet). An undo or
  // redo puts a table's elements back where they were; a user's callback
  // that the undo ran may have shortened the table meanwhile. Past its end
  // the elements have no place left: put elsewhere, the slots' references
  // that the undo restores next by number would land on other elements.
  static void InsertRaw(IParamBlock2* pb, int index, int at, const std::vector<PB2Elem>& elems) {
    // Example: undoing a Delete of 2 elements at 5, in a table a callback has shortened to 4,
    // inserts nothing.
    auto& list = pb->impl_->params[static_cast<size_t>(index)];
    if (at < 0 || static_cast<size_t>(at) > list.size()) return;
    list.insert(list.begin() + at, elems.begin(), elems.end());
  }
  // Erases what is left of the num elements at at (see InsertRaw).
  static void EraseRaw(IParamBlock2* pb, int index, int at, int num) {
    // Both ends are clamped to the list: erasing 3 at 4 from a list of 5 removes only element 4. A
    // negative at counts as 0, and a negative num removes nothing.
    auto& list = pb->impl_->params[static_cast<size_t>(index)];
    const size_t from = std::min(static_cast<size_t>(std::max(at, 0)), list.size());
    const size_t to = std::min(from + static_cast<size_t>(std::max(num, 0)), list.size());
    list.erase(list.begin() + static_cast<std::ptrdiff_t>(from), list.begin() + static_cast<std::ptrdiff_t>(to));
  }
};

// Storage starts empty; CreateParameterBlock2 or Load fills it from a description.
IParamBlock2::IParamBlock2() : impl_(std::make_unique<Impl>()) {}

IParamBlock2::~IParamBlock2() = default;

IParamBlock2* CreateParameterBlock2(ParamBlockDesc2* pdesc, ReferenceMaker* owner) {
  IParamBlock2* pb = PB2Access::Make();
  pb->desc_ = pdesc;
  // Only the owner's class is recorded. The caller must still install the block in one of the
  // owner's references, as MakeAutoParamBlocks does, or GetOwner finds nothing.
  if (owner) {
    pb->impl_->hasOwner = true;
    pb->impl_->ownerSC = owner->SuperClassID();
    pb->impl_->ownerCID = owner->ClassID();
  }
  PB2Access::InitDefaults(pb);
  return pb;
}

Class_ID IParamBlock2::ClassID() { return PARAMETER_BLOCK2_CLASS; }

// A block without a description answers -1.
BlockID IParamBlock2::ID() { return desc_ ? desc_->ID : static_cast<BlockID>(-1); }

ReferenceMaker* IParamBlock2::GetOwner() {
  // Walks the dependents for the first one of the recorded superclass and class id that also holds
  // this block in a reference. A dependent of that class which only watches the block does not
  // qualify. Answers null when no owner was recorded.
  if (!impl_->hasOwner) return nullptr;
  DependentIterator it(this);
  while (ReferenceMaker* m = it.Next()) {
    if (m->SuperClassID() == impl_->ownerSC && m->ClassID() == impl_->ownerCID && m->FindRef(this) >= 0) return m;
  }
  return nullptr;
}

ParamType2 IParamBlock2::GetParameterType(ParamID id) {
  const int i = IDtoIndex(id);  // one search of the definitions, not two
  return i >= 0 ? desc_->GetParamDefByIndex(i).type : static_cast<ParamType2>(-1);
}

ParamDef& IParamBlock2::GetParamDef(ParamID id) { return desc_ ? desc_->GetParamDef(id) : EmptyDef(); }

// ------------------------------------------------------------------ tables

int IParamBlock2::Count(ParamID id) {
  int i = IDtoIndex(id);
  // An unknown id gives 0, and a non-table parameter gives 1.
  return i < 0 ? 0 : static_cast<int>(impl_->params[static_cast<size_t>(i)].size());
}

int IParamBlock2::Insert(ParamID id, int at, int num) {
  // Returns the new count, or -1 when refused. The num bound keeps count + num within kMaxTabCount
  // without overflow; count 999990 allows num up to 10. num 0 succeeds with no records or
  // messages. New elements hold no references, and every later slot number shifts up by num
  // because slots are counted in element order.
  int index = IDtoIndex(id);
  if (index < 0 || !GetParamDef(id).IsTab()) return -1;
  int count = Count(id);
  if (at < 0 || at > count || num < 0 || num > kMaxTabCount - count) return -1;
  if (num == 0) return count;
  std::vector<PB2Elem> elems(static_cast<size_t>(num), PB2Access::Default(GetParamDef(id)));
  // Records go in as notice, storage, notice. Undo therefore erases and then announces, and redo
  // re-inserts and then announces.
  PB2Access::PutCountNotice(this, id, true);
  PB2Access::InsertRaw(this, index, at, elems);
  host::PutRestore(
      this, [this, index, at, num] { PB2Access::EraseRaw(this, index, at, num); },
      [this, index, at, elems] { PB2Access::InsertRaw(this, index, at, elems); });
  PB2Access::PutCountNotice(this, id, false);
  PB2Access::CountChanged(this, id);
  return Count(id);
}

int IParamBlock2::Delete(ParamID id, int start, int num) {
  // Refused for unknown ids and non-table parameters. start may equal count only when num is 0.
  int index = IDtoIndex(id);
  if (index < 0 || !GetParamDef(id).IsTab()) return -1;
  int count = Count(id);
  if (start < 0 || num < 0 || start > count || num > count - start) return -1;
  if (num == 0) return count;
  PB2Access::PutCountNotice(this, id, true);
  const ParamDef& d = GetParamDef(id);
  // References are dropped through ReplaceReference, starting from the last deleted element, so
  // their undo records lie between the notices and before the storage record.
  if (d.OwnsSlot()) {
    for (int k = start + num - 1; k >= start; --k) {
      int r = PB2Access::RefNum(this, index, k);
      if (r >= 0 && GetReference(r)) ReplaceReference(r, nullptr);
    }
  }
  auto& list = impl_->params[static_cast<size_t>(index)];
  // The removed copies are taken after the references were dropped, so they hold none. On undo,
  // reverse order reinserts them first, and the earlier reference records then restore each slot
  // by number.
  std::vector<PB2Elem> removed(list.begin() + start, list.begin() + start + num);
  PB2Access::EraseRaw(this, index, start, num);
  host::PutRestore(
      this, [this, index, start, removed] { PB2Access::InsertRaw(this, index, start, removed); },
      [this, index, start, num] { PB2Access::EraseRaw(this, index, start, num); });
  PB2Access::PutCountNotice(this, id, false);
  PB2Access::CountChanged(this, id);
  return Count(id);
}

int IParamBlock2::SetCount(ParamID id, int n) {
  // Grows at the end with defaults or cuts from the end: 5 elements set to 3 deletes 2 at index 3.
  int count = Count(id);
  if (IDtoIndex(id) < 0 || !GetParamDef(id).IsTab() || n < 0 || n > kMaxTabCount) return -1;
  if (n > count) return Insert(id, count, n - count);
  if (n < count) return Delete(id, n, count - n);
  return count;
}

int IParamBlock2::Append(ParamID id, int num) { return Insert(id, Count(id), num); }

namespace {

// Appends num elements set to v[0 .. num-1] (left at their defaults
// without v).
template <class T>
int AppendValues(IParamBlock2* pb, ParamID id, int num, const T* v) {
  // Each value is set through SetValue at time 0 after the insert, so each brings its own undo
  // record, message and accessor call. The new elements have no controller, so the values are
  // stored.
  int at = pb->Count(id);
  if (pb->Insert(id, at, num) < 0) return -1;
  for (int k = 0; k < num && v; ++k) pb->SetValue(id, 0, v[k], at + k);
  return pb->Count(id);
}

}  // namespace

int IParamBlock2::Append(ParamID id, int num, const float* v) { return AppendValues(this, id, num, v); }
int IParamBlock2::Append(ParamID id, int num, const int* v) { return AppendValues(this, id, num, v); }
int IParamBlock2::Append(ParamID id, int num, ReferenceTarget* const* v) { return AppendValues(this, id, num, v); }

// ------------------------------------------------------------------ getters

BOOL IParamBlock2::GetValue(ParamID id, TimeValue t, float& v, Interval& ivalid, int tabIndex) {
  return PB2Access::GetNumber(this, id, t, v, ivalid, tabIndex, &PB2Value::f);
}

BOOL IParamBlock2::GetValue(ParamID id, TimeValue t, int& v, Interval& ivalid, int tabIndex) {
  return PB2Access::GetNumber(this, id, t, v, ivalid, tabIndex, &PB2Value::i);
}

BOOL IParamBlock2::GetValue(ParamID id, TimeValue t, Point2& v, Interval& ivalid, int tabIndex) {
  // A table index out of range throws here. Otherwise GetPoint would only return FALSE.
  PB2Access::CheckTabIndex(this, id, tabIndex);
  return PB2Access::GetPoint(this, id, t, v, ivalid, tabIndex, Kind::kPoint2, &PB2Elem::p2, &PB2Value::p2);
}

BOOL IParamBlock2::GetValue(ParamID id, TimeValue t, Point3& v, Interval& ivalid, int tabIndex) {
  PB2Access::CheckTabIndex(this, id, tabIndex);
  return PB2Access::GetPoint(this, id, t, v, ivalid, tabIndex, Kind::kPoint3, &PB2Elem::p, &PB2Value::p);
}

BOOL IParamBlock2::GetValue(ParamID id, TimeValue t, Point4& v, Interval& ivalid, int tabIndex) {
  PB2Access::CheckTabIndex(this, id, tabIndex);
  return PB2Access::GetPoint(this, id, t, v, ivalid, tabIndex, Kind::kPoint4, &PB2Elem::p4, &PB2Value::p4);
}

BOOL IParamBlock2::GetValue(ParamID id, TimeValue t, Color& v, Interval& ivalid, int tabIndex) {
  PB2Access::CheckTabIndex(this, id, tabIndex);
  // The colour is read as a Point3, so the hook sees a Point3, and x, y, z become r, g, b.
  Point3 p;
  if (!GetValue(id, t, p, ivalid, tabIndex)) return FALSE;
  v = Color{p.x, p.y, p.z};
  return TRUE;
}

BOOL IParamBlock2::GetValue(ParamID id, TimeValue t, Matrix3& v, Interval& ivalid, int tabIndex) {
  PB2Access::CheckTabIndex(this, id, tabIndex);
  return PB2Access::GetPoint(this, id, t, v, ivalid, tabIndex, Kind::kMatrix3, &PB2Elem::m, &PB2Value::m);
}

BOOL IParamBlock2::GetValue(ParamID id, TimeValue t, const MCHAR*& v, Interval& ivalid, int tabIndex) {
  PB2Access::CheckTabIndex(this, id, tabIndex);
  // The answer points into the element's string, or wherever the hook points it, and is valid
  // until that string changes.
  PB2Elem* e = PB2Access::Elem(this, id, tabIndex);
  if (!e || KindOf(GetParamDef(id).type) != Kind::kString) return FALSE;
  PB2Value pv;
  pv.s = e->s.data();
  PB2Access::Getter(this, id, tabIndex, t, pv, ivalid);
  v = pv.s;
  return TRUE;
}

BOOL IParamBlock2::GetValue(ParamID id, TimeValue t, ReferenceTarget*& v, Interval& ivalid, int tabIndex) {
  PB2Access::CheckTabIndex(this, id, tabIndex);
  PB2Elem* e = PB2Access::Elem(this, id, tabIndex);
  const ParamDef& d = GetParamDef(id);
  if (!e || KindOf(d.type) != Kind::kRef) return FALSE;
  // An owner-held reference lives in the owner's slot refno. No owner, or a refno outside the
  // owner's slots, reads as null. Every other reference parameter reads the element's pointer,
  // whether it holds a slot or a plain pointer.
  if (d.flags & P_OWNERS_REF) {
    ReferenceMaker* owner = GetOwner();
    v = owner && d.refno >= 0 && d.refno < owner->NumRefs() ? owner->GetReference(d.refno) : nullptr;
  } else {
    v = e->ref;
  }
  PB2Value pv;
  pv.r = v;
  PB2Access::Getter(this, id, tabIndex, t, pv, ivalid);
  v = pv.r;
  return TRUE;
}

BOOL IParamBlock2::GetValue(ParamID id, TimeValue t, PBBitmap*& v, Interval& ivalid, int tabIndex) {
  PB2Access::CheckTabIndex(this, id, tabIndex);
  PB2Elem* e = PB2Access::Elem(this, id, tabIndex);
  if (!e || KindOf(GetParamDef(id).type) != Kind::kBitmap) return FALSE;
  PB2Value pv;
  // The raw pointer is taken from the shared pointer that keeps the bitmap; the element goes on
  // holding it.
  pv.bm = const_cast<PBBitmap*>(e->bm.get());
  PB2Access::Getter(this, id, tabIndex, t, pv, ivalid);
  v = pv.bm;
  return TRUE;
}

namespace {

// The value of a parameter, or T's empty value when it cannot be read.
template <class T>
T ReadValue(IParamBlock2* pb, ParamID id, TimeValue t, int tabIndex) {
  // The result is value-initialised, so an unknown id or a wrong kind gives 0, a zero point or
  // null. A table index out of range still throws inside GetValue.
  T v{};
  Interval valid = FOREVER;
  pb->GetValue(id, t, v, valid, tabIndex);
  return v;
}

}  // namespace

int IParamBlock2::GetInt(ParamID id, TimeValue t, int tabIndex) { return ReadValue<int>(this, id, t, tabIndex); }
float IParamBlock2::GetFloat(ParamID id, TimeValue t, int tabIndex) { return ReadValue<float>(this, id, t, tabIndex); }
Point2 IParamBlock2::GetPoint2(ParamID id, TimeValue t, int tabIndex) {
  return ReadValue<Point2>(this, id, t, tabIndex);
}
Point3 IParamBlock2::GetPoint3(ParamID id, TimeValue t, int tabIndex) {
  return ReadValue<Point3>(this, id, t, tabIndex);
}
Point4 IParamBlock2::GetPoint4(ParamID id, TimeValue t, int tabIndex) {
  return ReadValue<Point4>(this, id, t, tabIndex);
}
Color IParamBlock2::GetColor(ParamID id, TimeValue t, int tabIndex) { return ReadValue<Color>(this, id, t, tabIndex); }
Matrix3 IParamBlock2::GetMatrix3(ParamID id, TimeValue t, int tabIndex) {
  return ReadValue<Matrix3>(this, id, t, tabIndex);
}
const MCHAR* IParamBlock2::GetStr(ParamID id, TimeValue t, int tabIndex) {
  return ReadValue<const MCHAR*>(this, id, t, tabIndex);
}
ReferenceTarget* IParamBlock2::GetReferenceTarget(ParamID id, TimeValue t, int tabIndex) {
  return ReadValue<ReferenceTarget*>(this, id, t, tabIndex);
}
PBBitmap* IParamBlock2::GetBitmap(ParamID id, TimeValue t, int tabIndex) {
  return ReadValue<PBBitmap*>(this, id, t, tabIndex);
}

INode* IParamBlock2::GetINode(ParamID id, TimeValue t, int tabIndex) {
  ReferenceTarget* r = GetReferenceTarget(id, t, tabIndex);
  // A reference that is not a node gives null.
  return dynamic_cast<INode*>(r);
}

IParamBlock2* IParamBlock2::GetParamBlock2(ParamID id, TimeValue t, int tabIndex) {
  ReferenceTarget* r = GetReferenceTarget(id, t, tabIndex);
  return dynamic_cast<IParamBlock2*>(r);
}

// ------------------------------------------------------------------ setters

BOOL IParamBlock2::SetValue(ParamID id, TimeValue t, float v, int tabIndex) {
  // Each overload checks the table index before the kind. An int parameter takes a float by
  // truncation, so 2.9f stores 2.
  PB2Access::CheckTabIndex(this, id, tabIndex);
  Kind k = KindOf(GetParamDef(id).type);
  if (k == Kind::kInt) return SetValue(id, t, static_cast<int>(v), tabIndex);
  if (k != Kind::kFloat) return FALSE;
  return PB2Access::SetNumber(this, id, tabIndex, t, &PB2Elem::f, v, &v);
}

BOOL IParamBlock2::SetValue(ParamID id, TimeValue t, int v, int tabIndex) {
  PB2Access::CheckTabIndex(this, id, tabIndex);
  Kind k = KindOf(GetParamDef(id).type);
  if (k == Kind::kFloat) return SetValue(id, t, static_cast<float>(v), tabIndex);
  if (k != Kind::kInt) return FALSE;
  // The int's controller is handed a float: 7 goes as 7.0f.
  float f = static_cast<float>(v);
  return PB2Access::SetNumber(this, id, tabIndex, t, &PB2Elem::i, v, &f);
}

BOOL IParamBlock2::SetValue(ParamID id, TimeValue t, const Point2& v, int tabIndex) {
  PB2Access::CheckTabIndex(this, id, tabIndex);
  return PB2Access::SetPoint(this, id, tabIndex, t, Kind::kPoint2, &PB2Elem::p2, v);
}

BOOL IParamBlock2::SetValue(ParamID id, TimeValue t, const Point3& v, int tabIndex) {
  PB2Access::CheckTabIndex(this, id, tabIndex);
  return PB2Access::SetPoint(this, id, tabIndex, t, Kind::kPoint3, &PB2Elem::p, v);
}

BOOL IParamBlock2::SetValue(ParamID id, TimeValue t, const Point4& v, int tabIndex) {
  PB2Access::CheckTabIndex(this, id, tabIndex);
  return PB2Access::SetPoint(this, id, tabIndex, t, Kind::kPoint4, &PB2Elem::p4, v);
}

BOOL IParamBlock2::SetValue(ParamID id, TimeValue t, const Color& v, int tabIndex) {
  PB2Access::CheckTabIndex(this, id, tabIndex);
  return SetValue(id, t, Point3(v.r, v.g, v.b), tabIndex);
}

BOOL IParamBlock2::SetValue(ParamID id, TimeValue t, const Matrix3& v, int tabIndex) {
  PB2Access::CheckTabIndex(this, id, tabIndex);
  return PB2Access::SetPoint(this, id, tabIndex, t, Kind::kMatrix3, &PB2Elem::m, v);
}

BOOL IParamBlock2::SetValue(ParamID id, TimeValue t, const MCHAR* v, int tabIndex) {
  PB2Access::CheckTabIndex(this, id, tabIndex);
  if (KindOf(GetParamDef(id).type) != Kind::kString) return FALSE;
  // A null string is stored as the empty string.
  return PB2Access::StorePlain(this, id, tabIndex, t, &PB2Elem::s, WStr(v ? v : L""));
}

BOOL IParamBlock2::SetValue(ParamID id, TimeValue t, PBBitmap* v, int tabIndex) {
  PB2Access::CheckTabIndex(this, id, tabIndex);
  // The element is checked before v is wrapped in a shared pointer, which deletes what it holds
  // when its last copy goes.
  if (KindOf(GetParamDef(id).type) != Kind::kBitmap || !PB2Access::Elem(this, id, tabIndex)) return FALSE;
  return PB2Access::StorePlain(this, id, tabIndex, t, &PB2Elem::bm, std::shared_ptr<const PBBitmap>(v));
}

BOOL IParamBlock2::SetValue(ParamID id, TimeValue t, ReferenceTarget* v, int tabIndex) {
  // There are three storage cases. P_OWNERS_REF writes the owner's slot at refno, a slot-owning
  // element goes through the block's own slot, and anything else is a plain pointer with its own
  // undo record. A target whose superclass differs from a declared sclass_ID is refused.
  // REFMSG_CHANGE and the accessor follow even when nothing changed.
  PB2Access::CheckTabIndex(this, id, tabIndex);
  int index = -1;
  PB2Elem* e = PB2Access::Elem(this, id, tabIndex, &index);
  const ParamDef& d = GetParamDef(id);
  if (!e || KindOf(d.type) != Kind::kRef) return FALSE;
  if (v && d.sclass_ID && v->SuperClassID() != d.sclass_ID) return FALSE;
  if (d.flags & P_OWNERS_REF) {
    ReferenceMaker* owner = GetOwner();
    if (!owner || d.refno < 0 || d.refno >= owner->NumRefs()) return FALSE;
    if (owner->GetReference(d.refno) != v) {
      PB2Access::PutChangeNotice(this, id, tabIndex, true);
      owner->ReplaceReference(d.refno, v);
      PB2Access::PutChangeNotice(this, id, tabIndex, false);
    }
  } else if (d.OwnsSlot()) {
    int r = PB2Access::RefNum(this, index, tabIndex);
    if (GetReference(r) != v) {
      PB2Access::PutChangeNotice(this, id, tabIndex, true);
      ReplaceReference(r, v);
      PB2Access::PutChangeNotice(this, id, tabIndex, false);
    }
  } else if (e->ref != v) {
    ReferenceTarget* old = e->ref;
    auto apply = [this, id, tabIndex](ReferenceTarget* x) {
      if (PB2Elem* el = PB2Access::Elem(this, id, tabIndex)) {
        el->ref = x;
        PB2Access::Send(this, id, tabIndex, REFMSG_CHANGE);
      }
    };
    host::PutRestore(
        this, [apply, old] { apply(old); }, [apply, v] { apply(v); });
    e->ref = v;
  }
  PB2Access::Send(this, id, tabIndex, REFMSG_CHANGE);
  PB2Value pv;
  pv.r = v;
  PB2Access::CallAccessor(this, d, pv, tabIndex, t);
  return TRUE;
}

BOOL IParamBlock2::SetValue(ParamID id, TimeValue t, INode* v, int tabIndex) {
  PB2Access::CheckTabIndex(this, id, tabIndex);
  return SetValue(id, t, static_cast<ReferenceTarget*>(v), tabIndex);
}

void IParamBlock2::ResetAll(BOOL /*updateUI*/, BOOL callSetHandlers) {
  // Only parameters flagged P_RESET_DEFAULT are reset, and a table is first brought back to
  // tab_size elements. updateUI is not used. Strings and bitmaps honour callSetHandlers, while
  // references, which are cleared through SetValue, always call the accessor.
  for (int i = 0; i < NumParams(); ++i) {
    ParamDef d = desc_->GetParamDefByIndex(i);
    if (!(d.flags & P_RESET_DEFAULT)) continue;
    if (d.IsTab()) SetCount(d.ID, d.tab_size);
    for (int k = 0; k < Count(d.ID); ++k) {
      bool acc = callSetHandlers != FALSE;
      switch (KindOf(d.type)) {
        case Kind::kFloat:
          PB2Access::ResetTo(this, d.ID, k, &PB2Elem::f, d.def_f, acc);
          break;
        case Kind::kInt:
          PB2Access::ResetTo(this, d.ID, k, &PB2Elem::i, d.def_i, acc);
          break;
        case Kind::kPoint2:
          PB2Access::ResetTo(this, d.ID, k, &PB2Elem::p2, d.def_p2, acc);
          break;
        case Kind::kPoint3:
          PB2Access::ResetTo(this, d.ID, k, &PB2Elem::p, d.def_p, acc);
          break;
        case Kind::kPoint4:
          PB2Access::ResetTo(this, d.ID, k, &PB2Elem::p4, d.def_p4, acc);
          break;
        case Kind::kMatrix3:
          PB2Access::ResetTo(this, d.ID, k, &PB2Elem::m, d.def_m, acc);
          break;
        case Kind::kString:
          PB2Access::StorePlain(this, d.ID, k, 0, &PB2Elem::s, d.def_s, acc);
          break;
        case Kind::kBitmap:
          PB2Access::StorePlain(this, d.ID, k, 0, &PB2Elem::bm, std::shared_ptr<const PBBitmap>(), acc);
          break;
        case Kind::kRef:
          SetValue(d.ID, 0, static_cast<ReferenceTarget*>(nullptr), k);
          break;
        case Kind::kNone:
          break;
      }
    }
  }
}

// -------------------------------------------------------------- controllers

Control* IParamBlock2::GetController(ParamID id, int tabIndex) { return PB2Access::Ctrl(this, id, tabIndex); }

Control* IParamBlock2::GetControllerByIndex(int i, int tabIndex) {
  // Ids are unique in a block, so the parameter of the id at index i is the
  // one at i.
  if (!desc_ || i < 0 || i >= desc_->Count()) return GetController(IndextoID(i), tabIndex);
  return PB2Access::CtrlAt(this, i, tabIndex);
}

BOOL IParamBlock2::SetController(ParamID id, int tabIndex, Control* c, BOOL preserveFrame0Value) {
  int index = -1;
  PB2Elem* e = PB2Access::Elem(this, id, tabIndex, &index);
  const ParamDef& d = GetParamDef(id);
  // Refused without a slot, for a type no controller drives, or for a controller of the wrong
  // superclass; installing the controller already there succeeds without doing anything.
  if (!e || !d.OwnsSlot() || !d.IsAnimatableType()) return FALSE;
  Kind k = KindOf(d.type);
  if (c && c->SuperClassID() != ControllerSuperClass(k)) return FALSE;
  Control* old = dynamic_cast<Control*>(e->ref);
  if (old == c) return TRUE;
  // The value at time 0 is read first, through any old controller and the Get hook. The new
  // controller takes it when preserveFrame0Value is set. On removal it is stored in the field, so
  // a float whose controller gave 3.5 at frame 0 reads 3.5 after removal. An int stores the
  // truncated float.
  PB2Access::PutCountNotice(this, id, true);
  // The element keeps the value it shows: the new controller starts from it
  // when asked to, and a removed controller leaves its value behind.
  Interval valid = FOREVER;
  float f = 0;
  Point3 p;
  Point4 p4;
  void* value = nullptr;
  // Only float, int, Point3 and Point4 parameters reach here, so the final branch is Point4.
  if (k == Kind::kFloat || k == Kind::kInt) {
    GetValue(id, 0, f, valid, tabIndex);
    value = &f;
  } else if (k == Kind::kPoint3) {
    GetValue(id, 0, p, valid, tabIndex);
    value = &p;
  } else {
    GetValue(id, 0, p4, valid, tabIndex);
    value = &p4;
  }
  if (c && preserveFrame0Value) c->SetValue(0, value, 1, CTRL_ABSOLUTE);
  if (!c && old) {
    if (k == Kind::kFloat) PB2Access::StorePlain(this, id, tabIndex, 0, &PB2Elem::f, f, false);
    if (k == Kind::kInt) PB2Access::StorePlain(this, id, tabIndex, 0, &PB2Elem::i, static_cast<int>(f), false);
    if (k == Kind::kPoint3) PB2Access::StorePlain(this, id, tabIndex, 0, &PB2Elem::p, p, false);
    if (k == Kind::kPoint4) PB2Access::StorePlain(this, id, tabIndex, 0, &PB2Elem::p4, p4, false);
  }
  ReplaceReference(PB2Access::RefNum(this, index, tabIndex), c);
  PB2Access::PutCountNotice(this, id, false);
  // Tells the dependents that the sub-anim under this element changed.
  PB2Access::Send(this, id, tabIndex, REFMSG_SUBANIM_STRUCTURE_CHANGED);
  return TRUE;
}

BOOL IParamBlock2::SetControllerByIndex(int i, int tabIndex, Control* c, BOOL preserveFrame0Value) {
  return SetController(IndextoID(i), tabIndex, c, preserveFrame0Value);
}

// ----------------------------------------------------- slots and sub-anims

int IParamBlock2::GetRefNum(int paramIndex, int tabIndex) { return PB2Access::RefNum(this, paramIndex, tabIndex); }

int IParamBlock2::GetAnimNum(int paramIndex, int tabIndex) { return PB2Access::AnimNum(this, paramIndex, tabIndex); }

int IParamBlock2::AnimNumToParamNum(int animNum, int& tabIndex) {
  // tabIndex is -1 whenever the answer is -1.
  tabIndex = -1;
  int index = -1;
  return PB2Access::ElemAmong(this, animNum, index, tabIndex, &IsSubAnim) ? index : -1;
}

// Counted again on every call by walking all parameters.
int IParamBlock2::NumRefs() { return PB2Access::CountAmong(this, &OwnsSlot); }

RefTargetHandle IParamBlock2::GetReference(int r) {
  int index = 0, tab = 0;
  if (!PB2Access::SlotElem(this, r, index, tab)) return nullptr;
  // A slot number past the total gives null.
  return impl_->params[static_cast<size_t>(index)][static_cast<size_t>(tab)].ref;
}

// A slot takes what SetValue and SetController take (a file may name
// anything): a controller of the parameter's value type, or a target of
// its declared superclass.
void IParamBlock2::SetReference(int r, RefTargetHandle rtarg) {
  int index = 0, tab = 0;
  // A refused target is silently not stored, and the slot keeps its previous pointer.
  if (!PB2Access::SlotElem(this, r, index, tab)) return;
  if (rtarg) {
    const ParamDef& d = desc_->GetParamDefByIndex(index);
    if (d.IsAnimatableType() && !host::IsControllerOfKind(rtarg, ControllerSuperClass(KindOf(d.type)))) return;
    if (d.IsRefType() && d.sclass_ID && rtarg->SuperClassID() != d.sclass_ID) return;
  }
  impl_->params[static_cast<size_t>(index)][static_cast<size_t>(tab)].ref = rtarg;
}

RefResult IParamBlock2::NotifyRefChanged(const Interval& changeInt, RefTargetHandle hTarget, PartID& partID,
                                         RefMessage message, BOOL propagate) {
  // Messages not meant to propagate, and the reference bookkeeping messages, stop here as handled.
  // Otherwise the first slot holding hTarget names the element while the message goes on to the
  // dependents with the incoming interval and part. A target in no slot is answered REF_SUCCEED
  // and nothing is passed on.
  if (!propagate || message == REFMSG_TARGET_DELETED || message == REFMSG_REF_ADDED || message == REFMSG_REF_DELETED)
    return REF_SUCCEED;
  // Pass the message on as the block's, naming the element it came from.
  // One that comes back round while the block passes one on goes no further.
  if (impl_->resending > 0) return REF_STOP;
  for (int r = 0; r < NumRefs(); ++r) {
    if (GetReference(r) != hTarget) continue;
    int index = 0, tab = 0;
    PB2Access::SlotElem(this, r, index, tab);
    ParamID id = IndextoID(index);
    ++impl_->resending;
    ParamID oldId = lastNotifyID_;
    int oldTab = lastNotifyTab_;
    lastNotifyID_ = id;
    lastNotifyTab_ = tab;
    NotifyDependents(changeInt, partID, message);
    lastNotifyID_ = oldId;
    lastNotifyTab_ = oldTab;
    --impl_->resending;
    return REF_STOP;
  }
  return REF_SUCCEED;
}

// Counted again on every call.
int IParamBlock2::NumSubs() { return PB2Access::CountAmong(this, &IsSubAnim); }

Animatable* IParamBlock2::SubAnim(int i) {
  int tab = 0;
  int index = AnimNumToParamNum(i, tab);
  // Every sub-anim owns a slot, so the sub-anim is the target in that element's slot.
  return index < 0 ? nullptr : GetReference(PB2Access::RefNum(this, index, tab));
}

WStr IParamBlock2::SubAnimName(int i, bool localized) {
  int tab = 0;
  int index = AnimNumToParamNum(i, tab);
  if (index < 0) return WStr();
  const ParamDef& d = desc_->GetParamDefByIndex(index);
  // Every element of a table answers the same name. The localised name comes from the class
  // descriptor's string resource; otherwise the internal name is used, or an empty string.
  if (localized && d.local_name && desc_->cd) {
    MCHAR buf[512];
    if (LoadStringW(desc_->cd->HInstance(), static_cast<UINT>(d.local_name), buf, 512) > 0) return WStr(buf);
  }
  return WStr(d.int_name ? d.int_name : L"");
}

WStr IParamBlock2::GetLocalName(ParamID id, int tabIndex) {
  const int index = IDtoIndex(id);
  // A tabIndex at or past Count gives an empty name. P_COMPUTED_NAME with an accessor lets the
  // accessor name each element.
  if (index < 0 || tabIndex >= Count(id)) return WStr();
  const ParamDef& d = desc_->GetParamDefByIndex(index);
  if ((d.flags & P_COMPUTED_NAME) && d.accessor) return d.accessor->GetLocalName(GetOwner(), id, tabIndex);
  if (d.local_name && desc_->cd) {
    MCHAR buf[512];
    if (LoadStringW(desc_->cd->HInstance(), static_cast<UINT>(d.local_name), buf, 512) > 0) return WStr(buf);
  }
  return WStr(d.int_name ? d.int_name : L"");
}

int IParamBlock2::SubNumToRefNum(int subNum) {
  int tab = 0;
  int index = AnimNumToParamNum(subNum, tab);
  // A sub-anim number past the total gives -1.
  return index < 0 ? -1 : PB2Access::RefNum(this, index, tab);
}

BOOL IParamBlock2::CanAssignController(int subAnim) {
  int tab = 0;
  int index = AnimNumToParamNum(subAnim, tab);
  // Reference sub-anims are sub-anims but take no controller.
  return index >= 0 && desc_->GetParamDefByIndex(index).IsAnimatableType();
}

BOOL IParamBlock2::AssignController(Animatable* control, int subAnim) {
  int tab = 0;
  int index = AnimNumToParamNum(subAnim, tab);
  // A null control removes the controller, and an Animatable that is not a Control is refused. The
  // value at frame 0 is always kept.
  if (index < 0) return FALSE;
  auto* c = dynamic_cast<Control*>(control);
  if (control && !c) return FALSE;
  return SetController(IndextoID(index), tab, c, TRUE);
}

// ------------------------------------------------------------ clone, files

RefTargetHandle IParamBlock2::Clone(RemapDir& remap) {
  IParamBlock2* pb = PB2Access::Make();
  // The entry is added before any reference is cloned, so a chain of references leading back to
  // this block maps to the clone.
  remap.AddEntry(this, pb);
  pb->desc_ = desc_;
  pb->impl_->hasOwner = impl_->hasOwner;
  pb->impl_->ownerSC = impl_->ownerSC;
  pb->impl_->ownerCID = impl_->ownerCID;
  pb->impl_->params = impl_->params;
  // Storage is copied whole, then every pointer is cleared and refilled. Plain pointers are copied
  // as they are, and slot targets go through ReplaceReference so the clone holds them as
  // references.
  for (auto& list : pb->impl_->params)
    for (PB2Elem& e : list)
      if (e.ref) e.ref = nullptr;
  for (int i = 0; i < NumParams(); ++i) {
    const ParamDef& d = desc_->GetParamDefByIndex(i);
    auto& src = impl_->params[static_cast<size_t>(i)];
    for (size_t k = 0; k < src.size(); ++k) {
      ReferenceTarget* r = src[k].ref;
      if (!r) continue;
      if (!d.OwnsSlot()) {
        pb->impl_->params[static_cast<size_t>(i)][k].ref = r;  // plain pointer
        continue;
      }
      // Nodes are shared, everything else is copied.
      ReferenceTarget* c = r->SuperClassID() == BASENODE_CLASS_ID ? r : remap.CloneRef(r);
      pb->ReplaceReference(PB2Access::RefNum(pb, i, static_cast<int>(k)), c);
    }
  }
  // BaseClone runs once the clone's references are in place.
  BaseClone(this, pb, remap);
  return pb;
}

IOResult IParamBlock2::Save(ISave* isave) {
  // Nothing is written without a description or its class descriptor. The header names the
  // description by the class descriptor's superclass, class id and block id, and the owner by
  // superclass and class id. Load finds the description again from these.
  if (!desc_ || !desc_->cd) return IO_ERROR;
  struct Header {
    short blockID;
    short pad;
    ULONG descSC, descA, descB;
    int hasOwner;
    ULONG ownerSC, ownerA, ownerB;
  } h{desc_->ID,
      0,
      desc_->cd->SuperClassID(),
      desc_->cd->ClassID().PartA(),
      desc_->cd->ClassID().PartB(),
      impl_->hasOwner ? 1 : 0,
      impl_->ownerSC,
      impl_->ownerCID.PartA(),
      impl_->ownerCID.PartB()};
  IOResult res = host::WriteValueChunk(isave, kHeaderChunk, h);
  // A failed write ends the loop once the current parameter's chunk is closed.
  for (int i = 0; i < NumParams() && res == IO_OK; ++i) {
    const ParamDef& d = desc_->GetParamDefByIndex(i);
    const auto& elems = impl_->params[static_cast<size_t>(i)];
    isave->BeginChunk(kParamChunk);
    struct ParamHeader {
      int id, type, count;
    } ph{d.ID, d.type, static_cast<int>(elems.size())};
    res = host::WriteValueChunk(isave, kParamHeaderChunk, ph);
    Kind k = KindOf(d.type);
    // Transient, reference and kNone parameters write only their header, and Load leaves their
    // elements at defaults.
    if (res == IO_OK && !(d.flags & P_TRANSIENT) && k != Kind::kRef && k != Kind::kNone) {
      if (k == Kind::kString) {
        for (const PB2Elem& e : elems)
          if (res == IO_OK) res = host::WriteStringChunk(isave, kParamStringChunk, e.s);
      } else if (k == Kind::kBitmap) {
        for (const PB2Elem& e : elems) {
          if (res != IO_OK) break;
          isave->BeginChunk(e.bm ? kParamBitmapChunk : kParamNoBitmapChunk);
          if (e.bm) res = e.bm->bi.Save(isave);
          isave->EndChunk();
        }
      } else {
        isave->BeginChunk(kParamValuesChunk);
        ULONG n = 0;
        for (const PB2Elem& e : elems) {
          if (res != IO_OK) break;
          switch (k) {
            case Kind::kFloat:
              res = isave->Write(&e.f, sizeof e.f, &n);
              break;
            case Kind::kInt:
              res = isave->Write(&e.i, sizeof e.i, &n);
              break;
            case Kind::kPoint2:
              res = isave->Write(&e.p2, sizeof e.p2, &n);
              break;
            case Kind::kPoint3:
              res = isave->Write(&e.p, sizeof e.p, &n);
              break;
            case Kind::kPoint4:
              res = isave->Write(&e.p4, sizeof e.p4, &n);
              break;
            case Kind::kMatrix3:
              res = isave->Write(&e.m, sizeof e.m, &n);
              break;
            default:
              break;
          }
        }
        isave->EndChunk();
      }
    }
    isave->EndChunk();
  }
  return res;
}

namespace {

// Bytes per element in the values chunk; 0 marks kinds that have no such chunk.
size_t ValueSize(Kind k) {
  switch (k) {
    case Kind::kFloat:
      return sizeof(float);
    case Kind::kInt:
      return sizeof(int);
    case Kind::kPoint2:
      return sizeof(Point2);
    case Kind::kPoint3:
      return sizeof(Point3);
    case Kind::kPoint4:
      return sizeof(Point4);
    case Kind::kMatrix3:
      return sizeof(Matrix3);
    default:
      return 0;
  }
}

}  // namespace

IOResult IParamBlock2::Load(ILoad* iload) {
  IOResult res = IO_OK;
  bool haveHeader = false;
  // Chunks are read in file order, and parameter chunks before a valid header are skipped. The
  // header finds the class descriptor and the description by block id, then resets storage to
  // defaults, so parameters missing from the file keep theirs. An unknown class or block id fails
  // with IO_ERROR, and so does a file without a header.
  while ((res = iload->OpenChunk()) == IO_OK) {
    IOResult r = IO_OK;
    if (iload->CurChunkID() == kHeaderChunk) {
      struct Header {
        short blockID;
        short pad;
        ULONG descSC, descA, descB;
        int hasOwner;
        ULONG ownerSC, ownerA, ownerB;
      } h{};
      r = host::ReadValue(iload, h);
      if (r == IO_OK) {
        const host::ClassEntry* entry = host::FindClass(h.descSC, Class_ID(h.descA, h.descB));
        auto* cd = entry ? dynamic_cast<ClassDesc2*>(entry->desc) : nullptr;
        desc_ = cd ? cd->GetParamBlockDescByID(h.blockID) : nullptr;
        if (!desc_) {
          r = IO_ERROR;
        } else {
          impl_->hasOwner = h.hasOwner != 0;
          impl_->ownerSC = h.ownerSC;
          impl_->ownerCID = Class_ID(h.ownerA, h.ownerB);
          PB2Access::InitDefaults(this);
          haveHeader = true;
        }
      }
    } else if (iload->CurChunkID() == kParamChunk && haveHeader) {
      r = LoadParamChunk(iload);
    }
    // The chunk is closed before any error is returned, so the open and close calls stay paired.
    iload->CloseChunk();
    if (r != IO_OK) return r;
  }
  if (res != IO_END) return res;
  return haveHeader ? IO_OK : IO_ERROR;
}

IOResult IParamBlock2::LoadParamChunk(ILoad* iload) {
  // index stays -1 until a header matching a current definition is read, so value chunks of
  // unknown or changed parameters are skipped. strings counts the string or bitmap elements read
  // so far; one counter serves both because a parameter has only one kind.
  int index = -1;
  Kind kind = Kind::kNone;
  int count = 0;
  int strings = 0;
  IOResult res = IO_OK;
  while ((res = iload->OpenChunk()) == IO_OK) {
    IOResult r = IO_OK;
    USHORT cid = iload->CurChunkID();
    if (cid == kParamHeaderChunk) {
      struct ParamHeader {
        int id, type, count;
      } ph{};
      r = host::ReadValue(iload, ph);
      if (r == IO_OK && (ph.count < 0 || ph.count > kMaxTabCount)) r = IO_ERROR;
      if (r == IO_OK) {
        int i = IDtoIndex(static_cast<ParamID>(ph.id));
        const ParamDef& d = GetParamDef(static_cast<ParamID>(ph.id));
        // A parameter the description no longer has, or of another type,
        // keeps its default.
        if (i >= 0 && ph.id >= -32768 && ph.id <= 32767 && d.type == ph.type && (d.IsTab() || ph.count == 1)) {
          index = i;
          kind = KindOf(d.type);
          count = ph.count;
          impl_->params[static_cast<size_t>(i)].assign(static_cast<size_t>(count), PB2Access::Default(d));
        }
      }
    } else if (cid == kParamValuesChunk && index >= 0) {
      size_t size = ValueSize(kind);
      // The length must equal count times size exactly, so a table of 3 Point3 needs 3 ×
      // sizeof(Point3) bytes. Any other length fails the load.
      if (size == 0 || iload->CurChunkLength() != size * static_cast<size_t>(count)) {
        r = IO_ERROR;
      } else {
        for (PB2Elem& e : impl_->params[static_cast<size_t>(index)]) {
          ULONG n = 0;
          void* dst = nullptr;
          switch (kind) {
            case Kind::kFloat:
              dst = &e.f;
              break;
            case Kind::kInt:
              dst = &e.i;
              break;
            case Kind::kPoint2:
              dst = &e.p2;
              break;
            case Kind::kPoint3:
              dst = &e.p;
              break;
            case Kind::kPoint4:
              dst = &e.p4;
              break;
            case Kind::kMatrix3:
              dst = &e.m;
              break;
            default:
              break;
          }
          r = iload->Read(dst, static_cast<ULONG>(size), &n);
          if (r != IO_OK) break;
        }
      }
    } else if ((cid == kParamBitmapChunk || cid == kParamNoBitmapChunk) && index >= 0 && kind == Kind::kBitmap) {
      // More element chunks than the header's count fail the load; fewer leave the remaining
      // elements at their defaults.
      if (strings >= count) {
        r = IO_ERROR;
      } else {
        std::shared_ptr<const PBBitmap> bm;
        if (cid == kParamBitmapChunk) {
          auto loaded = std::make_shared<PBBitmap>();
          r = loaded->bi.Load(iload);
          bm = loaded;
        }
        if (r == IO_OK) impl_->params[static_cast<size_t>(index)][static_cast<size_t>(strings++)].bm = bm;
      }
    } else if (cid == kParamStringChunk && index >= 0 && kind == Kind::kString) {
      if (strings >= count) {
        r = IO_ERROR;
      } else {
        WStr s;
        r = iload->ReadWStringChunk(s);
        if (r == IO_OK) impl_->params[static_cast<size_t>(index)][static_cast<size_t>(strings++)].s = s;
      }
    }
    iload->CloseChunk();
    if (r != IO_OK) return r;
  }
  // Running out of chunks ends the parameter normally.
  return res == IO_END ? IO_OK : res;
}

namespace host {

void RegisterParamBlockClasses() {
  // The descriptor is a function-local static that lives for the program, and repeated calls pass
  // the same object. Its factory makes an empty block for Load to fill.
  static StdClassDesc pb2(
      PARAMETER_BLOCK2_CLASS_ID, PARAMETER_BLOCK2_CLASS, L"ParamBlock2", L"",
      [](BOOL) -> void* { return PB2Access::Make(); }, false);
  RegisterHostClass(&pb2);
}

}  // namespace host

AssetUser IParamBlock2::GetAssetUser(ParamID id, TimeValue t, int tabIndex) {
  // The whole type is compared, so only a non-table TYPE_FILENAME gives an asset. The name is read
  // through GetStr, so the Get hook applies, and a null name becomes empty.
  if (GetParameterType(id) != TYPE_FILENAME) return AssetUser();
  const MCHAR* name = GetStr(id, t, tabIndex);
  return AssetUser(WStr(name ? name : L""), GetParamDef(id).asset_type_id);
}
