// The classifier branches on the superclass first, so that only the class
// lists of one superclass are compared; the path-child count is asked only
// where a rule needs it. The first rule that matches decides.
#include "refanim/KindClassifier.h"

#include <initializer_list>

#include "Control.h"
#include "INode.h"
#include "ParamBlock2.h"
#include "ParticleFlow.h"
#include "core/AnimCasts.h"
#include "core/ClassTests.h"
#include "refanim/SubAnimPaths.h"

namespace {

using Ids = std::initializer_list<Class_ID>;

// These ids are only ever passed to GetInterface; the rules test whether the answer is non-null.
constexpr Interface_ID kCATControlInterface(0x00D83DC1, 0x4C851B6C);
constexpr Interface_ID kLayerControlInterface(0x434D7627, 0xA25E6E26);
constexpr Interface_ID kWithRefsControlInterface(0x25CE0F5C, 0x6C303D2F);
constexpr Interface_ID kPFTestInterface(0x74F93D02, 0x1EB34500);
constexpr Interface_ID kRealWorldMapSizeInterface(0x09FF44EF, 0x6C050704);

// Used in three places. A helper of this class is the PF event kind in ClassifyUncopyable. A
// parameter block 2 whose geometry or helper parent has this class is the second block variant.
constexpr Class_ID kPFEventClassID(0x74F93B03, 0x1EB34300);

// Float controllers of these classes are descend-only in ClassifyReplaceableController. Many of
// the same ids also sit in kFloatParents, so parameter blocks 2 hanging from them are descend-only
// as well.
const Ids kFloatDescendOnly = {
    Class_ID(0x742D30AC, 0x37984F09), Class_ID(0x43BF76AC, 0x60AB5707), Class_ID(0x4CEB45BD, 0x0B9C062E),
    Class_ID(0x507514E5, 0x30B07FAD), Class_ID(0x0EC62904, 0x185A28DC), Class_ID(0x453F7278, 0x4B8E1DFD),
    Class_ID(0x74B50FD8, 0x07AD665E), Class_ID(0x04A420B7, 0x7A142AEE), Class_ID(0x0B5E496B, 0x15363635),
    Class_ID(0x46606ABF, 0x002D3676), Class_ID(0x40534BDC, 0x3AE34B58), Class_ID(0x265E07A8, 0x0D281541),
    Class_ID(0x2A234435, 0x750465F5), Class_ID(0x63785366, 0x6D970288), Class_ID(0x18E02664, 0x21D309C3),
};

// Compared with a parameter block 2's float-controller parent, after the one parent class that
// gets the plain block kind. The 0x7FA7544B and 0x7C125BF5 entries are controllers that
// ClassifyReplaceableController skips, yet blocks under them are still descend-only.
const Ids kFloatParents = {
    Class_ID(0x4CEB45BD, 0x0B9C062E), Class_ID(0x0EC62904, 0x185A28DC), Class_ID(0x74B50FD8, 0x07AD665E),
    Class_ID(0x7C125BF5, 0x3A880ECE), Class_ID(0x04A420B7, 0x7A142AEE), Class_ID(0x0B5E496B, 0x15363635),
    Class_ID(0x46606ABF, 0x002D3676), Class_ID(0x40534BDC, 0x3AE34B58), Class_ID(0x7FA7544B, 0x711A51EA),
    Class_ID(0x265E07A8, 0x0D281541), Class_ID(0x2A234435, 0x750465F5), Class_ID(0x63785366, 0x6D970288),
    Class_ID(0x18E02664, 0x21D309C3),
};

// Compared with the class of sub-anim 2 of one Point3 controller class; a match makes that
// controller descend-only.
const Ids kPoint3ListSubClasses = {
    Class_ID(0x0EC62904, 0x185A28DC), Class_ID(0x74B50FD8, 0x07AD665E), Class_ID(0x04A420B7, 0x7A142AEE),
    Class_ID(0x40534BDC, 0x3AE34B58), Class_ID(0x2A234435, 0x750465F5), Class_ID(0x63785366, 0x6D970288),
    Class_ID(0x7FA7544B, 0x711A51EA),
};

// Modifiers of these classes are the point-modifier kind. ClassifyModifier tests this list before
// any other id, so it wins over every later modifier rule.
const Ids kPointModifiers = {
    Class_ID(0x79AA6E1D, 0x71A075B7),
    Class_ID(0x4DBE3132, 0x614357B9),
    Class_ID(0x60, 0),
    Class_ID(0x02DF2E3A, 0x72BA4E1F),
    Class_ID(0x7CE5206B, 0x31181505),
    Class_ID(0x19592732, 0x03407A7A),
    Class_ID(0x73D8FF93, 0),
    Class_ID(0x53446, 0x7145),
    Class_ID(0x98F37A63, 0x3FFE9BCA),
    Class_ID(0x8AB36CC5, 0x82D7FE74),
    Class_ID(0x21325596, 0x2CD10BD8),
    Class_ID(0x21325596, 0x2CD10BD9),
    Class_ID(0x21325596, 0x2CD10BD0),
    Class_ID(0x70, 0),
    Class_ID(0x4AA52AE3, 0x35CA1CDE),
    Class_ID(0x50, 0),
};

// Linear scan; an empty list never matches. Order within a list does not matter, only which rule
// asks first.
bool In(const Class_ID& cid, Ids ids) {
  for (const Class_ID& id : ids)
    if (cid == id) return true;
  return false;
}

// Null-safe, so a missing parent can be passed directly.
bool IsNode(Animatable* a) { return a && a->SuperClassID() == BASENODE_CLASS_ID; }

// Needs a non-null animatable; every caller passes the subject itself.
bool HasCATControlInterface(Animatable* anim) { return anim->GetInterface(kCATControlInterface) != nullptr; }

ReferenceMaker* AsMaker(Animatable* a) { return AsRefMaker(a); }

// False both for an animatable that is not a reference maker and for a maker that holds no
// reference at the moment.
bool HoldsAnyReference(Animatable* anim) {
  ReferenceMaker* maker = AsMaker(anim);
  return maker && HasAnyReference(maker);
}

// What the rules ask of the animatable itself, asked once: its class (as
// the path numbering reads it) and its controller interface.
struct Subject {
  // The rules read the subject's superclass and class id from cls rather than asking the
  // animatable, while parents are always asked directly.
  Animatable* anim;
  // Held by reference, so a Subject must not outlive the PathClass it was built from;
  // GetRefAnimKind builds it on its own stack frame.
  const PathClass& cls;
  // Null when the subject answers no controller interface; the rules use it as their
  // is-a-controller test.
  Control* ctrl;
};

// Both zero and exactly one path child count as not more than one.
bool MoreThanOnePathChild(const Subject& s, Animatable* parent) {
  return GetNumPathSubs(s.anim, s.cls, parent, -1) > 1;
}

// Decides by whether the animatable can make references at all, unlike WithRefsOrPlain, which
// needs a reference held now. For example, a reference maker holding none is with-refs here but
// plain there.
int WithRefsOrNone(Animatable* anim) { return anim->IsRefMaker() ? REFANIM_KIND_WITHREFS : REFANIM_KIND_NONE; }

int WithRefsOrPlain(Animatable* anim) { return HoldsAnyReference(anim) ? REFANIM_KIND_WITHREFS : REFANIM_KIND_PLAIN; }

// Whether a node's object is a Particle Flow test.
bool IsPFTestNode(Animatable* parent) {
  // The parent must be confirmed as a node before the cast, which goes through ReferenceTarget
  // because the node arrives as an Animatable.
  if (!IsNode(parent)) return false;
  auto* node = static_cast<INode*>(static_cast<ReferenceTarget*>(parent));
  Object* pf = GetPFObject(node->GetObjectRef());
  // False when the node's object resolves to no PF object, or when that object lacks the PF test
  // interface.
  return pf && pf->GetInterface(kPFTestInterface);
}

int GetPblock2Kind(Animatable* owner) {
  SClass_ID sc = owner->SuperClassID();
  Class_ID cid = owner->ClassID();
  if (sc == CUST_ATTRIB_CLASS_ID) return REFANIM_KIND_PBLOCK2_VARIANT1;
  // These position and rotation owner classes are the ones ClassifyReplaceableController calls
  // constraints, so their blocks take the second variant. Any other owner gets the plain block
  // kind.
  if (sc == CTRL_POSITION_CLASS_ID && In(cid, {Class_ID(0x2011, 0), Class_ID(0x2019, 0)}))
    return REFANIM_KIND_PBLOCK2_VARIANT2;
  if (sc == CTRL_ROTATION_CLASS_ID && In(cid, {Class_ID(0x2020, 0), Class_ID(0x2021, 0)}))
    return REFANIM_KIND_PBLOCK2_VARIANT2;
  return REFANIM_KIND_PBLOCK2;
}

// Steps 3 to 6: an animatable that cannot be copied.
int ClassifyUncopyable(const Subject& s, Animatable* parent) {
  Animatable* anim = s.anim;
  const SClass_ID sc = s.cls.superClass;
  const Class_ID& cid = s.cls.classId;
  if (s.ctrl) {
    // Three specific controllers, one each of float, Point3 and rotation, are location-dependent
    // only when they hang from a parameter block 2 whose owner has one given class. Under any
    // other parent they are none.
    if ((sc == CTRL_FLOAT_CLASS_ID && cid == Class_ID(0x72930021, 0x06951211)) ||
        (sc == CTRL_POINT3_CLASS_ID && cid == Class_ID(0x69F672C0, 0x27927AFA)) ||
        (sc == CTRL_ROTATION_CLASS_ID && cid == Class_ID(0x19357028, 0x428C5294))) {
      if (parent && parent->SuperClassID() == PARAMETER_BLOCK2_CLASS_ID) {
        // The dynamic_cast covers a parent that reports the block superclass without being an
        // IParamBlock2. A failed cast or a missing owner leads to none.
        auto* pb = dynamic_cast<IParamBlock2*>(parent);
        ReferenceMaker* owner = pb ? GetPBlockOwner(pb) : nullptr;
        if (owner && owner->ClassID() == Class_ID(0x848361CB, 0x913CC083)) return REFANIM_KIND_LOCDEP;
      }
      return REFANIM_KIND_NONE;
    }
    // Order decides ties: the two biped ids come first, then the CAT interface test, which also
    // needs a node parent, then the XRef and IK ids. The factory answers the IK kind by arming its
    // guard and returning no record.
    if (sc == CTRL_MATRIX3_CLASS_ID) {
      if (cid == Class_ID(0x9156, 0)) return REFANIM_KIND_BIP;
      if (cid == Class_ID(0x9154, 0)) return REFANIM_KIND_BIPCTRL;
      if (HasCATControlInterface(anim) && IsNode(parent)) return REFANIM_KIND_CATCTRL;
      if (cid == Class_ID(0x32FB4637, 0x65FD482B)) return REFANIM_KIND_XREF;
      if (cid == Class_ID(0xBE380A31, 0x310DC9E4)) return REFANIM_KIND_IK;
    }
    // Reached by every uncopyable controller that no earlier rule claimed, whatever its
    // superclass, including matrix controllers with other ids.
    if (anim->GetInterface(kLayerControlInterface)) return REFANIM_KIND_LAYERCTRL;
    if (anim->GetInterface(kWithRefsControlInterface)) return REFANIM_KIND_WITHREFS;
  }
  // Asked of any uncopyable animatable, whether it is a controller or not.
  if (sc == GEOMOBJECT_CLASS_ID && cid == Class_ID(0x50320C9A, 0)) return REFANIM_KIND_PFSOURCE;
  if (sc == HELPER_CLASS_ID) {
    if (cid == kPFEventClassID) return REFANIM_KIND_PFEVENT;
    // A helper is a PF test only when its node parent's object is one and the helper itself
    // resolves to a PF object with the test interface. Any other helper falls to the end.
    if (IsPFTestNode(parent)) {
      auto* obj = dynamic_cast<Object*>(anim);
      Object* pf = obj ? GetPFObject(obj) : nullptr;
      if (pf && pf->GetInterface(kPFTestInterface)) return REFANIM_KIND_PFTEST;
    }
  }
  if (sc == CUST_ATTRIB_CLASS_ID) return REFANIM_KIND_CA;
  return REFANIM_KIND_DESCEND_ONLY;
}

// Step 8's table of replaceable controllers; 0 when nothing matched (the
// caller goes on with the controller tail).
int ClassifyReplaceableController(const Subject& s, Animatable* parent, bool& matched) {
  // matched starts true so that each return inside the switch reports a match; only the breaks
  // reach the end, which sets it false. Callers must read matched, not the returned 0.
  matched = true;
  Animatable* anim = s.anim;
  const SClass_ID sc = s.cls.superClass;
  const Class_ID& cid = s.cls.classId;
  switch (sc) {
    case CTRL_FLOAT_CLASS_ID:
      if (cid == Class_ID(0xFF5826DB, 0)) return REFANIM_KIND_WITHREFS;
      if (cid == Class_ID(0x717D7D1F, 0x124C173B)) return REFANIM_KIND_REACTION;
      if (cid == Class_ID(0x87A6DF24, 0)) return REFANIM_KIND_INDEPREFS;
      if (cid == Class_ID(0x17127E3E, 0)) return REFANIM_KIND_LOCDEP;
      if (In(cid, kFloatDescendOnly)) return REFANIM_KIND_DESCEND_ONLY;
      if (In(cid, {Class_ID(0x7FA7544B, 0x711A51EA), Class_ID(0x7C125BF5, 0x3A880ECE)})) return REFANIM_KIND_SKIP;
      if (cid == Class_ID(0x094E2D9C, 0x02C702B5)) return REFANIM_KIND_DESCEND_ONLY;
      break;
    case CTRL_POINT3_CLASS_ID:
      // For this Point3 class the third sub-anim decides. With fewer than three subs, or another
      // class in that slot, the break skips the remaining Point3 ids and leaves the controller to
      // the tail.
      if (cid == Class_ID(0x118F7E02, 0xFEEE238B)) {
        Animatable* sub = anim->NumSubs() > 2 ? anim->SubAnim(2) : nullptr;
        if (sub && In(sub->ClassID(), kPoint3ListSubClasses)) return REFANIM_KIND_DESCEND_ONLY;
        break;
      }
      if (cid == Class_ID(0x19080908, 0x3B617839)) return REFANIM_KIND_REACTION;
      if (cid == Class_ID(0x87A6DF26, 0)) return REFANIM_KIND_INDEPREFS;
      if (cid == Class_ID(0x275C1AC1, 0x08B45EE2)) return REFANIM_KIND_DESCEND_ONLY;
      if (cid == Class_ID(0xFF4826DC, 0)) return REFANIM_KIND_WITHREFS;
      break;
    case CTRL_MATRIX3_CLASS_ID:
      // The same class is descend-only under one parent class and PRS anywhere else, including
      // under a null parent.
      if (cid == Class_ID(0x2005, 0))
        return parent && parent->ClassID() == Class_ID(0x18D026A1, 0x347D1CF3) ? REFANIM_KIND_DESCEND_ONLY
                                                                               : REFANIM_KIND_PRS;
      if (cid == Class_ID(0x873FE764, 0xAABE8601)) return REFANIM_KIND_LINKCTRL;
      if (cid == Class_ID(0x2006, 0)) return REFANIM_KIND_INDEPREFS;
      if (cid == Class_ID(0x32FB4637, 0x65FD482B)) return REFANIM_KIND_XREF;
      if (In(cid, {Class_ID(0x1EDD686D, 0x45A56EB3), Class_ID(0x2DE70807, 0x3973713A)})) return REFANIM_KIND_SKIP;
      if (cid == Class_ID(0x6E341CBA, 0x6F9C52CA)) return REFANIM_KIND_LOCDEP;
      // Only under a node; elsewhere this class matches nothing here and goes to the controller
      // tail.
      if (cid == Class_ID(0x615B56E4, 0x5F0E6032) && IsNode(parent)) return REFANIM_KIND_LINKTM;
      break;
    case CTRL_POSITION_CLASS_ID:
      if (cid == Class_ID(0x118F7E02, 0xFFEE238A)) return REFANIM_KIND_LOCDEP;
      if (In(cid, {Class_ID(0x2019, 0), Class_ID(0x2011, 0)})) return REFANIM_KIND_CONSTRAINT;
      if (cid == Class_ID(0x7AC5CAE4, 0x904A56B3)) return REFANIM_KIND_REACTION;
      if (cid == Class_ID(0x87A6DF25, 0)) return REFANIM_KIND_INDEPREFS;
      if (In(cid, {Class_ID(0xE8334011, 0xAEB330C8), Class_ID(0xFF8826DE, 0), Class_ID(0x79697D2A, 0xF2B8A1C8)}))
        return REFANIM_KIND_WITHREFS;
      break;
    case CTRL_ROTATION_CLASS_ID:
      if (cid == Class_ID(0x2012, 0)) return REFANIM_KIND_EULER;
      if (In(cid, {Class_ID(0x2020, 0), Class_ID(0x2021, 0)})) return REFANIM_KIND_CONSTRAINT;
      if (cid == Class_ID(0x2A8734EB, 0x57F47DA6)) return REFANIM_KIND_REACTION;
      if (cid == Class_ID(0x87A6DF27, 0)) return REFANIM_KIND_INDEPREFS;
      if (In(cid, {Class_ID(0x67A81CF9, 0x79C62151), Class_ID(0x1D1A667C, 0x206521F1)})) return REFANIM_KIND_SKIP;
      if (cid == Class_ID(0xFF7826DF, 0)) return REFANIM_KIND_WITHREFS;
      break;
    case CTRL_SCALE_CLASS_ID:
      if (cid == Class_ID(0x118F7C01, 0xFEEE238B)) return REFANIM_KIND_LOCDEP;
      if (cid == Class_ID(0x13C4451C, 0x2CCB3388)) return REFANIM_KIND_REACTION;
      if (cid == Class_ID(0x87A6DF28, 0)) return REFANIM_KIND_INDEPREFS;
      if (cid == Class_ID(0xFF6826DA, 0)) return REFANIM_KIND_WITHREFS;
      break;
    default:
      break;
  }
  matched = false;
  return 0;
}

// Step 9.
int ClassifyControllerTail(const Subject& s, Animatable* parent) {
  // A list controller, as the path class marks it, is settled before any path children are
  // counted.
  if (s.cls.listController) return REFANIM_KIND_LISTCTRL;
  // For example, a maker with two path children is with-refs while a non-maker with two is none.
  // With one path child, a controller holding a reference is with-refs and one holding none is
  // plain.
  if (MoreThanOnePathChild(s, parent)) return WithRefsOrNone(s.anim);
  return WithRefsOrPlain(s.anim);
}

// Step 11.
int ClassifyObjectTail(const Subject& s, Animatable* parent) {
  // Unlike the controller tail, more than one path child gives none here, even for a reference
  // maker.
  if (MoreThanOnePathChild(s, parent)) return REFANIM_KIND_NONE;
  return WithRefsOrPlain(s.anim);
}

// The first match wins. Several ids here line up with ClassifyParamBlock2: blocks under the
// classes given the Boolean and TextPlus kinds take the second variant, and blocks under the
// Forest and RailClone classes take the first.
int ClassifyGeomObject(Animatable* anim, const Class_ID& cid) {
  if (In(cid, {Class_ID(0x1BF8338D, 0x192F6098), Class_ID(0xE44F10B3, 0), Class_ID(0x1030, 0),
               Class_ID(0x76A11646, 0x12A822FB)}))
    return REFANIM_KIND_POINTOBJ;
  if (cid == Class_ID(0x28BF6E8D, 0x2ECCA840)) return REFANIM_KIND_LOCDEP;
  if (cid == Class_ID(0x9125, 0)) return REFANIM_KIND_NONE;
  if (cid == Class_ID(0x7BC209AF, 0x01BBAC5F)) return REFANIM_KIND_BOOLEAN;
  if (In(cid, {Class_ID(0x5C2417BD, 0x44050964), Class_ID(0x42567B96, 0x4E9C1AED), Class_ID(0x6A877C03, 0x67947186),
               Class_ID(0x31CEA620, 0x2257F993), Class_ID(0x1D121A84, 0x64994009), Class_ID(0x10B0, 0),
               Class_ID(0x367E33EF, 0x07C0670C), Class_ID(0x51DB4F2F, 0x1C596B1A)}))
    return REFANIM_KIND_INDEPREFS;
  if (cid == Class_ID(0x6C3600A5, 0x11634EB8)) return REFANIM_KIND_TEXTPLUS;
  if (cid == Class_ID(0x1AB13757, 0x12365B98)) return REFANIM_KIND_INDEPREFS;
  if (cid == Class_ID(0x74F93B02, 0x1EB34300)) return REFANIM_KIND_SKIP;
  if (cid == Class_ID(0x2A730CDB, 0x746B394F)) return REFANIM_KIND_LOCDEP;
  if (cid == Class_ID(0x79FE41C2, 0x1D7B4FB1)) return REFANIM_KIND_FOREST;
  if (cid == Class_ID(0x39712DEF, 0x10A72959)) return REFANIM_KIND_RAILCLONE;
  if (In(cid, {Class_ID(0x2E6A0C09, 0x43D5C9C0), Class_ID(0x73DC4833, 0x65C93CAA)})) return REFANIM_KIND_NONE;
  if (cid == Class_ID(0x2A723864, 0x7F603F64)) return REFANIM_KIND_LOCDEP;
  if (cid == Class_ID(0x87D987F4, 0xBE7C7E52)) return REFANIM_KIND_POINTOBJ;
  // The map-size interface is tried only after every listed id, so a listed class that also has
  // the interface keeps its listed kind.
  if (anim->GetInterface(kRealWorldMapSizeInterface)) return REFANIM_KIND_RWMS;
  // Any other geometry is with-refs if it can make references, and none otherwise.
  return WithRefsOrNone(anim);
}

int ModifierWithoutSubs(Animatable* anim) {
  // Chosen by the references held at the moment: at least one gives the with-refs modifier kind,
  // none gives the plain modifier kind.
  return HoldsAnyReference(anim) ? REFANIM_KIND_WITHREFSMOD : REFANIM_KIND_MOD;
}

// Tested in order: the point list, then single ids, then the sub-anim test. A modifier without
// sub-anims is the plain modifier kind unless it holds a reference. A modifier with sub-anims is
// never the plain modifier kind; it is the map-size kind only if it has that interface.
int ClassifyModifier(Animatable* anim, const Class_ID& cid) {
  if (In(cid, kPointModifiers)) return REFANIM_KIND_POINTMOD;
  if (cid == Class_ID(0x0095C723, 0x00015666)) return REFANIM_KIND_SKIN;
  if (cid == Class_ID(0x17BB6854, 0xA5CBA2A3)) return REFANIM_KIND_MORPHER;
  if (cid == Class_ID(0xC4D33, 0)) return REFANIM_KIND_LINKEDXFORM;
  if (In(cid, {Class_ID(0x67C1CD47, 0x7782F878), Class_ID(0x0EE23DE9, 0xFA432946)})) return REFANIM_KIND_CLOTH;
  if (cid == Class_ID(0x7A4202D0, 0x11961722)) return REFANIM_KIND_BEVELPROFILE;
  if (cid == Class_ID(0x270F1FE3, 0x03B14999)) return REFANIM_KIND_LOCDEP;
  if (cid == Class_ID(0xE11, 0)) return REFANIM_KIND_DATACHANNEL;
  // This id also appears in ClassifyObject's default branch, where an animatable of any unlisted
  // superclass gives with-refs instead of the modifier kind.
  if (cid == Class_ID(0x100, 0)) return REFANIM_KIND_WITHREFSMOD;
  if (HasNoSubAnims(anim)) return ModifierWithoutSubs(anim);
  return anim->GetInterface(kRealWorldMapSizeInterface) ? REFANIM_KIND_RWMS : REFANIM_KIND_WITHREFSMOD;
}

// Step 12: a parameter block 2, by the animatable it hangs from.
int ClassifyParamBlock2(Animatable* parent) {
  // A block met without its parent has no rule of its own; it is treated
  // as a block of an owner of no listed kind.
  if (!parent) return REFANIM_KIND_PBLOCK2;
  // Each case returns only for its listed parent classes. A break goes on to the list-controller
  // test and then to GetPblock2Kind.
  Class_ID pcid = parent->ClassID();
  switch (parent->SuperClassID()) {
    case CUST_ATTRIB_CLASS_ID:
      return REFANIM_KIND_PBLOCK2_VARIANT1;
    case GEOMOBJECT_CLASS_ID:
      if (In(pcid, {Class_ID(0x7BC209AF, 0x01BBAC5F), Class_ID(0x6C3600A5, 0x11634EB8), kPFEventClassID}))
        return REFANIM_KIND_PBLOCK2_VARIANT2;
      if (In(pcid, {Class_ID(0x79FE41C2, 0x1D7B4FB1), Class_ID(0x39712DEF, 0x10A72959)}))
        return REFANIM_KIND_PBLOCK2_VARIANT1;
      break;
    case LIGHT_CLASS_ID:
      if (In(pcid, {Class_ID(0x2EAF2F07, 0x7EC44F31), Class_ID(0x3C5575A1, 0x5FD602DF)}))
        return REFANIM_KIND_PBLOCK2_OBJECT;
      break;
    case HELPER_CLASS_ID:
      if (pcid == kPFEventClassID) return REFANIM_KIND_PBLOCK2_VARIANT2;
      break;
    case REF_TARGET_CLASS_ID:
      if (In(pcid,
             {Class_ID(0x6E4253A3, 0x7FFA3373), Class_ID(0x1D473A0E, 0x3B151C9D), Class_ID(0x0BC975DD, 0x6E1A1AE5)}))
        return REFANIM_KIND_DESCEND_ONLY;
      break;
    case OSM_CLASS_ID:
      if (pcid == Class_ID(0xE11, 0)) return REFANIM_KIND_PBLOCK2_VARIANT2;
      break;
    case CTRL_FLOAT_CLASS_ID:
      // This parent class gets the plain block kind before the kFloatParents test, although as a
      // controller it is location-dependent.
      if (pcid == Class_ID(0x17127E3E, 0)) return REFANIM_KIND_PBLOCK2;
      if (In(pcid, kFloatParents)) return REFANIM_KIND_DESCEND_ONLY;
      break;
    case CTRL_POINT3_CLASS_ID:
      if (pcid == Class_ID(0x275C1AC1, 0x08B45EE2)) return REFANIM_KIND_DESCEND_ONLY;
      break;
    case CTRL_MATRIX3_CLASS_ID:
      if (In(pcid,
             {Class_ID(0x1EDD686D, 0x45A56EB3), Class_ID(0x2DE70807, 0x3973713A), Class_ID(0x542E413E, 0x08241AA2),
              Class_ID(0x485A734C, 0x795557CC), Class_ID(0x1ADF2684, 0x2E3B60D2)}))
        return REFANIM_KIND_DESCEND_ONLY;
      break;
    case CTRL_ROTATION_CLASS_ID:
      if (In(pcid, {Class_ID(0x67A81CF9, 0x79C62151), Class_ID(0x1D1A667C, 0x206521F1)}))
        return REFANIM_KIND_DESCEND_ONLY;
      break;
    default:
      break;
  }
  // A list-controller parent takes the second variant, ahead of the owner rules in GetPblock2Kind.
  if (IsListController(parent)) return REFANIM_KIND_PBLOCK2_VARIANT2;
  return GetPblock2Kind(parent);
}

// Step 10: an animatable that can be copied and is no controller.
int ClassifyObject(const Subject& s, Animatable* parent) {
  Animatable* anim = s.anim;
  const Class_ID& cid = s.cls.classId;
  switch (s.cls.superClass) {
    case BASENODE_CLASS_ID:
      return REFANIM_KIND_NODE;
    case GEN_DERIVOB_CLASS_ID:
      // A derived object directly under a node gets its own kind, which has no case in the factory
      // and so yields no record there.
      return IsNode(parent) ? REFANIM_KIND_NODE_DERIVOBJ : REFANIM_KIND_DERIVOBJ;
    case PARAMETER_BLOCK_CLASS_ID:
      return REFANIM_KIND_PBLOCK;
    case GEOMOBJECT_CLASS_ID:
      return ClassifyGeomObject(anim, cid);
    case CAMERA_CLASS_ID:
      return REFANIM_KIND_CAM;
    case LIGHT_CLASS_ID:
      // One light class is plain; every other light is the standard-light kind.
      return cid == Class_ID(0x27D93542, 0x76F965B2) ? REFANIM_KIND_PLAIN : REFANIM_KIND_STDLIGHT;
    case SHAPE_CLASS_ID:
      if (In(cid, {Class_ID(0x76A11646, 0x12A822FB), Class_ID(0x1040, 0)})) return REFANIM_KIND_POINTOBJ;
      if (cid == Class_ID(0x1993, 0)) return REFANIM_KIND_TEXT;
      if (cid == Class_ID(0x6B963D5F, 0x6E243528)) return REFANIM_KIND_BOOLEAN;
      // Any other shape is the map-size kind without asking for the interface, unlike geometry,
      // which checks for it.
      return REFANIM_KIND_RWMS;
    case HELPER_CLASS_ID:
      if (In(cid, {Class_ID(0x74F93B07, 0x1EB34300), Class_ID(0x74F93B01, 0x1EB34300)})) return REFANIM_KIND_SKIP;
      if (In(cid, {Class_ID(0x2013, 0), Class_ID(0x876234, 0)})) return REFANIM_KIND_LOCDEP;
      if (cid == Class_ID(0x6E34B493, 0xE3C48E41)) return REFANIM_KIND_CONTAINER;
      // A helper not listed is with-refs if it can make references, and none otherwise.
      return WithRefsOrNone(anim);
    case SYSTEM_CLASS_ID:
      if (cid == Class_ID(0x92AAB38C, 0)) return REFANIM_KIND_XREF;
      return ClassifyObjectTail(s, parent);
    case PARAMETER_BLOCK2_CLASS_ID:
      return ClassifyParamBlock2(parent);
    case REF_MAKER_CLASS_ID:
      if (In(cid, {Class_ID(0x4096218C, 0x1BB8133C), Class_ID(0x4DDC1551, 0x118452EB)}))
        return REFANIM_KIND_PLAIN_REPLACE_ALWAYS;
      if (cid == Class_ID(0x5DDB3626, 0x23B708DB)) return REFANIM_KIND_DESCEND_ONLY;
      if (cid == Class_ID(0x5F2D3A0A, 0x4BE75269)) return REFANIM_KIND_WITHREFS;
      if (cid == Class_ID(0x14585773, 0x483A7DCF)) return REFANIM_KIND_SKIP;
      // Unlisted reference makers go to the object tail, where more than one path child means
      // none.
      return ClassifyObjectTail(s, parent);
    case REF_TARGET_CLASS_ID:
      if (cid == Class_ID(0x46D56AA8, 0x1A0703D4)) return REFANIM_KIND_PLAIN;
      return ClassifyObjectTail(s, parent);
    case OSM_CLASS_ID:
      return ClassifyModifier(anim, cid);
    case WSM_CLASS_ID:
      if (cid == Class_ID(0x370F1FE3, 0x03B14999)) return REFANIM_KIND_LOCDEP;
      // A space-warp modifier without sub-anims follows the same rule as a modifier without
      // sub-anims; one with sub-anims is always the with-refs modifier kind.
      if (HasNoSubAnims(anim)) return ModifierWithoutSubs(anim);
      return REFANIM_KIND_WITHREFSMOD;
    case WSM_OBJECT_CLASS_ID:
      if (In(cid, {Class_ID(0x67EA40B3, 0xFE7A30C4), Class_ID(0xFA4700BE, 0xBBE85051)})) return REFANIM_KIND_POINTOBJ;
      return WithRefsOrNone(anim);
    case MATERIAL_CLASS_ID:
      if (cid == Class_ID(0x200, 0)) return REFANIM_KIND_MULTISUBMTL;
      if (cid == Class_ID(0x4B9937E0, 0x3A1C3DA4)) return REFANIM_KIND_WITHREFS;
      if (cid == Class_ID(0x272C0D4B, 0x432A414B)) return REFANIM_KIND_XREF;
      // Several path children make a material its own kind; one or none falls to with-refs or
      // plain according to the references it holds.
      if (MoreThanOnePathChild(s, parent)) return REFANIM_KIND_MTL;
      return WithRefsOrPlain(anim);
    case TEXMAP_CLASS_ID:
      if (cid == Class_ID(0x4C693CD7, 0x05FC76AC)) return REFANIM_KIND_PLAIN;
      if (cid == Class_ID(0x6EC3730C, 0)) return REFANIM_KIND_WITHREFS;
      // Same rule as for materials: several path children give the texmap kind, otherwise held
      // references decide.
      if (MoreThanOnePathChild(s, parent)) return REFANIM_KIND_TEXMAP;
      return WithRefsOrPlain(anim);
    default:
      // Superclasses with no case: two class ids are caught here, and everything else goes to the
      // object tail.
      if (cid == Class_ID(0x1200, 0)) return REFANIM_KIND_SKIP;
      if (cid == Class_ID(0x100, 0)) return REFANIM_KIND_WITHREFS;
      return ClassifyObjectTail(s, parent);
  }
}

}  // namespace

