/*
 * Numbers the children of an animatable by the plug-in's own path rules, and walks a record's
 * stored path through that numbering. PathChild sends child 0 to the custom-attribute container
 * and sends every later child to GeneralRule, NodeChild, ParamChild or AskedChild, whichever
 * RuleOf picks for the class. The Sink template parameter decides whether the child's path item is
 * dropped, written out or compared with a text. Callers pick the sink: GetPathSub writes the item,
 * IsPathSubName and FindPathSub compare it, and the GetPathChild family drops it. GetNumPathSubs
 * gives each level's count, and WalkPath uses FindPathSub level by level. The RefAnim path methods
 * wrap WalkPath with a duplicate check, while PathByNumberRestore keeps a record's path numbers
 * for undo and redo.
 */
#include "refanim/SubAnimPaths.h"

#include <utility>

#include "CustAttrib.h"
#include "DerivedObject.h"
#include "INode.h"
#include "ParamBlock.h"
#include "ParamBlock2.h"
#include "core/AnimCasts.h"
#include "core/ClassTests.h"
#include "core/ExactTypeCast.h"
#include "core/NameUtils.h"
#include "core/OperationState.h"
#include "core/SharedStrings.h"
#include "core/ModuleInstance.h"
#include "core/StringLoader.h"
#include "core/ValueUtils.h"
#include "refanim/RefAnim.h"
#include "refanim/RefAnimsOfAnim.h"

namespace {

// Class ids with special numbering, compared with PathClass::classId in RuleOf, AskedChild,
// GeneralRule or GetNumPathSubs, mostly under a matching superclass case.
constexpr Class_ID kMorpherClassID(0x17BB6854, 0xA5CBA2A3);
constexpr Class_ID kClothClassID1(0x67C1CD47, 0x7782F878);
constexpr Class_ID kClothClassID2(0x0EE23DE9, 0xFA432946);
constexpr Class_ID kTexmapSkip7ClassID(0x6EC3730C, 0);
constexpr Class_ID kLayerFloatClassID(0x742D30AC, 0x37984F09);
constexpr Class_ID kListLikeFloat1(0x72ED43DC, 0x3EC96A0A);
constexpr Class_ID kListLikeFloat2(0x40585238, 0x2503240D);
constexpr Class_ID kListLikeMatrix3(0x18D026A1, 0x347D1CF3);
constexpr Class_ID kPFSourceClassID(0x50320C9A, 0);
constexpr Class_ID kPFEventClassID(0x74F93B03, 0x1EB34300);
constexpr Class_ID kHelperSkip1ClassID(0x56AE72E5, 0x389B6659);
constexpr Class_ID kMultiMtlClassID(0x200, 0);
constexpr Class_ID kFloatSubsPlusOne(0x507514E5, 0x30B07FAD);
constexpr Class_ID kFloatTabEntry(0x094E2D9C, 0x02C702B5);
constexpr Class_ID kMatrix3Two(0x873FE764, 0xAABE8601);
// Matrix3 controller classes whose count in GetNumPathSubs is their sub-anims plus child 0,
// leaving out their parameter blocks.
constexpr Class_ID kMatrix3SubsPlusOne[] = {
    Class_ID(0x9156, 0),
    Class_ID(0x9154, 0),
    Class_ID(0x022D5030, 0x4344191C),
    Class_ID(0x4EDF6DDE, 0x3D77551C),
    Class_ID(0x68C00456, 0x455634FE),
    Class_ID(0x4F7C09D6, 0x6C8E29BF),
    Class_ID(0x71AF1A7D, 0x71C05DE1),
};

// The longest nested stack a walk follows; a looping one ends there.
constexpr int kMaxDerivedChain = 10000;

// String-table ids of the path tokens; each goes to Token with a literal that is used when the
// table has no text for the id.
constexpr int kTabItemString = 30;
constexpr int kVisString = 36;
constexpr int kModsString = 37;
constexpr int kTMString = 38;
constexpr int kBOString = 39;
constexpr int kIMBMString = 41;
constexpr int kMBOString = 42;

// The text of a path token: the string table's, else the literal, as the
// shared copy of that text (core/SharedStrings.h), which a record's path
// keeps too: the two compare by address before comparing text. A walk
// names thousands of levels with the same few tokens: each is read from the
// string table once for the module handle it was read through, and again
// only when the handle changes.
class PathTokens {
 public:
  // The function-local static gives one cache for every caller, built on the first call.
  static const WStr& Text(int id, const MCHAR* literal) {
    static PathTokens tokens;
    return tokens.Lookup(id, literal);
  }

 private:
  // At most this many distinct ids are cached; any id past them is read again at each call.
  static constexpr int kSlots = 16;

  // Slots fill from the front, so the first empty slot ends the filled ones: an id not found
  // before it claims it. Example: with 36 and 37 cached, asking for 38 misses slots 0 and 1, finds
  // slot 2 empty, and reads and stores the text there.
  const WStr& Lookup(int id, const MCHAR* literal) {
    HINSTANCE instance = GetModuleInstance();
    // Texts read through another module handle may differ, so all slots are emptied and filled
    // again under the new handle.
    if (instance != instance_) {
      for (Slot& slot : slots_) slot = Slot{};
      instance_ = instance;
    }
    for (Slot& slot : slots_) {
      if (slot.id == id) return *slot.text;
      if (slot.id < 0) {
        slot.id = id;
        slot.text = Read(id, literal);
        return *slot.text;
      }
    }
    // Every slot holds another id: the text is read again for this call and not kept.
    return *Read(id, literal);
  }

  static const WStr* Read(int id, const MCHAR* literal) {
    // A null from the table falls back to the literal, and the text is turned into its shared
    // copy, whose address the slots keep.
    const MCHAR* text = GetString(id);
    return SharedString(WStr(text ? text : literal));
  }

