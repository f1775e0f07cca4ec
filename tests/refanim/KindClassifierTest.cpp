// The kind codes the classifier gives the host classes it names, by
// position: the same class can rate differently below a node, below a
// parameter block or elsewhere.
#include <algorithm>
#include <cctype>
#include <string>
#include <vector>

#include "DerivedObject.h"
#include "LightObject.h"
#include "Mtl.h"
#include "ParamBlock.h"
#include "ParamBlock2.h"
#include "PluginLoader.h"
#include "RefAnimTestSupport.h"
#include "refanim/KindClassifier.h"

namespace {

using refanimtest::RefAnimFixture;

// An interface that answers nothing: enough for "does it answer this id".
class NoFunctions : public FPMixinInterface {
 public:
  // Returns no descriptor. The one instance below stands behind every interface id any spec lists.
  FPInterfaceDesc* GetDesc() override { return nullptr; }
};
// One shared object with static lifetime, so the pointers SpecOf stores in specs stay valid for
// the whole run.
NoFunctions g_anyInterface;

// Interface ids that cases attach with With, or to a parent through parentInterfaces. Only the ids
// are given: each is answered by g_anyInterface.
constexpr Interface_ID kCAT(0x00D83DC1, 0x4C851B6C);
constexpr Interface_ID kLayerCtrl(0x434D7627, 0xA25E6E26);
constexpr Interface_ID kWithRefsCtrl(0x25CE0F5C, 0x6C303D2F);
constexpr Interface_ID kList(0x444E7687, 0x722E6E36);
constexpr Interface_ID kRWMS(0x09FF44EF, 0x6C050704);

// How MakeParent builds the parent. None gives null and Node a box node. Other gives an object
// with parentSc and parentCid. BlockOwnedBy gives a parameter block whose owner has those ids, and
// the block itself is the parent.
enum class Parent { None, Node, Other, BlockOwnedBy };

// The defaults give a copyable, replaceable, parentless class with no interfaces and no sub-anims.
// Each builder below changes one of these aspects.
struct KindCase {
  const char* label = "";
  SClass_ID sc = 0;
  Class_ID cid;
  // Kind code that GetRefAnimKind must return. Besides the larger codes, 0 and 2 also occur.
  int expected = 0;
  Parent parent = Parent::None;
  SClass_ID parentSc = 0;
  Class_ID parentCid;
  // canCopy and replaceable go straight into the spec's canCopyAnim and isReplaceable.
  BOOL canCopy = TRUE;
  BOOL replaceable = TRUE;
  std::vector<Interface_ID> interfaces = {};
  int subs = 0;         // sub-anims showing slots
  bool filled = false;  // whether slot 0 holds a target
  // Only read for Parent::Other when the parent is described by data rather than made by the host.
  std::vector<Interface_ID> parentInterfaces = {};
};

// Fills the ids and the class name "Rated" shared by all cases. Each listed interface id is mapped
// to g_anyInterface. Reference count, sub-anims and flags are left to the caller.
host::ConfigurableClassSpec SpecOf(SClass_ID sc, Class_ID cid, const std::vector<Interface_ID>& interfaces) {
  host::ConfigurableClassSpec spec;
  spec.superClassID = sc;
  spec.classID = cid;
  spec.className = L"Rated";
  for (const Interface_ID& id : interfaces) spec.fpInterfaces.emplace_back(id, &g_anyInterface);
  return spec;
}

// Parameterised over KindCase. The fixture supplies object creation and keeping.
class KindClassifierTest : public RefAnimFixture, public ::testing::WithParamInterface<KindCase> {
 protected:
  // A class described by data keeps its first definition, so every case
  // that names a class gives it the same answers.
  ReferenceTarget* MakeAnim(const KindCase& c) {
    // A class the host has of its own (the Container helper) is made as the
    // host makes it: its ids cannot be described a second time.
    if (!host::FindConfigurableClass(c.sc, c.cid) && host::FindClass(c.sc, c.cid))
      return Keep(static_cast<ReferenceTarget*>(static_cast<Animatable*>(CreateInstance(c.sc, c.cid))));
    // Only reached for classes the host does not have of its own, or ones already described by
    // data.
    host::ConfigurableClassSpec spec = SpecOf(c.sc, c.cid, c.interfaces);
    spec.canCopyAnim = c.canCopy;
    spec.isReplaceable = c.replaceable;
    // At least one reference, so slot 0 exists for filled even with no sub-anims. For example,
    // "modifier holding a reference" has subs 0 and filled true, giving one reference and no
    // sub-anims.
    spec.numRefs = std::max(c.subs, 1);
    // Classes the path tests define as well get the same sub-anims there.
    const MCHAR* names[] = {L"First", L"Second"};
    // Sub-anims 0 and 1 are named First and Second; later ones take their index as text. Sub-anim
    // i is paired with i.
    for (int i = 0; i < c.subs; ++i) spec.subAnims.push_back({i < 2 ? WStr(names[i]) : WStr(std::to_wstring(i)), i});
    ReferenceTarget* anim = Keep(NewConfigurable(spec));
    // A filled case puts a float controller in reference 0, so the class holds a target and not
    // only an empty slot.
    if (c.filled) anim->ReplaceReference(0, Keep(NewFloat()));
    return anim;
  }
  // Builds the animatable that GetRefAnimKind gets as the parent, per the case's Parent value.
  Animatable* MakeParent(const KindCase& c) {
    switch (c.parent) {
      case Parent::None:
        return nullptr;
      case Parent::Node:
        return NewBoxNode(L"Parent");
      case Parent::Other:
        // A class the host has of its own is made as the host makes it.
        if (!host::FindConfigurableClass(c.parentSc, c.parentCid) && host::FindClass(c.parentSc, c.parentCid))
          return Keep(static_cast<ReferenceTarget*>(static_cast<Animatable*>(CreateInstance(c.parentSc, c.parentCid))));
        return Keep(NewConfigurable(SpecOf(c.parentSc, c.parentCid, c.parentInterfaces)));
      case Parent::BlockOwnedBy: {
        // The owner gets one reference, declared as a parameter-block reference at index 0. It has
        // no interfaces.
        host::ConfigurableClassSpec spec = SpecOf(c.parentSc, c.parentCid, {});
        spec.numRefs = 1;
        spec.paramBlockRefs = {0};
        ReferenceTarget* owner = Keep(NewConfigurable(spec));
        // The block uses the shared descriptor and is installed as the owner's reference 0. The
        // block, not the owner, is returned, so the rated animatable sits below it. For example,
        // the same uncopyable float class rates 0 alone and 0x3000C below a block owned by
        // GEOMOBJECT 0x848361CB.
        IParamBlock2* pb = CreateParameterBlock2(&Block(), owner);
        owner->ReplaceReference(0, pb);
        return pb;
      }
    }
    // Every enumerator returns inside the switch. This line keeps all paths returning.
    return nullptr;
  }
  // A function-local static, built once and shared by every BlockOwnedBy case: one animatable
  // float parameter named v.
  static ParamBlockDesc2& Block() {
    static ParamBlockDesc2 desc(0, L"Rated", 0, nullptr, 0, 1, L"v", TYPE_FLOAT, P_ANIMATABLE, 0, p_end, p_end);
    return desc;
  }
};

// The animatable is made before its parent, then both go to the classifier. The label is streamed
// so a failure names its case.
TEST_P(KindClassifierTest, RatesTheAnimatableByItsClassAndPlace) {
  const KindCase& c = GetParam();
  ReferenceTarget* anim = MakeAnim(c);
  Animatable* parent = MakeParent(c);
  EXPECT_EQ(GetRefAnimKind(anim, parent), c.expected) << c.label;
}

// Base case: superclass, class and expected code, with every other field at its default.
KindCase Ctrl(const char* label, SClass_ID sc, Class_ID cid, int expected) {
  KindCase c;
  c.label = label;
  c.sc = sc;
  c.cid = cid;
  c.expected = expected;
  return c;
}

// The parent ids default to zero and an empty Class_ID, which Node and None cases never read.
KindCase Below(KindCase c, Parent parent, SClass_ID psc = 0, Class_ID pcid = Class_ID()) {
  c.parent = parent;
  c.parentSc = psc;
  c.parentCid = pcid;
  return c;
}

// The class refuses to be copied: canCopyAnim is FALSE.
KindCase Uncopyable(KindCase c) {
  c.canCopy = FALSE;
  return c;
}

// The class refuses to be replaced: isReplaceable is FALSE.
KindCase Fixed(KindCase c) {
  c.replaceable = FALSE;
  return c;
}

// Replaces the interface list; it does not add to it.
KindCase With(KindCase c, std::vector<Interface_ID> ids) {
  c.interfaces = std::move(ids);
  return c;
}

// Sets how many sub-anims the class shows and whether reference 0 is filled.
KindCase Subs(KindCase c, int subs, bool filled) {
  c.subs = subs;
  c.filled = filled;
  return c;
}

// Several classes recur with different places to show the rating depends on position. The link
// transform class rates 0x3003B below a node and 0x10001 elsewhere. The block class 0x7e5ac021
// rates 0x230004 without a parent and 0x230029, 0x23002A, 0x30036 or 0x20000 depending on its
// owner.
const KindCase kCases[] = {
    // Animatables that cannot be copied.
    Uncopyable(Ctrl("uncopyable float", CTRL_FLOAT_CLASS_ID, Class_ID(0x7e5ac001, 1), 0x20000)),
    Uncopyable(Ctrl("uncopyable special float", CTRL_FLOAT_CLASS_ID, Class_ID(0x72930021, 0x06951211), 0)),
    Below(Uncopyable(Ctrl("uncopyable special float in block", CTRL_FLOAT_CLASS_ID, Class_ID(0x72930021, 0x06951211),
                          0x3000C)),
          Parent::BlockOwnedBy, GEOMOBJECT_CLASS_ID, Class_ID(0x848361CB, 0x913CC083)),
    Below(Uncopyable(Ctrl("uncopyable special float in other block", CTRL_FLOAT_CLASS_ID,
                          Class_ID(0x72930021, 0x06951211), 0)),
          Parent::BlockOwnedBy, GEOMOBJECT_CLASS_ID, Class_ID(0x7e5ac0ff, 1)),
    Uncopyable(Ctrl("biped body", CTRL_MATRIX3_CLASS_ID, Class_ID(0x9156, 0), 0x1000E)),
    Uncopyable(Ctrl("biped part", CTRL_MATRIX3_CLASS_ID, Class_ID(0x9154, 0), 0x30039)),
    Below(With(Uncopyable(Ctrl("CAT control below node", CTRL_MATRIX3_CLASS_ID, Class_ID(0x7e5ac002, 1), 0xB0033)),
               {kCAT}),
          Parent::Node),
    Uncopyable(Ctrl("uncopyable XRef controller", CTRL_MATRIX3_CLASS_ID, Class_ID(0x32FB4637, 0x65FD482B), 0x30031)),
    Uncopyable(Ctrl("uncopyable IK controller", CTRL_MATRIX3_CLASS_ID, Class_ID(0xBE380A31, 0x310DC9E4), 0xE0034)),
    With(Uncopyable(Ctrl("layer controller", CTRL_FLOAT_CLASS_ID, Class_ID(0x7e5ac003, 1), 0xB0030)), {kLayerCtrl}),
    With(Uncopyable(Ctrl("uncopyable with refs", CTRL_POSITION_CLASS_ID, Class_ID(0x7e5ac004, 1), 0x30009)),
         {kWithRefsCtrl}),
    Uncopyable(Ctrl("particle source", GEOMOBJECT_CLASS_ID, Class_ID(0x50320C9A, 0), 0x30016)),
    Uncopyable(Ctrl("particle event", HELPER_CLASS_ID, Class_ID(0x74F93B03, 0x1EB34300), 0x30017)),
    Uncopyable(Ctrl("uncopyable attribute", CUST_ATTRIB_CLASS_ID, Class_ID(0x7e5ac005, 1), 0x30007)),
    Uncopyable(Ctrl("uncopyable object", GEOMOBJECT_CLASS_ID, Class_ID(0x7e5ac006, 1), 0x20000)),
    // Copyable: skipped class, controllers that refuse to be replaced.
    Ctrl("skipped class", REF_TARGET_CLASS_ID, Class_ID(0xFFFFFFFF, 0), 2),
    Fixed(Ctrl("fixed float", CTRL_FLOAT_CLASS_ID, Class_ID(0x7e5ac007, 1), 0x20000)),
    Below(With(Fixed(Ctrl("fixed CAT matrix below node", CTRL_MATRIX3_CLASS_ID, Class_ID(0x7e5ac008, 1), 0xB0033)),
               {kCAT}),
          Parent::Node),
    Below(Fixed(Ctrl("CAT parent transform below node", CTRL_MATRIX3_CLASS_ID, Class_ID(0x022D5030, 0x4344191C),
                     0x3002B)),
          Parent::Node),
    Fixed(Ctrl("fixed IK controller", CTRL_MATRIX3_CLASS_ID, Class_ID(0x0E6F5815, 0x717F99A4), 0xE0034)),
    Fixed(Ctrl("fixed matrix elsewhere", CTRL_MATRIX3_CLASS_ID, Class_ID(0x7e5ac009, 1), 0x20000)),
    // Replaceable controllers.
    Ctrl("float reaction", CTRL_FLOAT_CLASS_ID, Class_ID(0x717D7D1F, 0x124C173B), 0x30024),
    Ctrl("float independent refs", CTRL_FLOAT_CLASS_ID, Class_ID(0x87A6DF24, 0), 0x30006),
    Ctrl("float descend-only", CTRL_FLOAT_CLASS_ID, Class_ID(0x18E02664, 0x21D309C3), 0x20000),
    Ctrl("float skipped", CTRL_FLOAT_CLASS_ID, Class_ID(0x7C125BF5, 0x3A880ECE), 2),
    Ctrl("point3 with refs", CTRL_POINT3_CLASS_ID, Class_ID(0xFF4826DC, 0), 0x30009),
    Subs(Ctrl("link constraint", CTRL_MATRIX3_CLASS_ID, Class_ID(0x873FE764, 0xAABE8601), 0x3000D), 2, false),
    Below(Ctrl("link transform below node", CTRL_MATRIX3_CLASS_ID, Class_ID(0x615B56E4, 0x5F0E6032), 0x3003B),
          Parent::Node),
    Ctrl("link transform elsewhere", CTRL_MATRIX3_CLASS_ID, Class_ID(0x615B56E4, 0x5F0E6032), 0x10001),
    Ctrl("position constraint", CTRL_POSITION_CLASS_ID, Class_ID(0x2019, 0), 0x3001F),
    Ctrl("euler rotation", CTRL_ROTATION_CLASS_ID, Class_ID(0x2012, 0), 0x30026),
    Ctrl("orientation constraint", CTRL_ROTATION_CLASS_ID, Class_ID(0x2020, 0), 0x3001F),
    Ctrl("scale reaction", CTRL_SCALE_CLASS_ID, Class_ID(0x13C4451C, 0x2CCB3388), 0x30024),
    // The controller tail.
    With(Ctrl("list controller", CTRL_FLOAT_CLASS_ID, Class_ID(0x7e5ac00a, 1), 0x30008), {kList}),
    Subs(Ctrl("controller with sub-anims", CTRL_POSITION_CLASS_ID, Class_ID(0x7e5ac00b, 1), 0x30009), 2, false),
    Subs(Ctrl("controller with a reference", CTRL_FLOAT_CLASS_ID, Class_ID(0x7e5ac00c, 1), 0x30009), 1, true),
    Ctrl("plain controller", CTRL_FLOAT_CLASS_ID, Class_ID(0x7e5ac00d, 1), 0x10001),
    // Objects and the other superclasses.
    Ctrl("parameter block", PARAMETER_BLOCK_CLASS_ID, Class_ID(0x7e5ac00e, 1), 0x30003),
    Ctrl("XRef object", SYSTEM_CLASS_ID, Class_ID(0x92AAB38C, 0), 0x30031),
    Ctrl("geometry point object", GEOMOBJECT_CLASS_ID, Class_ID(0x1030, 0), 0x90010),
    Ctrl("geometry skipped", GEOMOBJECT_CLASS_ID, Class_ID(0x74F93B02, 0x1EB34300), 2),
    Ctrl("boolean", GEOMOBJECT_CLASS_ID, Class_ID(0x7BC209AF, 0x01BBAC5F), 0x3002D),
    Ctrl("forest", GEOMOBJECT_CLASS_ID, Class_ID(0x79FE41C2, 0x1D7B4FB1), 0x3003A),
    Ctrl("railclone", GEOMOBJECT_CLASS_ID, Class_ID(0x39712DEF, 0x10A72959), 0x30038),
    Ctrl("geometry none", GEOMOBJECT_CLASS_ID, Class_ID(0x9125, 0), 0),
    With(Ctrl("geometry with map size", GEOMOBJECT_CLASS_ID, Class_ID(0x7e5ac00f, 1), 0x30028), {kRWMS}),
    Ctrl("other geometry", GEOMOBJECT_CLASS_ID, Class_ID(0x7e5ac010, 1), 0x30009),
    Ctrl("camera", CAMERA_CLASS_ID, Class_ID(0x7e5ac011, 1), 0xB002C),
    Ctrl("listed light", LIGHT_CLASS_ID, Class_ID(0x27D93542, 0x76F965B2), 0x10001),
    Ctrl("other light", LIGHT_CLASS_ID, Class_ID(0x7e5ac012, 1), 0xB0011),
    Ctrl("text shape", SHAPE_CLASS_ID, Class_ID(0x1993, 0), 0x3001C),
    Ctrl("point shape", SHAPE_CLASS_ID, Class_ID(0x1040, 0), 0x90010),
    Ctrl("other shape", SHAPE_CLASS_ID, Class_ID(0x7e5ac013, 1), 0x30028),
    Ctrl("skipped helper", HELPER_CLASS_ID, Class_ID(0x74F93B07, 0x1EB34300), 2),
    Ctrl("container helper", HELPER_CLASS_ID, Class_ID(0x6E34B493, 0xE3C48E41), 0x90032),
    Ctrl("other helper", HELPER_CLASS_ID, Class_ID(0x7e5ac014, 1), 0x30009),
    Ctrl("replace-always maker", REF_MAKER_CLASS_ID, Class_ID(0x4096218C, 0x1BB8133C), 0x110013),
    Ctrl("skipped maker", REF_MAKER_CLASS_ID, Class_ID(0x14585773, 0x483A7DCF), 2),
    Ctrl("listed target", REF_TARGET_CLASS_ID, Class_ID(0x46D56AA8, 0x1A0703D4), 0x10001),
    Ctrl("point modifier", OSM_CLASS_ID, Class_ID(0x60, 0), 0x10012),
    Ctrl("skin", OSM_CLASS_ID, Class_ID(0x0095C723, 0x00015666), 0x30018),
    Subs(Ctrl("morpher", OSM_CLASS_ID, Class_ID(0x17BB6854, 0xA5CBA2A3), 0x30019), 2, false),
    Ctrl("linked xform", OSM_CLASS_ID, Class_ID(0xC4D33, 0), 0x3001D),
    Ctrl("cloth", OSM_CLASS_ID, Class_ID(0x0EE23DE9, 0xFA432946), 0x3001E),
    Ctrl("bevel profile", OSM_CLASS_ID, Class_ID(0x7A4202D0, 0x11961722), 0x30025),
    Ctrl("data channel", OSM_CLASS_ID, Class_ID(0xE11, 0), 0xB0035),
    Ctrl("modifier without anything", OSM_CLASS_ID, Class_ID(0x7e5ac015, 1), 0x30014),
    Subs(Ctrl("modifier holding a reference", OSM_CLASS_ID, Class_ID(0x7e5ac016, 1), 0x30015), 0, true),
    With(Subs(Ctrl("modifier with map size", OSM_CLASS_ID, Class_ID(0x7e5ac017, 1), 0x30028), 1, false), {kRWMS}),
    Subs(Ctrl("modifier with sub-anims", OSM_CLASS_ID, Class_ID(0x7e5ac018, 1), 0x30015), 1, false),
    Ctrl("listed world-space modifier", WSM_CLASS_ID, Class_ID(0x370F1FE3, 0x03B14999), 0x3000C),
    Ctrl("world-space modifier", WSM_CLASS_ID, Class_ID(0x7e5ac019, 1), 0x30014),
    Ctrl("world-space point object", WSM_OBJECT_CLASS_ID, Class_ID(0xFA4700BE, 0xBBE85051), 0x90010),
    Ctrl("XRef material", MATERIAL_CLASS_ID, Class_ID(0x272C0D4B, 0x432A414B), 0x30031),
    Ctrl("material with one path child", MATERIAL_CLASS_ID, Class_ID(0x7e5ac01a, 1), 0x10001),
    Subs(Ctrl("material with a reference", MATERIAL_CLASS_ID, Class_ID(0x7e5ac01b, 1), 0x30009), 0, true),
    Subs(Ctrl("material with sub-anims", MATERIAL_CLASS_ID, Class_ID(0x7e5ac01c, 1), 0x3001A), 2, false),
    Ctrl("listed map", TEXMAP_CLASS_ID, Class_ID(0x4C693CD7, 0x05FC76AC), 0x10001),
    Subs(Ctrl("map with sub-anims", TEXMAP_CLASS_ID, Class_ID(0x7e5ac01d, 1), 0x3001B), 2, false),
    Ctrl("unlisted class 0x1200", 0x4242, Class_ID(0x1200, 0), 2),
    Subs(Ctrl("unlisted superclass with children", 0x4242, Class_ID(0x7e5ac01e, 1), 0), 2, false),
    Subs(Ctrl("unlisted superclass holding a reference", 0x4242, Class_ID(0x7e5ac01f, 1), 0x30009), 0, true),
    Ctrl("unlisted superclass alone", 0x4242, Class_ID(0x7e5ac020, 1), 0x10001),
    // Parameter blocks 2, by their parent.
    Ctrl("block without parent", PARAMETER_BLOCK2_CLASS_ID, Class_ID(0x7e5ac021, 1), 0x230004),
    Below(Ctrl("block of an attribute", PARAMETER_BLOCK2_CLASS_ID, Class_ID(0x7e5ac021, 1), 0x230029), Parent::Other,
          CUST_ATTRIB_CLASS_ID, Class_ID(0x7e5ac022, 1)),
    Below(Ctrl("block of a particle event", PARAMETER_BLOCK2_CLASS_ID, Class_ID(0x7e5ac021, 1), 0x23002A),
          Parent::Other, HELPER_CLASS_ID, Class_ID(0x74F93B03, 0x1EB34300)),
    Below(Ctrl("block of a light", PARAMETER_BLOCK2_CLASS_ID, Class_ID(0x7e5ac021, 1), 0x30036), Parent::Other,
          LIGHT_CLASS_ID, Class_ID(0x2EAF2F07, 0x7EC44F31)),
    Below(Ctrl("block of a listed float", PARAMETER_BLOCK2_CLASS_ID, Class_ID(0x7e5ac021, 1), 0x20000), Parent::Other,
          CTRL_FLOAT_CLASS_ID, Class_ID(0x7FA7544B, 0x711A51EA)),
    Below(Ctrl("block of a position constraint", PARAMETER_BLOCK2_CLASS_ID, Class_ID(0x7e5ac021, 1), 0x23002A),
          Parent::Other, CTRL_POSITION_CLASS_ID, Class_ID(0x2011, 0)),
    Below(Ctrl("block of the data channel", PARAMETER_BLOCK2_CLASS_ID, Class_ID(0x7e5ac021, 1), 0x23002A),
          Parent::Other, OSM_CLASS_ID, Class_ID(0xE11, 0)),
    Below(Ctrl("block of a forest", PARAMETER_BLOCK2_CLASS_ID, Class_ID(0x7e5ac021, 1), 0x230029), Parent::Other,
          GEOMOBJECT_CLASS_ID, Class_ID(0x79FE41C2, 0x1D7B4FB1)),
    Below(Ctrl("block of an unlisted owner", PARAMETER_BLOCK2_CLASS_ID, Class_ID(0x7e5ac021, 1), 0x230004),
          Parent::Other, GEOMOBJECT_CLASS_ID, Class_ID(0x7e5ac023, 1)),
};

// Test names come from the labels, with each non-alphanumeric character replaced by '_'. For
// example, "unlisted class 0x1200" becomes unlisted_class_0x1200. Two labels that map to the same
// name would clash, since gtest rejects duplicate parameter names.
INSTANTIATE_TEST_SUITE_P(HostClasses, KindClassifierTest, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<KindCase>& info) {
                           std::string name;
                           for (const char* p = info.param.label; *p; ++p)
                             name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
                           return name;
                         });

