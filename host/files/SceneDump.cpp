// The scene dump. Two passes over the same walk: the first counts how often
// each object is reached, so the second can name shared objects (#1, #2 in
// the order they first appear) and print each of them once.
#include "SceneDump.h"

#include <cmath>
#include <cwchar>
#include <unordered_map>
#include <unordered_set>

#include "Control.h"
#include "DerivedObject.h"
#include "Interface.h"
#include "Modifier.h"
#include "NamedSelSets.h"
#include "ParamBlock2.h"
#include "PluginLoader.h"

namespace host {

namespace {

// Both zeros print as "0", so -0.0f does not appear as "-0"; NaN is kept as it is. The %.6g format
// gives at most six significant digits, so 1.5f prints "1.5" and 123456789.0f prints
// "1.23457e+08".
WStr Num(float f) {
  if (f == 0.0f || std::isnan(f)) f = std::isnan(f) ? f : 0.0f;  // no "-0"
  wchar_t buf[48];
  std::swprintf(buf, 48, L"%.6g", static_cast<double>(f));
  return WStr(buf);
}

WStr P3(const Point3& p) { return WStr(L"(") + Num(p.x) + L", " + Num(p.y) + L", " + Num(p.z) + L")"; }
WStr P4(float a, float b, float c, float d) {
  return WStr(L"(") + Num(a) + L", " + Num(b) + L", " + Num(c) + L", " + Num(d) + L")";
}
// Prints all four rows of the matrix, each as a bracketed triple, in row order.
WStr M3(const Matrix3& m) {
  return WStr(L"[") + P3(m.GetRow(0)) + L" " + P3(m.GetRow(1)) + L" " + P3(m.GetRow(2)) + L" " + P3(m.GetRow(3)) + L"]";
}
WStr Int(long long v) {
  wchar_t buf[32];
  std::swprintf(buf, 32, L"%lld", v);
  return WStr(buf);
}
WStr Hex(unsigned long v) {
  wchar_t buf[32];
  // Always prints eight upper-case hex digits, zero-padded, so 255 prints as "0x000000FF".
  std::swprintf(buf, 32, L"0x%08lX", v);
  return WStr(buf);
}
// A quoted string; quotes, backslashes and control characters escaped.
WStr Quote(const MCHAR* s) {
  std::wstring out = L"\"";
  // A null string prints as "" instead of being read.
  for (const MCHAR* p = s ? s : L""; *p; ++p) {
    if (*p == L'"' || *p == L'\\') {
      out += L'\\';
      out += *p;
    } else if (*p == L'\n') {
      out += L"\\n";
    } else if (*p == L'\r') {
      out += L"\\r";
    } else if (*p == L'\t') {
      out += L"\\t";
    } else if (static_cast<unsigned>(*p) < 0x20) {
      wchar_t buf[8];
      std::swprintf(buf, 8, L"\\x%02X", static_cast<unsigned>(*p));
      out += buf;
    } else {
      out += *p;
    }
  }
  out += L'"';
  return WStr(out);
}
// Prints one character per switch, so {TRUE, FALSE, TRUE} gives "101".
WStr Bits(const BOOL* v, int n) {
  std::wstring s;
  for (int i = 0; i < n; ++i) s += v[i] ? L'1' : L'0';
  return WStr(s);
}

WStr ClassNameOf(Animatable* a) {
  WStr name;
  a->GetClassName(name, false);
  // A class that gives no name is shown by its class id, so the line never comes out blank.
  if (name.isNull()) {
    wchar_t buf[64];
    std::swprintf(buf, 64, L"class (0x%X, 0x%X)", a->ClassID().PartA(), a->ClassID().PartB());
    name = buf;
  }
  return name;
}

// These are the superclasses that DumpValue reads a value from. Every other superclass prints no
// value= line.
bool IsControllerFamily(SClass_ID sc) {
  switch (sc) {
    case CTRL_FLOAT_CLASS_ID:
    case CTRL_POINT3_CLASS_ID:
    case CTRL_MATRIX3_CLASS_ID:
    case CTRL_POSITION_CLASS_ID:
    case CTRL_ROTATION_CLASS_ID:
    case CTRL_SCALE_CLASS_ID:
    case CTRL_POINT4_CLASS_ID:
      return true;
    default:
      return false;
  }
}

// Both passes run the same Walk code. The only difference is counting_: while it is true, Line
// writes nothing and DumpAnim records how often each object is reached.
class Dumper {
 public:
  // The time is taken once here, so both passes and every controller are read at the same time.
  Dumper(const SceneView& view) : view_(view), time_(GetCOREInterface()->GetTime()) {}