// A null animatable gives none. The path class is computed here once and passed on, so a caller
// that already holds it can use the other overload instead.
int GetRefAnimKind(Animatable* anim, Animatable* parent) {
  if (!anim) return REFANIM_KIND_NONE;
  return GetRefAnimKind(anim, GetPathClass(anim), parent);
}

// cls must describe anim, since every rule reads the subject's superclass and id from it.
int GetRefAnimKind(Animatable* anim, const PathClass& cls, Animatable* parent) {
  if (!anim) return REFANIM_KIND_NONE;
  // ctrl is null for anything that answers no I_CONTROL interface.
  const Subject s{anim, cls, static_cast<Control*>(anim->GetInterface(I_CONTROL))};
  // Copyability is asked first, so an uncopyable animatable never meets the skip id, the
  // replaceable test or the object rules.
  if (!anim->CanCopyAnim()) return ClassifyUncopyable(s, parent);
  const Class_ID& cid = cls.classId;
  // This class id is skipped before any superclass rule, whether or not it is a controller.
  if (cid == Class_ID(0xFFFFFFFF, 0)) return REFANIM_KIND_SKIP;
  if (Control* ctrl = s.ctrl) {
    // A non-replaceable controller of any superclass other than matrix is descend-only. A matrix
    // one is CAT-controller or CAT kind only under a node, IK for one id under any parent, and
    // descend-only otherwise.
    if (!ctrl->IsReplaceable()) {
      if (cls.superClass != CTRL_MATRIX3_CLASS_ID) return REFANIM_KIND_DESCEND_ONLY;
      if (IsNode(parent)) {
        if (HasCATControlInterface(anim)) return REFANIM_KIND_CATCTRL;
        if (cid == Class_ID(0x022D5030, 0x4344191C)) return REFANIM_KIND_CAT;
      }
      // This copyable IK id differs from the uncopyable one in ClassifyUncopyable, but both give
      // the IK kind.
      if (cid == Class_ID(0x0E6F5815, 0x717F99A4)) return REFANIM_KIND_IK;
      return REFANIM_KIND_DESCEND_ONLY;
    }
    // A replaceable controller goes through the table first and reaches the tail only when nothing
    // there matched.
    bool matched = false;
    int kind = ClassifyReplaceableController(s, parent, matched);
    if (matched) return kind;
    return ClassifyControllerTail(s, parent);
  }
  // Every copyable animatable that is not a controller is settled by its superclass in
  // ClassifyObject.
  return ClassifyObject(s, parent);
}