  struct Slot {
    // An id of -1 marks an empty slot; the ids stored here are the non-negative table ids above.
    int id = -1;
    const WStr* text = nullptr;
  };
  HINSTANCE instance_ = nullptr;
  Slot slots_[kSlots];
};

const WStr& Token(int id, const MCHAR* literal) { return PathTokens::Text(id, literal); }

// The path item of a node's child e, fixed by the number alone (null: the
// child has none).
const WStr* NodeItem(int e) {
  // e is the path number minus one. Numbers 4 and above 6 have no item, and NodeChild gives no
  // child for them either.
  switch (e) {
    case 0:
      return &Token(kVisString, L"Vis");
    case 1:
      return &Token(kModsString, L"Mods");
    case 2:
      return &Token(kTMString, L"TM");
    case 3:
      return &Token(kBOString, L"BO");
    case 5:
      return &Token(kIMBMString, L"IMBM");
    case 6:
      return &Token(kMBOString, L"MBO");
    default:
      return nullptr;
  }
}

// Where PathChild puts the path item of the child it finds: nowhere, into a
// text, or against a text (whether the item would be that text). The item
// is the last one set, empty when none was set.
struct NoItem {
  // kWanted false lets the rules skip building item texts with if constexpr, so a walk that only
  // wants children reads no names.
  static constexpr bool kWanted = false;
  template <class T>
  void Set(T&&) {}
};

// Each Set replaces the text at out, so only the last item a rule sets remains.
struct ItemInto {
  static constexpr bool kWanted = true;
  WStr* out;
  void Set(const MCHAR* text) { *out = text; }
  void Set(const WStr& text) { *out = text; }
  void Set(WStr&& text) { *out = std::move(text); }
};

struct ItemAgainst {
  static constexpr bool kWanted = true;
  // same starts true when expected is empty, so a child whose rule sets no item matches an empty
  // name; each later Set overwrites the result.
  explicit ItemAgainst(const WStr& expected) : expected(&expected), same(expected.Length() == 0) {}
  const WStr* expected;
  bool same;
  void Set(const MCHAR* text) { same = *expected == text; }
  // The same text object (a shared copy) needs no comparing.
  void Set(const WStr& text) { same = expected == &text || *expected == text; }
};

bool Is(Animatable* a, SClass_ID sc, const Class_ID& cid) {
  // Both the superclass and the class id must match; a null animatable never matches.
  return a && a->SuperClassID() == sc && a->ClassID() == cid;
}

ReferenceMaker* AsMaker(Animatable* a) { return AsRefMaker(a); }

// Reads by reference number, not sub-anim number; an animatable that is no reference maker, or an
// index outside NumRefs, gives null.
Animatable* ReferenceAt(Animatable* anim, int i) {
  ReferenceMaker* maker = AsMaker(anim);
  if (!maker || i < 0 || i >= maker->NumRefs()) return nullptr;
  return maker->GetReference(i);
}

Animatable* SubAt(Animatable* anim, int i) {
  // Bounds-checked against NumSubs; anim must be non-null.
  if (i < 0 || i >= anim->NumSubs()) return nullptr;
  return anim->SubAnim(i);
}

IDerivedObject* AsDerived(Animatable* a) {
  // The superclass is checked first; only then is the derived-object interface asked for.
  if (!a || a->SuperClassID() != GEN_DERIVOB_CLASS_ID) return nullptr;
  return static_cast<IDerivedObject*>(static_cast<Object*>(a->GetInterface(I_DERIVEDOBJECT)));
}

// The derived objects of a nested stack, outermost first.
Tab<IDerivedObject*> DerivedChain(IDerivedObject* top) {
  // Follows GetObjRef down while each object is derived, outermost first. The break comes after
  // appending, so the chain holds at most kMaxDerivedChain + 1 entries.
  Tab<IDerivedObject*> chain;
  for (IDerivedObject* d = top; d; d = AsDerived(d->GetObjRef())) {
    chain.Append(d);
    if (chain.Count() > kMaxDerivedChain) break;  // a looping stack ends here
  }
  return chain;
}

Animatable* StepToBaseObject(Animatable* obj) {
  // Returns the first non-derived object below obj (obj itself when it is not derived), and null
  // when the chain runs past kMaxDerivedChain steps.
  int guard = 0;
  while (IDerivedObject* d = AsDerived(obj)) {
    obj = d->GetObjRef();
    if (++guard > kMaxDerivedChain) return nullptr;
  }
  return obj;
}

// A float controller whose parameter block 0 holds in its table parameter 7
// more than one entry, the last of which is an empty text.
bool IsLastTabEntryEmpty(Animatable* anim) {
  if (anim->NumParamBlocks() < 1) return false;
  IParamBlock2* pb = anim->GetParamBlock(0);
  if (!pb) return false;
  constexpr ParamID kTableParam = 7;
  // The parameter must exist in the block and be a table; otherwise the controller does not take
  // this case.
  if (pb->IDtoIndex(kTableParam) < 0 || !(pb->GetParameterType(kTableParam) & TYPE_TAB)) return false;
  int count = pb->Count(kTableParam);
  // A table of zero or one entries never counts: GetNumPathSubs then keeps its full sub-anim
  // count.
  if (count <= 1) return false;
  const MCHAR* last = pb->GetStr(kTableParam, 0, count - 1);
  // A null string counts as empty, as does a string of length zero.
  return !last || !*last;
}

bool IsOwnParamBlock(Animatable* anim, Animatable* block) {
  // Compares block pointers, so only a block the animatable itself lists counts as its own.
  for (int k = 0; k < anim->NumParamBlocks(); ++k)
    if (anim->GetParamBlock(k) == block) return true;
  return false;
}

// The item is the block descriptor's internal name, or empty when there is no block or no
// descriptor.
template <class Sink>
void SetBlockName(Sink& name, IParamBlock2* pb) {
  ParamBlockDesc2* desc = pb ? pb->GetDesc() : nullptr;
  if (desc)
    name.Set(desc->int_name);
  else
    name.Set(L"");
}

// e is the path number minus one. List controllers number sub-anims only; others number sub-anims
// first, then parameter blocks from e - subs. Example: 3 sub-anims and 2 blocks give numbers 1-3
// for sub-anims 0-2, and 4-5 (e 3-4) for blocks 0-1. GetNumPathSubs gives 3 + 2 + 1 = 6 for the
// same class.
template <class Sink>
Animatable* GeneralRule(Animatable* anim, const PathClass& cls, int e, Sink& name) {
  if (e < 0) return nullptr;
  if (cls.listController) {
    if constexpr (Sink::kWanted) name.Set(anim->SubAnimName(e, true));
    return SubAt(anim, e);
  }
  int subs = anim->NumSubs();
  if (e < subs) {
    Animatable* child = anim->SubAnim(e);
    const SClass_ID childSc = child ? child->SuperClassID() : 0;
    if (childSc == PARAMETER_BLOCK2_CLASS_ID) {
      // A sub-anim that is one of the animatable's own blocks gives no child at this number: it is
      // reached again in the block range after the sub-anims, so it is numbered once.
      if (IsOwnParamBlock(anim, child)) return nullptr;
      if constexpr (Sink::kWanted) SetBlockName(name, static_cast<IParamBlock2*>(child));
      return child;
    }
    // Material and texmap sub-anims are path children only under the REFBASE superclass or
    // kMultiMtlClassID; elsewhere their number leads nowhere.
    if ((childSc == MATERIAL_CLASS_ID || childSc == TEXMAP_CLASS_ID) && cls.superClass != REFBASE_SUPER_CLASS_ID &&
        cls.classId != kMultiMtlClassID)
      return nullptr;
    if constexpr (!Sink::kWanted) {
      return child;
    } else {
      const SClass_ID sc = cls.superClass;
      // For materials, texmaps and layers the item is only the part of the sub-anim name that
      // GetTextBeforeColon keeps.
      if (sc == MATERIAL_CLASS_ID || sc == TEXMAP_CLASS_ID || sc == LAYER_CLASS_ID)
        name.Set(GetTextBeforeColon(anim->SubAnimName(e, true)));
      else
        name.Set(anim->SubAnimName(e, true));
      return child;
    }
  }
  // Past the sub-anims the number names block e - subs; a null block means no child.
  IParamBlock2* pb = anim->GetParamBlock(e - subs);
  if (!pb) return nullptr;
  if constexpr (Sink::kWanted) SetBlockName(name, pb);
  return pb;
}

template <class Sink>
Animatable* NodeChild(INode* node, int e, Sink& name) {
  // The item is set before the child is read, so a number in NodeItem's table has its item even
  // when the node's child is null. IsPathSubName relies on this by reading NodeItem alone.
  if constexpr (Sink::kWanted) {
    if (const WStr* item = NodeItem(e)) name.Set(*item);
  }
  switch (e) {
    case 0:
      return node->GetVisController();
    case 1: {
      // "Mods" is the top object only when it is a derived object; a node whose object is not
      // derived has no child here.
      Object* top = node->GetObjOrWSMRef();
      return top && top->SuperClassID() == GEN_DERIVOB_CLASS_ID ? top : nullptr;
    }
    case 2:
      return node->GetTMController();
    case 3:
      // "BO" is the object below every derived object of the node's object reference.
      return StepToBaseObject(node->GetObjectRef());
    case 5:
      return node->GetImageBlurMultController();
    case 6:
      return node->GetMotBlurOnOffController();
    default:
      return nullptr;
  }
}

template <class Sink>
Animatable* DerivedChild(IDerivedObject* derived, Animatable* parent, int c, Sink& name) {
  // Below a node, number 1 is the first modifier; elsewhere number 1 is the base object and
  // modifiers start at 2. GetNumPathSubs counts the same way (+1 or +2).
  bool belowNode = parent && parent->SuperClassID() == BASENODE_CLASS_ID;
  if (!belowNode && c == 1) {
    if constexpr (Sink::kWanted) name.Set(Token(kBOString, L"BO"));
    return StepToBaseObject(derived);
  }
  int m = belowNode ? c - 1 : c - 2;
  if (m < 0) return nullptr;
  // m counts across the chain from the innermost derived object outward, and within each one from
  // its last modifier index down. Example below a node, outer A with 2 modifiers and inner B with
  // 3: c = 1 gives B's modifier 2, and c = 4 gives m = 3, past B, so A's modifier 1.
  Tab<IDerivedObject*> chain = DerivedChain(derived);
  for (int k = chain.Count() - 1; k >= 0; --k) {
    int n = chain[k]->NumModifiers();
    if (m < n) {
      Modifier* mod = chain[k]->GetModifier(n - m - 1);
      if (!mod) return nullptr;
      if constexpr (Sink::kWanted) name.Set(mod->GetName(true));
      return mod;
    }
    m -= n;
  }
  return nullptr;
}

template <class Sink>
Animatable* ParamChild(IParamBlock2* pb, const PathClass& cls, int c, Sink& name, int paramIndex) {
  // At a table level (paramIndex >= 0), c is the item index itself with no child-0 offset, since
  // PathChild only gives the container when paramIndex < 0. Every item has the same token.
  if (paramIndex >= 0) {
    if constexpr (Sink::kWanted) name.Set(Token(kTabItemString, L"TabItem"));
    if (paramIndex >= pb->NumParams()) return nullptr;
    // Ids are unique in a block: the definition at the index is the id's.
    const ParamDef& def = pb->GetDesc()->GetParamDefByIndex(paramIndex);
    const ParamID id = def.ID;
    // c must be inside the table's current count.
    if (c < 0 || c >= pb->Count(id)) return nullptr;
    // An animated item gives its controller, except in an invisible parameter.
    if (Control* ctrl = pb->GetControllerByIndex(paramIndex, c)) return (def.flags & P_INVISIBLE) ? nullptr : ctrl;
    // A parameter flagged P_OWNERS_REF gives a reference only when the block has an owner.
    bool ownerOk = !(def.flags & P_OWNERS_REF) || pb->GetOwner();
    int type = def.type;
    bool refTable =
        type == (TYPE_MTL | TYPE_TAB) || type == (TYPE_TEXMAP | TYPE_TAB) || type == (TYPE_INODE | TYPE_TAB);
    // Only tables of materials, texmaps or nodes, or P_SUBANIM parameters, give their referenced
    // target; other unanimated items give none.
    if (ownerOk && (refTable || (def.flags & P_SUBANIM))) return pb->GetReferenceTarget(id, 0, c);
    return nullptr;
  }
  // Outside a table, number c is the parameter at index c - 1; GetNumPathSubs counts NumParams() +
  // 1 for this.
  int e = c - 1;
  if (e < 0 || e >= pb->NumParams()) return nullptr;
  const ParamDef& def = pb->GetDesc()->GetParamDefByIndex(e);
  const ParamID id = def.ID;
  if constexpr (Sink::kWanted) name.Set((def.int_name && *def.int_name) ? def.int_name : L"unnamed");
  if (def.flags & P_INVISIBLE) return nullptr;
  // A table parameter gives the block itself. WalkPath sees the child equal to its parent and
  // takes the table's items as the next level.
  if (def.type & TYPE_TAB) return pb;
  if ((def.flags & P_OWNERS_REF) && !pb->GetOwner()) {
    // The item is cleared first because GeneralRule sets its own item, or none, for the same e.
    if constexpr (Sink::kWanted) name.Set(L"");
    return GeneralRule(pb, cls, e, name);
  }
  if (Control* ctrl = pb->GetControllerByIndex(e, 0)) return ctrl;
  // Without a controller, only reference-type or P_SUBANIM parameters give a child: their first
  // value's target.
  int base = def.BaseType();
  if (base == TYPE_MTL || base == TYPE_TEXMAP || base == TYPE_INODE || (def.flags & P_SUBANIM))
    return pb->GetReferenceTarget(id, 0, 0);
  return nullptr;
}

// GetPathRule, inline for PathChild: the one choice of rule for every
// child past child 0. A class whose choice also depends on the child is
// asked (AskedChild).
inline PathRule RuleOf(Animatable* anim, const PathClass& cls) {
  // A null animatable is asked, and AskedChild then falls back to GeneralRule.
  if (!anim) return PathRule::kAsked;
  const Class_ID& cid = cls.classId;
  switch (cls.superClass) {
    case OSM_CLASS_ID:
      if (cid == kMorpherClassID || cid == kClothClassID1 || cid == kClothClassID2) return PathRule::kAsked;
      break;
    case TEXMAP_CLASS_ID:
      if (cid == kTexmapSkip7ClassID) return PathRule::kAsked;
      break;
    case CUST_ATTRIB_CLASS_ID:
    case GEN_DERIVOB_CLASS_ID:
    case PARAMETER_BLOCK_CLASS_ID:
      return PathRule::kAsked;
    case CTRL_FLOAT_CLASS_ID:
      if (cid == kLayerFloatClassID || cid == kListLikeFloat1 || cid == kListLikeFloat2) return PathRule::kAsked;
      break;
    case CTRL_MATRIX3_CLASS_ID:
      if (cid == kListLikeMatrix3) return PathRule::kAsked;
      break;
    case REF_MAKER_CLASS_ID:
      if (cid == CUSTATTRIB_CONTAINER_CLASS_ID) return PathRule::kAsked;
      break;
    case BASENODE_CLASS_ID:
      return PathRule::kNode;
    case GEOMOBJECT_CLASS_ID:
      if (cid == kPFSourceClassID) return PathRule::kAsked;
      break;
    case HELPER_CLASS_ID:
      if (cid == kPFEventClassID || cid == kHelperSkip1ClassID) return PathRule::kAsked;
      break;
    case PARAMETER_BLOCK2_CLASS_ID:
      // Only an object that is exactly an IParamBlock2 takes the block rule; any other object of
      // that superclass is asked, and AskedChild gives it no children.
      return ExactTypeCast<IParamBlock2>(anim) ? PathRule::kParamBlock2 : PathRule::kAsked;
    default:
      break;
  }
  return PathRule::kGeneral;
}

// Path child c (past child 0) of a class whose rule depends on the child
// (PathRule::kAsked).
template <class Sink>
Animatable* AskedChild(Animatable* anim, const PathClass& cls, Animatable* parent, int c, Sink& name) {
  // Cases that break out of the switch fall through to GeneralRule with the same e; cases that
  // return decide the child themselves.
  int e = c - 1;
  const Class_ID& cid = cls.classId;
  switch (cls.superClass) {
    case OSM_CLASS_ID:
      // The morpher's children are read by reference number, with the item from the sub-anim name
      // at the same e; its count is fixed in GetNumPathSubs.
      if (cid == kMorpherClassID) {
        if constexpr (Sink::kWanted) name.Set(anim->SubAnimName(e, true));
        return ReferenceAt(anim, e);
      }
      if (cid == kClothClassID1 || cid == kClothClassID2) {
        // These cloth classes number sub-anims only; there is no parameter-block range.
        if (e >= anim->NumSubs()) return nullptr;
        if constexpr (Sink::kWanted) name.Set(anim->SubAnimName(e, true));
        return anim->SubAnim(e);
      }
      break;
    case TEXMAP_CLASS_ID:
      // Number 7 of this texmap has no child; its other numbers follow the general rule.
      if (cid == kTexmapSkip7ClassID && c == 7) return nullptr;
      break;
    case CUST_ATTRIB_CLASS_ID: {
      // Custom attributes number sub-anims only, and a missing sub-anim sets no item.
      Animatable* child = SubAt(anim, e);
      if (!child) return nullptr;
      if constexpr (Sink::kWanted) name.Set(anim->SubAnimName(e, true));
      return child;
    }
    case CTRL_FLOAT_CLASS_ID:
      if (cid == kLayerFloatClassID) {
        Animatable* child = SubAt(anim, e);
        if constexpr (Sink::kWanted) {
          // While undo or redo is under way, a missing layer gets the fixed item text instead of
          // asking the controller for the name.
          if (!child && IsUndoOrRedoUnderWay())
            name.Set(L"Animation Layer");
          else
            name.Set(anim->SubAnimName(e, true));
        }
        return child;
      }
      // These list-like controllers use the item "L" for every child and read it by reference
      // number.
      if (cid == kListLikeFloat1 || cid == kListLikeFloat2) {
        if constexpr (Sink::kWanted) name.Set(L"L");
        return ReferenceAt(anim, e);
      }
      break;
    case CTRL_MATRIX3_CLASS_ID:
      if (cid == kListLikeMatrix3) {
        if constexpr (Sink::kWanted) name.Set(L"L");
        return ReferenceAt(anim, e);
      }
      break;
    case REF_MAKER_CLASS_ID:
      if (cid == CUSTATTRIB_CONTAINER_CLASS_ID) {
        auto* container = static_cast<ICustAttribContainer*>(static_cast<ReferenceTarget*>(anim));
        // Attribute e of the container; a missing attribute sets no item and gives null.
        CustAttrib* attribute = container->GetCustAttrib(e);
        if (attribute) {
          const MCHAR* text = attribute->GetName(true);
          if constexpr (Sink::kWanted) name.Set(text);
        }
        return attribute;
      }
      break;
    case GEN_DERIVOB_CLASS_ID:
      if (IDerivedObject* derived = AsDerived(anim)) return DerivedChild(derived, parent, c, name);
      return nullptr;
    case PARAMETER_BLOCK_CLASS_ID: {
      // dynamic_cast, so a block of another type gives no child, though its item has already been
      // set.
      auto* pb = dynamic_cast<IParamBlock*>(anim);
      if constexpr (Sink::kWanted) {
        // Under a morpher, every block child has the item "MT".
        if (Is(parent, OSM_CLASS_ID, kMorpherClassID))
          name.Set(L"MT");
        else
          name.Set(anim->SubAnimName(e, true));
      }
      if (!pb) return nullptr;
      // The sub-anim number maps to a parameter, and a negative result means no controller.
      int param = pb->AnimNumToParamNum(e);
      return param >= 0 ? pb->GetController(param) : nullptr;
    }
    case GEOMOBJECT_CLASS_ID:
      if (cid == kPFSourceClassID) {
        int subs = anim->NumSubs();
        // For this class, its sub-anims and the parameter blocks at subs + 3 and subs + 4 give no
        // child; its other blocks follow the general rule.
        if (e < subs || e == subs + 3 || e == subs + 4) return nullptr;
      }
      break;
    case HELPER_CLASS_ID:
      // e <= NumSubs skips every sub-anim and the first parameter block (e == subs).
      if (cid == kPFEventClassID && e <= anim->NumSubs()) return nullptr;
      if (cid == kHelperSkip1ClassID && c == 1) return nullptr;
      break;
    case PARAMETER_BLOCK2_CLASS_ID:
      // Only a block of another type is asked: it has no children.
      return nullptr;
    default:
      break;
  }
  return GeneralRule(anim, cls, e, name);
}

// Path child c (past child 0) of anim by the level's rule.
template <class Sink>
Animatable* ChildByRule(Animatable* anim, const PathClass& cls, PathRule rule, Animatable* parent, int c, Sink& name,
                        int paramIndex) {
  // The rule comes from the caller, so a walk can decide it once per level; kAsked falls to
  // AskedChild.
  switch (rule) {
    case PathRule::kGeneral:
      return GeneralRule(anim, cls, c - 1, name);
    case PathRule::kNode:
      return NodeChild(static_cast<INode*>(static_cast<ReferenceTarget*>(anim)), c - 1, name);
    case PathRule::kParamBlock2:
      return ParamChild(static_cast<IParamBlock2*>(anim), cls, c, name, paramIndex);
    default:
      return AskedChild(anim, cls, parent, c, name);
  }
}

// Path child c of anim; its path item goes to name (the child is the same
// whatever the sink).
template <class Sink>
Animatable* PathChild(Animatable* anim, const PathClass& cls, Animatable* parent, int c, Sink& name, int paramIndex) {
  // Child 0 is the container only outside a table level; at a table level number 0 is the first
  // item.
  if (!anim || c < 0) return nullptr;
  if (c == 0 && paramIndex < 0) {
    if constexpr (Sink::kWanted) name.Set(L"CAC");
    return anim->GetCustAttribContainer();
  }
  return ChildByRule(anim, cls, RuleOf(anim, cls), parent, c, name, paramIndex);
}

}  // namespace