// Cases that need real host objects or several ratings of one object, which the data table cannot
// express.
class KindClassifierPlaceTest : public RefAnimFixture {};

// A null animatable with no parent rates 0 instead of failing.
TEST_F(KindClassifierPlaceTest, NullAnimatableRatesZero) { EXPECT_EQ(GetRefAnimKind(nullptr, nullptr), 0); }

TEST_F(KindClassifierPlaceTest, HostObjectsRateByTheirPlace) {
  INode* node = NewBoxNode(L"Rated");
  EXPECT_EQ(GetRefAnimKind(node, nullptr), REFANIM_KIND_NODE);
  // The node's own transform controller, rated with the node as parent.
  EXPECT_EQ(GetRefAnimKind(node->GetTMController(), node), REFANIM_KIND_PRS);
  Object* box = node->GetObjectRef();
  // Wrapping the box in a derived object and setting it on the node lets the same object be rated
  // with and without the node as parent.
  IDerivedObject* derived = CreateDerivedObject(box);
  node->SetObjectRef(derived);
  EXPECT_EQ(GetRefAnimKind(derived, node), REFANIM_KIND_NODE_DERIVOBJ);
  EXPECT_EQ(GetRefAnimKind(derived, nullptr), REFANIM_KIND_DERIVOBJ);
  // A one-parameter, old-style block. It is rated apart from the parameter block 2 cases above.
  ParamBlockDescID param{TYPE_FLOAT, nullptr, TRUE, 0};
  IParamBlock* pb1 = Keep(CreateParameterBlock(&param, 1));
  EXPECT_EQ(GetRefAnimKind(pb1, nullptr), REFANIM_KIND_PBLOCK);
  auto* dummy = Keep(static_cast<ReferenceTarget*>(CreateInstance(HELPER_CLASS_ID, DUMMY_CLASS_ID)));
  EXPECT_EQ(GetRefAnimKind(dummy, nullptr), REFANIM_KIND_LOCDEP);
  auto* lookat = Keep(static_cast<ReferenceTarget*>(CreateInstance(CTRL_MATRIX3_CLASS_ID, LOOKAT_CONTROL_CLASS_ID)));
  // The look-at transform controller is rated with the node as parent.
  EXPECT_EQ(GetRefAnimKind(lookat, node), REFANIM_KIND_INDEPREFS);
  auto* prs = Keep(static_cast<ReferenceTarget*>(CreateInstance(CTRL_MATRIX3_CLASS_ID, PRS_CONTROL_CLASS_ID)));
  // The host's CAT layered transform.
  auto* listLike = Keep(
      static_cast<ReferenceTarget*>(CreateInstance(CTRL_MATRIX3_CLASS_ID, Class_ID(0x18D026A1, 0x347D1CF3))));
  // Stops the test if the host lacks this class, since it is used as a parent below.
  ASSERT_NE(listLike, nullptr);
  // The same PRS controller rates descend-only below the layered transform and PRS with no parent.
  EXPECT_EQ(GetRefAnimKind(prs, listLike), REFANIM_KIND_DESCEND_ONLY);
  EXPECT_EQ(GetRefAnimKind(prs, nullptr), REFANIM_KIND_PRS);
  // A multi-material from the host's own class, rated with no parent.
  auto* multi = Keep(static_cast<ReferenceTarget*>(CreateInstance(MATERIAL_CLASS_ID, MULTI_MTL_CLASS_ID)));
  EXPECT_EQ(GetRefAnimKind(multi, nullptr), REFANIM_KIND_MULTISUBMTL);
}

TEST_F(KindClassifierPlaceTest, ParticleEventAndItsBlockRateDifferently) {
  // The host's own Particle Flow event, with its parameter block.
  auto* owner = Keep(static_cast<ReferenceTarget*>(
      static_cast<Animatable*>(CreateInstance(HELPER_CLASS_ID, Class_ID(0x74F93B03, 0x1EB34300)))));
  // The block is the event's own block 0, as the host creates it, not one built from the shared
  // descriptor.
  IParamBlock2* pb = owner->GetParamBlock(0);
  ASSERT_NE(pb, nullptr);
  EXPECT_EQ(GetRefAnimKind(owner, nullptr), REFANIM_KIND_PFEVENT);
  // The block rated with its event as parent gets a different kind from the event rated alone.
  EXPECT_EQ(GetRefAnimKind(pb, owner), REFANIM_KIND_PBLOCK2_VARIANT2);
}

}  // namespace
