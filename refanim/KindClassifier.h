// The kind classifier: one stateless decision over an animatable's
// superclass, class, interfaces and a few host queries that says whether
// the animatable gets a RefAnim record, of which class, whether the owner's
// walk goes on into its path children, and what happens when the user
// replaced it. As a rule a kind code is the first part of the record
// class's Class_ID; its high bits double as behaviour bits.
#pragma once

class Animatable;
struct PathClass;

// Behaviour bits of a kind code.
constexpr int REFANIM_KIND_F_RECORD = 0x10000;               // the animatable gets a record
constexpr int REFANIM_KIND_F_DESCEND = 0x20000;              // the walk visits all path children
constexpr int REFANIM_KIND_F_RECORD_REPLACED = 0x40000;      // a replacing animatable gets a record
constexpr int REFANIM_KIND_F_OWN_CLASS_REPLACED = 0x80000;   // ... of this kind, else a plain one
constexpr int REFANIM_KIND_F_REPLACE_ALWAYS = 0x100000;      // the record's replace-always field
constexpr int REFANIM_KIND_F_NO_REPLACED_RECORD = 0x200000;  // a replacing animatable gets none

// Kinds without a record class, and the special ones.
constexpr int REFANIM_KIND_NONE = 0;
constexpr int REFANIM_KIND_SKIP = 2;
constexpr int REFANIM_KIND_DESCEND_ONLY = 0x20000;
constexpr int REFANIM_KIND_NODE_DERIVOBJ = 0x220000;
constexpr int REFANIM_KIND_NODE = 0x44000B;
constexpr int REFANIM_KIND_PLAIN_REPLACE_ALWAYS = 0x110013;
constexpr int REFANIM_KIND_IK = 0xE0034;

// Record kinds.
constexpr int REFANIM_KIND_PLAIN = 0x10001;
constexpr int REFANIM_KIND_BIP = 0x1000E;
constexpr int REFANIM_KIND_POINTMOD = 0x10012;
constexpr int REFANIM_KIND_PBLOCK = 0x30003;
constexpr int REFANIM_KIND_INDEPREFS = 0x30006;
constexpr int REFANIM_KIND_CA = 0x30007;
constexpr int REFANIM_KIND_LISTCTRL = 0x30008;
constexpr int REFANIM_KIND_WITHREFS = 0x30009;
constexpr int REFANIM_KIND_LOCDEP = 0x3000C;
constexpr int REFANIM_KIND_LINKCTRL = 0x3000D;
constexpr int REFANIM_KIND_MOD = 0x30014;
constexpr int REFANIM_KIND_WITHREFSMOD = 0x30015;
constexpr int REFANIM_KIND_PFSOURCE = 0x30016;
constexpr int REFANIM_KIND_PFEVENT = 0x30017;
constexpr int REFANIM_KIND_SKIN = 0x30018;
constexpr int REFANIM_KIND_MORPHER = 0x30019;
constexpr int REFANIM_KIND_MTL = 0x3001A;
constexpr int REFANIM_KIND_TEXMAP = 0x3001B;
constexpr int REFANIM_KIND_TEXT = 0x3001C;
constexpr int REFANIM_KIND_LINKEDXFORM = 0x3001D;
constexpr int REFANIM_KIND_CLOTH = 0x3001E;
constexpr int REFANIM_KIND_CONSTRAINT = 0x3001F;
constexpr int REFANIM_KIND_MULTISUBMTL = 0x30020;
constexpr int REFANIM_KIND_REACTION = 0x30024;
constexpr int REFANIM_KIND_BEVELPROFILE = 0x30025;
constexpr int REFANIM_KIND_EULER = 0x30026;
constexpr int REFANIM_KIND_PRS = 0x30027;
constexpr int REFANIM_KIND_RWMS = 0x30028;
constexpr int REFANIM_KIND_CAT = 0x3002B;
constexpr int REFANIM_KIND_BOOLEAN = 0x3002D;
constexpr int REFANIM_KIND_TEXTPLUS = 0x3002E;
constexpr int REFANIM_KIND_XREF = 0x30031;
constexpr int REFANIM_KIND_PBLOCK2_OBJECT = 0x30036;
constexpr int REFANIM_KIND_RAILCLONE = 0x30038;
constexpr int REFANIM_KIND_BIPCTRL = 0x30039;
constexpr int REFANIM_KIND_FOREST = 0x3003A;
constexpr int REFANIM_KIND_LINKTM = 0x3003B;
constexpr int REFANIM_KIND_POINTOBJ = 0x90010;
constexpr int REFANIM_KIND_CONTAINER = 0x90032;
constexpr int REFANIM_KIND_STDLIGHT = 0xB0011;
constexpr int REFANIM_KIND_CAM = 0xB002C;
constexpr int REFANIM_KIND_DERIVOBJ = 0xB002F;
constexpr int REFANIM_KIND_LAYERCTRL = 0xB0030;
constexpr int REFANIM_KIND_CATCTRL = 0xB0033;
constexpr int REFANIM_KIND_DATACHANNEL = 0xB0035;
constexpr int REFANIM_KIND_PBLOCK2 = 0x230004;
constexpr int REFANIM_KIND_PBLOCK2_VARIANT1 = 0x230029;
constexpr int REFANIM_KIND_PBLOCK2_VARIANT2 = 0x23002A;
constexpr int REFANIM_KIND_PFTEST = 0x230037;

// The kind code of anim below parent (the animatable whose path child anim
// is, or the node anim hangs from; may be null). 0 for a null anim. Changes
// nothing.
int GetRefAnimKind(Animatable* anim, Animatable* parent);
// The same, with anim's class already read (GetPathClass(anim)).
int GetRefAnimKind(Animatable* anim, const PathClass& cls, Animatable* parent);