WStr& GetSubAnimName(WStr& out, Animatable* anim, int i) {
  // A null animatable gives an empty name.
  out = anim ? anim->SubAnimName(i, true) : WStr();
  return out;
}

Animatable* GetPathSub(Animatable* anim, Animatable* parent, int c, WStr& name, int paramIndex) {
  // name is cleared before the early return, so a null or negative request leaves it empty.
  name = WStr();
  if (!anim || c < 0) return nullptr;
  return GetPathSub(anim, GetPathClass(anim), parent, c, name, paramIndex);
}

Animatable* GetPathSub(Animatable* anim, const PathClass& cls, Animatable* parent, int c, WStr& name,
                       int paramIndex) {
  // Cleared here too, since a caller can reach this overload directly.
  name = WStr();
  ItemInto sink{&name};
  return PathChild(anim, cls, parent, c, sink, paramIndex);
}

Animatable* GetPathChild(Animatable* anim, Animatable* parent, int c, int paramIndex) {
  // Child 0 is handled before GetPathClass, so it costs no class read.
  if (!anim || c < 0) return nullptr;
  // The custom-attribute container is child 0 of every class.
  if (c == 0 && paramIndex < 0) return anim->GetCustAttribContainer();
  return GetPathChild(anim, GetPathClass(anim), parent, c, paramIndex);
}