  // reached_ is filled by the first pass and not cleared by Walk. The second pass needs it to know
  // which objects are shared.
  WStr Run() {
    counting_ = true;
    Walk();
    counting_ = false;
    out_.clear();
    Walk();
    return WStr(out_);
  }

 private:
  // Each indent level adds two spaces. During the counting pass nothing is written.
  void Line(int indent, const WStr& text) {
    if (counting_) return;
    out_.append(static_cast<std::size_t>(indent) * 2, L' ');
    out_ += text.str();
    out_ += L'\n';
  }

  void Walk();
  void DumpNode(INode* node, int indent);
  // Prints anim under label; answers false when it was printed before (a
  // reference to it is printed instead).
  void DumpAnim(Animatable* anim, int indent, const WStr& label);
  void DumpValue(Animatable* anim, int indent);
  void DumpParams(IParamBlock2* pb, int indent);
  WStr ParamValue(IParamBlock2* pb, const ParamDef& def, int tabIndex);
  WStr BriefRef(ReferenceTarget* t);

  const SceneView& view_;
  TimeValue time_;
  bool counting_ = true;
  std::wstring out_;
  // Kept across both passes. An object counts once for each place that reaches it, because the
  // counting pass does not descend into it again.
  std::unordered_map<Animatable*, int> reached_;  // first pass: times reached
  std::unordered_map<Animatable*, int> names_;    // second pass: #k of shared ones
  // Objects already printed in the current pass. A later arrival at one of them prints only "=
  // #k".
  std::unordered_set<Animatable*> printed_;
  std::unordered_set<Animatable*> onPath_;
  int nextName_ = 1;
};

// The state for one pass is reset here. reached_ is left as it is on purpose.
void Dumper::Walk() {
  printed_.clear();
  onPath_.clear();
  names_.clear();
  nextName_ = 1;
  Line(0, L"Nodes");
  for (INode* n : view_.topNodes) DumpNode(n, 1);
  Line(0, L"Material library");
  for (MtlBase* m : view_.library) DumpAnim(m, 1, L"Material");
  Line(0, L"Layers");
  // Counts the nodes on each layer by walking the whole hierarchy, children included, without
  // recursion. A node with no layer is counted under a null key, which is never printed.
  std::unordered_map<ILayer*, int> onLayer;
  std::vector<INode*> stack(view_.topNodes.begin(), view_.topNodes.end());
  while (!stack.empty()) {
    INode* n = stack.back();
    stack.pop_back();
    if (!n) continue;
    ++onLayer[n->GetLayer()];
    for (int i = 0; i < n->NumberOfChildren(); ++i) stack.push_back(n->GetChildNode(i));
  }
  for (ILayer* l : view_.layers) {
    if (!l) continue;
    WStr text = WStr(L"Layer ") + Quote(l->GetName().data());
    if (l == view_.currentLayer) text += L" current";
    text += WStr(L" parent=") + (l->GetParentLayer() ? Quote(l->GetParentLayer()->GetName().data()) : WStr(L"-"));
    // onLayer[l] gives 0 for a layer that no node uses.
    text += WStr(L" hidden=") + Int(l->IsHidden()) + L" frozen=" + Int(l->IsFrozen()) + L" nodes=" + Int(onLayer[l]);
    Line(1, text);
  }
  Line(0, L"Selection sets");
  for (const SceneView::Set& s : view_.sets) {
    WStr text = Quote(s.name.data()) + L":";
    for (INode* n : s.nodes) text += WStr(L" ") + Quote(n ? n->GetName() : L"");
    Line(1, text);
  }
  Line(0, L"Material editor");
  // Empty slots are skipped, and slots are numbered from 1.
  for (std::size_t i = 0; i < view_.meditSlots.size(); ++i)
    if (MtlBase* m = view_.meditSlots[i]) Line(1, WStr(L"slot ") + Int(static_cast<long long>(i + 1)) + L": " + BriefRef(m));
}

// Nodes do not go through DumpAnim, so a node is printed once in each place the hierarchy holds
// it. What a node refers to is printed through DumpAnim.
void Dumper::DumpNode(INode* node, int indent) {
  if (!node) return;
  const INode::Props& p = node->GetProps();
  Line(indent, WStr(L"Node ") + Quote(node->GetName()));
  int in = indent + 1;
  Line(in, WStr(L"wire=") + Hex(p.wireColor) + L" hidden=" + Int(p.hidden) + L" frozen=" + Int(p.frozen) +
               L" display=" + Bits(p.display, NODE_NUM_DISP_SWITCHES) + L" displayValues=" + Int(p.displayValue[0]) + L"," +
               Int(p.displayValue[1]) + L" showLinks=" + Int(p.showLinks));
  Line(in, WStr(L"byLayer=") + Int(p.displayByLayer) + Int(p.renderByLayer) + Int(p.motionByLayer) + Int(p.giByLayer) +
               L" render=" + Bits(p.render, NODE_NUM_RENDER_SWITCHES) + L" renderInts=" + Int(p.renderInt[0]) + L"," +
               Int(p.renderInt[1]) + L" visibility=" + Num(p.visibility) + L" imageBlur=" + Num(p.imageBlurMultiplier));
  Line(in, WStr(L"gi=") + Bits(p.gi, NODE_NUM_GI_SWITCHES) + L" giSubdivisions=" + Int(p.giSubdivisions) + L" giFloats=" +
               P4(p.giFloat[0], p.giFloat[1], p.giFloat[2], p.giFloat[3]) + L"," + Num(p.giFloat[4]));
  Line(in, WStr(L"bone=") + Int(p.boneOn) + L" boneSwitches=" + Bits(p.boneSwitch, NODE_NUM_BONE_SWITCHES) +
               L" boneScaleType=" + Int(p.boneScaleType) + L" boneAxis=" + Int(p.boneAxis) + L" locks=" + Hex(p.tmLocks) +
               L" group=" + Hex(p.groupFlags));
  Line(in, WStr(L"offset pos=") + P3(p.objOffsetPos) + L" rot=" + P4(p.objOffsetRot.x, p.objOffsetRot.y, p.objOffsetRot.z, p.objOffsetRot.w) +
               L" scale=" + P3(p.objOffsetScale.s));
  if (!p.userProps.isNull()) Line(in, WStr(L"user=") + Quote(p.userProps.data()));
  if (INode* t = node->GetTarget()) Line(in, WStr(L"target=") + Quote(t->GetName()));
  ILayer* layer = node->GetLayer();
  Line(in, WStr(L"layer=") + (layer ? Quote(layer->GetName().data()) : WStr(L"-")));
  if (Mtl* m = node->GetMtl())
    DumpAnim(m, in, L"Material");
  if (Control* c = node->GetTMController()) DumpAnim(c, in, L"Transform");
  if (Control* c = node->GetVisController()) DumpAnim(c, in, L"Visibility");
  if (Control* c = node->GetImageBlurMultController()) DumpAnim(c, in, L"Image Motion Blur");
  if (Control* c = node->GetMotBlurOnOffController()) DumpAnim(c, in, L"Motion Blur");
  if (Object* o = node->GetObjOrWSMRef()) DumpAnim(o, in, L"Object");
  if (node->NumberOfChildren() > 0) {
    Line(in, L"Children");
    for (int i = 0; i < node->NumberOfChildren(); ++i) DumpNode(node->GetChildNode(i), in + 1);
  }
}

// Gives a one-line name and prints nothing beneath it. For a node, the "Node" text replaces the
// class name.
WStr Dumper::BriefRef(ReferenceTarget* t) {
  if (!t) return L"-";
  WStr text = ClassNameOf(t);
  if (auto* m = dynamic_cast<MtlBase*>(t)) text += WStr(L" ") + Quote(m->GetName().data());
  if (auto* n = dynamic_cast<INode*>(t)) text = WStr(L"Node ") + Quote(n->GetName());
  return text;
}

// Worked case: a material used by two nodes. The counting pass sets reached_ to 2 and stops at the
// second arrival. The printing pass prints "Material: <class> #1" at the first node with
// everything below it, and "Material: = #1" at the second node.
void Dumper::DumpAnim(Animatable* anim, int indent, const WStr& label) {
  if (!anim) return;
  if (counting_) {
    if (++reached_[anim] > 1) return;
  } else if (printed_.count(anim)) {
    Line(indent, label + L": = #" + Int(names_[anim]));
    return;
  }
  if (onPath_.count(anim)) {
    Line(indent, label + L": (loop)");
    return;
  }
  // The #k number is given the first time a shared object is printed, so the numbers follow the
  // order of the output.
  WStr head = label + L": " + ClassNameOf(anim);
  if (!counting_) {
    printed_.insert(anim);
    if (reached_[anim] > 1) {
      names_[anim] = nextName_++;
      head += WStr(L" #") + Int(names_[anim]);
    }
  }
  if (auto* m = dynamic_cast<MtlBase*>(anim)) head += WStr(L" ") + Quote(m->GetName().data());
  if (auto* mod = dynamic_cast<Modifier*>(anim))
    head += WStr(L" ") + Quote(mod->GetName(false).data()) + L" enabled=" + Int(mod->IsEnabled()) + Int(mod->IsEnabledInViews()) +
            Int(mod->IsEnabledInRender());
  Line(indent, head);
  onPath_.insert(anim);
  DumpValue(anim, indent + 1);
  // Holds the sub-anims already printed, so the parameter blocks and references below are not
  // printed a second time.
  std::unordered_set<Animatable*> shownBlocks;
  if (auto* pb = dynamic_cast<IParamBlock2*>(anim)) DumpParams(pb, indent + 1);
  for (int i = 0; i < anim->NumSubs(); ++i) {
    Animatable* sub = anim->SubAnim(i);
    if (!sub) continue;
    shownBlocks.insert(sub);
    DumpAnim(sub, indent + 1, anim->SubAnimName(i, false));
  }
  // Parameter blocks that are not among the sub-anims are printed here, under "Parameters".
  for (int i = 0; i < anim->NumParamBlocks(); ++i) {
    IParamBlock2* pb = anim->GetParamBlock(i);
    if (pb && !shownBlocks.count(pb)) DumpAnim(pb, indent + 1, L"Parameters");
  }
  // What a plug-in object holds beyond its sub-anims, by class name.
  const ClassEntry* entry = FindClass(anim->SuperClassID(), anim->ClassID());
  // Only classes whose entry has a module list their references. Each reference is shown with
  // BriefRef and not expanded.
  if (entry && entry->module && anim->IsRefMaker()) {
    auto* maker = static_cast<ReferenceMaker*>(anim);
    for (int i = 0; i < maker->NumRefs(); ++i) {
      ReferenceTarget* t = maker->GetReference(i);
      if (t && !shownBlocks.count(t)) Line(indent + 1, WStr(L"ref ") + Int(i) + L": " + BriefRef(t));
    }
  }
  // Taken off the path, so a later arrival that is not nested under this object is not treated as
  // a loop.
  onPath_.erase(anim);
}

// Only objects of a controller superclass that really are a Control are read. The value comes from
// time_.
void Dumper::DumpValue(Animatable* anim, int indent) {
  SClass_ID sc = anim->SuperClassID();
  if (!IsControllerFamily(sc)) return;
  auto* c = dynamic_cast<Control*>(anim);
  if (!c) return;
  Interval valid = FOREVER;
  WStr text;
  switch (sc) {
    case CTRL_FLOAT_CLASS_ID: {
      float v = 0;
      c->GetValue(time_, &v, valid, CTRL_ABSOLUTE);
      text = Num(v);
      break;
    }
    case CTRL_POINT3_CLASS_ID:
    case CTRL_POSITION_CLASS_ID: {
      Point3 v;
      c->GetValue(time_, &v, valid, CTRL_ABSOLUTE);
      text = P3(v);
      break;
    }
    case CTRL_ROTATION_CLASS_ID: {
      Quat q;
      c->GetValue(time_, &q, valid, CTRL_ABSOLUTE);
      text = P4(q.x, q.y, q.z, q.w);
      break;
    }
    case CTRL_SCALE_CLASS_ID: {
      ScaleValue s;
      c->GetValue(time_, &s, valid, CTRL_ABSOLUTE);
      // Prints the scale factors, then the axis quaternion.
      text = P3(s.s) + L" " + P4(s.q.x, s.q.y, s.q.z, s.q.w);
      break;
    }
    case CTRL_MATRIX3_CLASS_ID: {
      Matrix3 m;
      // Unlike the other families, the matrix family is read with CTRL_RELATIVE.
      c->GetValue(time_, &m, valid, CTRL_RELATIVE);
      text = M3(m);
      break;
    }
    case CTRL_POINT4_CLASS_ID: {
      Point4 v;
      c->GetValue(time_, &v, valid, CTRL_ABSOLUTE);
      text = P4(v.x, v.y, v.z, v.w);
      break;
    }
    default:
      return;
  }
  Line(indent, WStr(L"value=") + text);
}

// The getter is chosen by the parameter's base type. A type not listed here prints "?".
WStr Dumper::ParamValue(IParamBlock2* pb, const ParamDef& def, int tabIndex) {
  ParamID id = def.ID;
  switch (def.BaseType()) {
    case TYPE_FLOAT:
    case TYPE_ANGLE:
    case TYPE_PCNT_FRAC:
    case TYPE_WORLD:
    case TYPE_COLOR_CHANNEL:
      return Num(pb->GetFloat(id, time_, tabIndex));
    case TYPE_INT:
    case TYPE_BOOL:
    case TYPE_TIMEVALUE:
    case TYPE_RADIOBTN_INDEX:
    case TYPE_INDEX:
      return Int(pb->GetInt(id, time_, tabIndex));
    case TYPE_RGBA:
    // These colours print as three components; no alpha is shown.
    case TYPE_HSV: {
      Color c = pb->GetColor(id, time_, tabIndex);
      return P3(Point3(c.r, c.g, c.b));
    }
    case TYPE_POINT3:
      return P3(pb->GetPoint3(id, time_, tabIndex));
    case TYPE_POINT4:
    case TYPE_FRGBA: {
      Point4 v = pb->GetPoint4(id, time_, tabIndex);
      return P4(v.x, v.y, v.z, v.w);
    }
    case TYPE_POINT2: {
      Point2 v = pb->GetPoint2(id, time_, tabIndex);
      return WStr(L"(") + Num(v.x) + L", " + Num(v.y) + L")";
    }
    case TYPE_MATRIX3:
      return M3(pb->GetMatrix3(id, time_, tabIndex));
    case TYPE_STRING:
    case TYPE_FILENAME:
      return Quote(pb->GetStr(id, time_, tabIndex));
    case TYPE_BITMAP: {
      PBBitmap* bm = pb->GetBitmap(id, time_, tabIndex);
      return bm ? WStr(L"bitmap ") + Quote(bm->bi.Name()) : WStr(L"undefined");
    }
    case TYPE_INODE:
      return BriefRef(pb->GetINode(id, time_, tabIndex));
    case TYPE_MTL:
    case TYPE_TEXMAP:
    case TYPE_REFTARG:
    case TYPE_PBLOCK2:
      return BriefRef(pb->GetReferenceTarget(id, time_, tabIndex));
    default:
      return L"?";
  }
}

// Parameters are taken in the block's index order. An unnamed one prints as "#id". A table prints
// its count and then each element, for example "weights[2] = 0.5 1".
void Dumper::DumpParams(IParamBlock2* pb, int indent) {
  for (int i = 0; i < pb->NumParams(); ++i) {
    ParamID id = pb->IndextoID(i);
    const ParamDef& def = pb->GetParamDef(id);
    WStr name = def.int_name ? WStr(def.int_name) : WStr(L"#") + Int(id);
    if (def.IsTab()) {
      int n = pb->Count(id);
      WStr text = name + L"[" + Int(n) + L"] =";
      for (int k = 0; k < n; ++k) text += WStr(L" ") + ParamValue(pb, def, k);
      Line(indent, text);
    } else {
      Line(indent, name + L" = " + ParamValue(pb, def, 0));
    }
  }
}

}  // namespace

// The root node itself is left out, as are null top-level children. meditSlots keeps empty slots
// as null, so each position still matches its slot number.
SceneView CurrentSceneView() {
  Interface* ip = GetCOREInterface();
  SceneView v;
  INode* root = ip->GetRootNode();
  for (int i = 0; i < root->NumberOfChildren(); ++i)
    if (INode* c = root->GetChildNode(i)) v.topNodes.push_back(c);
  ILayerManager* lm = ip->GetLayerManager();
  for (int i = 0; i < lm->GetLayerCount(); ++i) v.layers.push_back(lm->GetLayer(i));
  v.currentLayer = lm->GetCurrentLayer();
  MtlBaseLib* lib = ip->GetSceneMtls();
  for (int i = 0; i < lib->Count(); ++i) v.library.push_back(lib->Get(i));
  INamedSelectionSetManager* nss = INamedSelectionSetManager::GetInstance();
  for (int s = 0; s < nss->GetNumNamedSelSets(); ++s) {
    SceneView::Set set{nss->GetNamedSelSetName(s), {}};
    for (int i = 0; i < nss->GetNamedSelSetItemCount(s); ++i) set.nodes.push_back(nss->GetNamedSelSetItem(s, i));
    v.sets.push_back(std::move(set));
  }
  for (int i = 0; i < NUM_MEDIT_SLOTS; ++i) v.meditSlots.push_back(ip->GetMtlSlot(i));
  return v;
}

// A new Dumper for each call, so no count or name carries over from one dump to the next.
WStr DumpSceneView(const SceneView& view) { return Dumper(view).Run(); }

WStr DumpScene() { return DumpSceneView(CurrentSceneView()); }

}  // namespace host