Animatable* GetPathChildOfClass(Animatable* anim, const PathClass& cls, Animatable* parent, int c, int paramIndex) {
  // NoItem makes the rules skip every item text.
  NoItem sink;
  return PathChild(anim, cls, parent, c, sink, paramIndex);
}

PathRule GetPathRule(Animatable* anim, const PathClass& cls) { return RuleOf(anim, cls); }

namespace {

// Each rule's child without its path item, out of line: a walk asks for
// every child of a level, and each call then sets up only the frame of the
// rule the level takes.
[[gnu::noinline]] Animatable* GeneralChild(Animatable* anim, const PathClass& cls, int c) {
  NoItem sink;
  return GeneralRule(anim, cls, c - 1, sink);
}

[[gnu::noinline]] Animatable* NodePathChild(Animatable* anim, int c) {
  NoItem sink;
  return NodeChild(static_cast<INode*>(static_cast<ReferenceTarget*>(anim)), c - 1, sink);
}

[[gnu::noinline]] Animatable* ParamBlockChild(Animatable* anim, const PathClass& cls, int c, int paramIndex) {
  NoItem sink;
  return ParamChild(static_cast<IParamBlock2*>(anim), cls, c, sink, paramIndex);
}

[[gnu::noinline]] Animatable* AskedPathChild(Animatable* anim, const PathClass& cls, Animatable* parent, int c) {
  NoItem sink;
  return AskedChild(anim, cls, parent, c, sink);
}

}  // namespace

// rule must be GetPathRule(anim, cls): kNode and kParamBlock2 cast anim to that type without
// checking.
Animatable* GetPathChildByRule(Animatable* anim, const PathClass& cls, PathRule rule, Animatable* parent, int c,
                               int paramIndex) {
  if (!anim || c < 0) return nullptr;
  if (c == 0 && paramIndex < 0) return anim->GetCustAttribContainer();
  switch (rule) {
    case PathRule::kGeneral:
      return GeneralChild(anim, cls, c);
    case PathRule::kNode:
      return NodePathChild(anim, c);
    case PathRule::kParamBlock2:
      return ParamBlockChild(anim, cls, c, paramIndex);
    default:
      return AskedPathChild(anim, cls, parent, c);
  }
}

bool IsPathSubName(Animatable* anim, Animatable* parent, int c, int paramIndex, const WStr& name) {
  // With no child to ask, only an empty name matches, as in ItemAgainst's starting state.
  if (!anim || c < 0) return name.Length() == 0;
  return IsPathSubName(anim, GetPathClass(anim), parent, c, paramIndex, name);
}

bool IsPathSubName(Animatable* anim, const PathClass& cls, Animatable* parent, int c, int paramIndex,
                   const WStr& name) {
  // A node's items past child 0 are fixed by their number: the node is not
  // asked for the child.
  if (anim && c > 0 && cls.superClass == BASENODE_CLASS_ID) {
    const WStr* item = NodeItem(c - 1);
    // A number with no node item matches only an empty name.
    if (!item) return name.Length() == 0;
    // NodeItem returns the shared copy, so an equal address settles it before any text compare.
    return item == &name || *item == name;
  }
  ItemAgainst sink(name);
  // The child is discarded; only the item comparison is kept.
  PathChild(anim, cls, parent, c, sink, paramIndex);
  return sink.same;
}

int GetNumPathSubs(Animatable* anim, Animatable* parent, int paramIndex) {
  if (!anim) return 0;
  return GetNumPathSubs(anim, GetPathClass(anim), parent, paramIndex);
}

int GetNumPathSubs(Animatable* anim, const PathClass& cls, Animatable* parent, int paramIndex) {
  if (!anim) return 0;
  const Class_ID& cid = cls.classId;
  // Each rule below belongs to one superclass: the walk's most frequent
  // classes (nodes, transform, position, rotation and scale controllers,
  // objects) go straight to theirs without the other classes' checks.
  switch (cls.superClass) {
    case BASENODE_CLASS_ID:
      // A node reached from a parent has no path children, so a walk never descends through a node
      // met below another animatable.
      if (parent) return 0;
      break;
    case GEN_DERIVOB_CLASS_ID:
      // Only a derived object's superclass can answer the derived-object
      // interface (AsDerived's rule).
      if (IDerivedObject* derived = AsDerived(anim)) {
        int mods = 0;
        int links = 0;
        // As DerivedChain counts them: a looping stack ends after its bound.
        for (IDerivedObject* d = derived; d; d = AsDerived(d->GetObjRef())) {
          mods += d->NumModifiers();
          if (++links > kMaxDerivedChain) break;
        }
        bool belowNode = parent && parent->SuperClassID() == BASENODE_CLASS_ID;
        // Counts child 0 and the modifiers, plus the base object when not below a node. Example: 2
        // + 3 modifiers below a node give 6, numbers 0-5.
        return mods + (belowNode ? 1 : 2);
      }
      break;
    case PARAMETER_BLOCK2_CLASS_ID: {
      auto* pb = ExactTypeCast<IParamBlock2>(anim);
      // A non-exact block has only child 0, the container.
      if (!pb) return 1;
      // The parameter level counts the parameters plus child 0; a table level counts its items
      // alone, with no container.
      if (paramIndex < 0) return pb->NumParams() + 1;
      if (paramIndex >= pb->NumParams()) return 0;
      return pb->Count(pb->IndextoID(paramIndex));
    }
    case REF_MAKER_CLASS_ID:
      if (cid == CUSTATTRIB_CONTAINER_CLASS_ID) {
        auto* container = static_cast<ICustAttribContainer*>(static_cast<ReferenceTarget*>(anim));
        // Attributes plus child 0, matching AskedChild's e = c - 1.
        return container->GetNumCustAttribs() + 1;
      }
      break;
    case OSM_CLASS_ID:
      // A fixed count, whatever the modifier holds.
      if (cid == kMorpherClassID) return 101;
      break;
    case MATERIAL_CLASS_ID:
      // Sub-anims plus child 0; parameter blocks are not counted.
      if (cid == kMultiMtlClassID) return anim->NumSubs() + 1;
      break;
    case PARAMETER_BLOCK_CLASS_ID:
      return anim->NumSubs() + 1;
    case CTRL_FLOAT_CLASS_ID:
      if (cid == kFloatSubsPlusOne) return anim->NumSubs() + 1;
      if (cid == kFloatTabEntry) {
        // With an empty last entry, at most one sub-anim counts. Example: 5 sub-anims give 2,
        // child 0 and sub-anim 0.
        if (IsLastTabEntryEmpty(anim)) return anim->NumSubs() > 0 ? 2 : 1;
        return anim->NumSubs() + 1;
      }
      break;
    case CTRL_MATRIX3_CLASS_ID:
      if (cid == kMatrix3Two) return 2;
      for (const Class_ID& listed : kMatrix3SubsPlusOne)
        if (cid == listed) return anim->NumSubs() + 1;
      break;
    default:
      break;
  }
  // List controllers have sub-anims plus child 0, as GeneralRule numbers them.
  if (cls.listController) return anim->NumSubs() + 1;
  // Sub-anims, then blocks, then child 0, matching GeneralRule's two ranges.
  return anim->NumSubs() + anim->NumParamBlocks() + 1;
}

int FindPathSub(Animatable** child, Animatable* anim, Animatable* parent, int number, const WStr& name,
                int paramIndex) {
  Animatable* dummy = nullptr;
  // The dummy lets a caller pass no child pointer; out is always reset to null first.
  Animatable*& out = child ? *child : dummy;
  out = nullptr;
  if (!anim) return -1;
  const PathClass cls = GetPathClass(anim);
  // The class is read once and shared by the count and every candidate.
  int count = GetNumPathSubs(anim, cls, parent, paramIndex);
  // Each child's item is compared with name where it is read: no copy of
  // it is made.
  auto matches = [&](int i, Animatable*& sub) {
    ItemAgainst sink(name);
    sub = PathChild(anim, cls, parent, i, sink, paramIndex);
    return sink.same;
  };
  Animatable* sub = nullptr;
  // The stored number is tried first; a name search follows only when it is out of range or its
  // item differs.
  if (number >= 0 && number < count && matches(number, sub)) {
    out = sub;
    return number;
  }
  // At a table level every item has the same token, so a name search would stop at item 0. A
  // number past the table fails instead.
  if (number >= count && paramIndex >= 0) return -1;
  // Each candidate runs its full rule; the lowest matching index wins.
  for (int i = 0; i < count; ++i) {
    if (matches(i, sub)) {
      out = sub;
      return i;
    }
  }
  return -1;
}

void GetRefAnimsOfAnim(Animatable* anim, Tab<RefAnim*>& out) {
  // Returning false keeps the search going, so every record is appended.
  FirstRefAnimOfAnim(anim, [&out](RefAnim* record) {
    out.Append(record);
    return false;
  });
}

BOOL HasRefAnims(Animatable* anim) {
  // Returning true stops at the first record found.
  return FirstRefAnimOfAnim(anim, [](RefAnim*) { return true; }) ? TRUE : FALSE;
}

namespace {

// Whether another record of record's owner records anim at the count
// numbers.
bool HasDuplicatePath(RefAnim* record, Animatable* anim, const int* numbers, int count) {
  // record itself and records of other owners are skipped. A match needs the same count and every
  // number equal.
  return FirstRefAnimOfAnim(anim, [&](RefAnim* other) {
           if (other == record || other->GetOwner() != record->GetOwner()) return false;
           const Tab<int>& own = other->PathNumbers();
           if (own.Count() != count) return false;
           for (int i = 0; i < count; ++i)
             if (own[i] != numbers[i]) return false;
           return true;
         }) != nullptr;
}

// FindAnimByPath's walk; found holds path.Count() numbers. The duplicate
// check is the caller's.
BOOL WalkPath(Animatable* root, const Tab<WStr*>& path, const Tab<int>& pathNumbers, Animatable*& anim,
              Animatable*& owner, int& subNum, int& paramIndex, int* found) {
  int n = path.Count();
  // keepOwner is true only at the last level, so a failed final step still reports which
  // animatable lacked the child.
  auto fail = [&](bool keepOwner) {
    anim = nullptr;
    if (!keepOwner) owner = nullptr;
    subNum = -1;
    return FALSE;
  };
  paramIndex = -1;
  owner = nullptr;
  // An empty path, or numbers that do not pair one to one with the items, fails at once.
  if (n == 0 || pathNumbers.Count() != n) return fail(false);
  anim = root;
  // An empty item compares as an empty text.
  static const WStr kNoItem;
  for (int i = 0; i < n; ++i) {
    if (!anim) return fail(false);
    Animatable* child = nullptr;
    const WStr* item = path[i];
    // owner is the animatable the current one was reached from, null at the first level, as the
    // numbering's parent.
    int index = FindPathSub(&child, anim, owner, pathNumbers[i], item ? *item : kNoItem, paramIndex);
    owner = anim;
    subNum = index;
    // subNum keeps the failing index (-1) and owner the last animatable reached.
    if (index < 0) return fail(i == n - 1);
    found[i] = index;
    // A table step leaves anim on the block; paramIndex = index - 1 because path child c of a
    // block is parameter c - 1.
    if (child && child == anim) {
      // A table parameter: its items are the next level. The index is the
      // one found, so a parameter that moved in the new file still leads to
      // its own table.
      paramIndex = index - 1;
    } else {
      // At the last level paramIndex is kept, so an item found in a table reports its table
      // parameter with owner as the block and subNum as the item index.
      if (i < n - 1) paramIndex = -1;
      anim = child;
    }
  }
  return TRUE;
}

}  // namespace

// ---- the record's path operations ----

BOOL RefAnim::FindAnimByPath(Animatable* root, const Tab<WStr*>& path, const Tab<int>& pathNumbers,
                             Animatable** animOut, Animatable** ownerOut, int* subNumOut, int* paramIndexOut,
                             Tab<int>* numbersOut) {
  Animatable* animLocal = nullptr;
  Animatable* ownerLocal = nullptr;
  int subNumLocal = -1;
  int paramIndexLocal = -1;
  Tab<int> numbersLocal;
  // Locals stand in for any null out pointer, so the walk can always write through a reference.
  Animatable*& anim = animOut ? *animOut : animLocal;
  Animatable*& owner = ownerOut ? *ownerOut : ownerLocal;
  int& subNum = subNumOut ? *subNumOut : subNumLocal;
  int& paramIndex = paramIndexOut ? *paramIndexOut : paramIndexLocal;
  Tab<int>& found = numbersOut ? *numbersOut : numbersLocal;

  const int n = path.Count();
  // Sized before the walk, which writes one found number per level straight into it.
  found.SetCount(n);
  if (!WalkPath(root, path, pathNumbers, anim, owner, subNum, paramIndex, n > 0 ? found.Addr(0) : nullptr))
    return FALSE;
  // A path that ends at a null child still succeeds, with no duplicate check.
  if (!anim) return TRUE;
  return IsDuplicatePath(anim, found) ? FALSE : TRUE;
}

BOOL RefAnim::GetAnimByPath(Animatable* root, Animatable** anim, Animatable** owner, int* subNum, int* paramIndex,
                            Tab<int>* numbers) {
  BOOL result = FindAnimByPath(root, PathItems(), PathNumbers(), anim, owner, subNum, paramIndex, numbers);
  // lastOperation_ is set whatever the result.
  lastOperation_ = REFANIM_OP_GET_ANIM_BY_PATH;
  return result;
}

BOOL RefAnim::LookUpOwnPath(Animatable* root, Animatable** anim, Animatable** owner, int* subNum, int* paramIndex,
                            FoundPathNumbers& numbers) {
  const Tab<WStr*>& path = PathItems();
  numbers.Reset(path.Count());
  // The out pointers are written through without checks, so all must be non-null.
  BOOL result = WalkPath(root, path, PathNumbers(), *anim, *owner, *subNum, *paramIndex, numbers.Data());
  // No kind answers duplicates its own way: the check IsDuplicatePath makes.
  if (result && *anim && HasDuplicatePath(this, *anim, numbers.Data(), numbers.Count())) result = FALSE;
  lastOperation_ = REFANIM_OP_GET_ANIM_BY_PATH;
  return result;
}

BOOL RefAnim::IsDuplicatePath(Animatable* anim, const Tab<int>& numbers) {
  // An empty numbers table passes a null array with count 0.
  return HasDuplicatePath(this, anim, numbers.Count() > 0 ? &numbers[0] : nullptr, numbers.Count());
}

void RefAnim::HoldPathByNumber() {
  // Outside a hold nothing is recorded; called before the numbers change, it saves the numbers an
  // undo returns to.
  if (!theHold.Holding()) return;
  theHold.Put(new PathByNumberRestore(this, PathNumbers()));
}

// ---- undo of path numbers ----

PathByNumberRestore::PathByNumberRestore(RefAnim* record, const Tab<int>& atHold)
    : undoNumbers_(atHold), record_(record) {}

void PathByNumberRestore::Restore(int isUndo) {
  RefAnim* record = record_.Get();
  if (!record) return;
  // The current numbers are saved as the redo numbers before the held ones are put back.
  if (isUndo) redoNumbers_ = record->GetPathByNumber();
  record->SetPathByNumber(undoNumbers_, FALSE);
}

void PathByNumberRestore::Redo() {
  RefAnim* record = record_.Get();
  if (!record) return;
  // A record already gone makes redo do nothing, as in Restore.
  record->SetPathByNumber(redoNumbers_, FALSE);
}
