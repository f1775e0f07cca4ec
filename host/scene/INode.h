// Scene nodes. A node places an object in the scene: it holds a transform
// controller, the object (or the world-space derived object on top of it),
// a material and a layer as references, and a set of properties. Parent
// and children are plain links, never references: moving a node's
// references to another node leaves the hierarchy alone. Every root node
// (the scene's, and the root of each XRef scene entry) answers IsRootNode.
//
// Reference slots (NODE_REF_*): 0 transform controller, 1 object or
// world-space derived object, 2 visibility controller, 3 material, 4 image
// motion blur multiplier controller, 5 object motion blur on/off
// controller, 6 layer.
//
// Sub-anims: 0 visibility controller, 1 the object (or world-space derived
// object), 2 transform controller, 3 the object below world-space
// modifiers, 4 none, 5 image motion blur multiplier, 6 motion blur on/off.
//
// Every edit tells what changed: a reference message to the node's
// dependents, a broadcast notification and a scene event, as listed at each
// setter. Setters that change nothing send nothing. Property edits are
// undoable while theHold is holding; undo and redo send the same messages
// again.
#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "FunctionPublishing.h"
#include "INodeTab.h"
#include "NodeChildren.h"
#include "ReferenceTarget.h"
#include "RotationValue.h"

class Object;
class Control;
class Mtl;
class ILayer;
class IDerivedObject;
class INodeInterfaces;
namespace host {
class SceneNameIndex;
}

constexpr Class_ID NODE_CLASS_ID(0x00000001, 0);
constexpr Class_ID ROOT_NODE_CLASS_ID(0x00000001, 0x00000001);

enum NodeRef : int {
  NODE_REF_TM = 0,
  NODE_REF_OBJECT = 1,
  NODE_REF_VISIBILITY = 2,
  NODE_REF_MATERIAL = 3,
  NODE_REF_IMAGE_BLUR = 4,
  NODE_REF_MOTION_BLUR = 5,
  NODE_REF_LAYER = 6,
  NODE_NUM_REFS = 7
};

enum NodeSubAnim : int {
  NODE_SUB_VISIBILITY = 0,
  NODE_SUB_OBJECT_OR_WSM = 1,
  NODE_SUB_TM = 2,
  NODE_SUB_OBJECT = 3,
  NODE_SUB_NONE = 4,
  NODE_SUB_IMAGE_BLUR = 5,
  NODE_SUB_MOTION_BLUR = 6,
  NODE_NUM_SUBS = 7
};

// Part ids of REFMSG_NODE_DISPLAY_PROP_CHANGED.
constexpr PartID PART_DISP_HIDE = 1;
constexpr PartID PART_DISP_FREEZE = 2;
constexpr PartID PART_DISP_OTHER = 0;

// The node's own on/off display switches.
enum NodeDisplaySwitch : int {
  NODE_DISP_BOX_MODE = 0,       // display as box
  NODE_DISP_ALL_EDGES,          // show all edges
  NODE_DISP_VERTEX_TICKS,       // vertex ticks
  NODE_DISP_BACKFACE_CULL,      // backface culling
  NODE_DISP_TRAJECTORY,         // show the motion trajectory
  NODE_DISP_SEE_THROUGH,        // see-through (x-ray)
  NODE_DISP_IGNORE_EXTENTS,     // ignored by zoom extents
  NODE_DISP_FROZEN_GRAY,        // frozen shown in gray
  NODE_DISP_VERTEX_COLORS,      // show vertex colours
  NODE_DISP_SHADED_VERT_COLORS, // shade vertex colours
  NODE_NUM_DISP_SWITCHES
};
// The node's two byte-valued display settings.
enum NodeDisplayValue : int {
  NODE_DISP_VERTEX_COLOR_TYPE = 0,  // which vertex colour channel kind is shown
  NODE_DISP_VERTEX_COLOR_CHANNEL,   // map channel shown as vertex colours
  NODE_NUM_DISP_VALUES
};
// The node's on/off render switches; the last one, motion blur on/off,
// is animatable (a controller may drive it) and read at a time.
enum NodeRenderSwitch : int {
  NODE_RND_RENDERABLE = 0,
  NODE_RND_CAST_SHADOWS,
  NODE_RND_RECEIVE_SHADOWS,
  NODE_RND_PRIMARY_VISIBILITY,
  NODE_RND_SECONDARY_VISIBILITY,
  NODE_RND_APPLY_ATMOSPHERICS,
  NODE_RND_INHERIT_VISIBILITY,
  NODE_RND_RENDER_OCCLUDED,
  NODE_RND_MOTION_BLUR_ON,  // animatable
  NODE_NUM_RENDER_SWITCHES
};
// The node's integer render settings.
enum NodeRenderInt : int {
  NODE_RND_MOTION_BLUR_TYPE = 0,  // 0 none, 1 object, 2 image
  NODE_RND_GBUFFER_ID,            // object channel of the G-buffer
  NODE_NUM_RENDER_INTS
};
// Bone switches besides bone on/off.
enum NodeBoneSwitch : int {
  NODE_BONE_AUTO_ALIGN = 0,
  NODE_BONE_FREEZE_LENGTH,
  NODE_BONE_AXIS_FLIP,
  NODE_NUM_BONE_SWITCHES
};
// Transform lock types and axes.
constexpr int INODE_LOCKPOS = 0;
constexpr int INODE_LOCKROT = 1;
constexpr int INODE_LOCKSCL = 2;
constexpr int INODE_LOCK_X = 0;
constexpr int INODE_LOCK_Y = 1;
constexpr int INODE_LOCK_Z = 2;

// Interfaces every scene node (not a root) answers through
// GetInterface(Interface_ID).
//
// Display: one further display switch.
constexpr Interface_ID NODEDISPLAYPROPERTIES_INTERFACE(0x44ef2511, 0x6b071e99);
class HOST_API INodeDisplayProperties : public FPMixinInterface {
 public:
  // Whether links to the children are drawn.
  virtual BOOL GetShowLinks() = 0;
  virtual void SetShowLinks(BOOL on) = 0;
};
// By-layer switches: while display-by-layer is on, the node's own display
// switches and values (NodeDisplaySwitch, NodeDisplayValue) cannot be
// written (a write changes nothing). Switching any of the four tells the
// node's dependents REFMSG_SUBANIM_STRUCTURE_CHANGED.
constexpr Interface_ID NODELAYERPROPERTIES_INTERFACE(0x44e025f8, 0x6b071e44);
class HOST_API INodeLayerProperties : public FPMixinInterface {
 public:
  virtual BOOL GetDisplayByLayer() = 0;
  virtual void SetDisplayByLayer(BOOL on) = 0;
  virtual BOOL GetRenderByLayer() = 0;
  virtual void SetRenderByLayer(BOOL on) = 0;
  virtual BOOL GetMotionByLayer() = 0;
  virtual void SetMotionByLayer(BOOL on) = 0;
  virtual BOOL GetGIByLayer() = 0;
  virtual void SetGIByLayer(BOOL on) = 0;
};
// Global-illumination render settings: ten switches, one 16-bit setting,
// five floats. Writes count as render property edits of the node.
constexpr Interface_ID NODEGIPROPERTIES_INTERFACE(0x7fd53834, 0x3b8525b5);
enum NodeGISwitch : int {
  NODE_GI_EXCLUDED = 0,
  NODE_GI_OCCLUDER,
  NODE_GI_RECEIVER,
  NODE_GI_DIFFUSE,
  NODE_GI_SPECULAR,
  NODE_GI_TRANSMITTED_DIFFUSE,
  NODE_GI_TRANSMITTED_SPECULAR,
  NODE_GI_REFLECTANCE_SAMPLING,
  NODE_GI_STORE_ILLUMINATION,
  NODE_GI_RAY_MULTIPLIER,
  NODE_NUM_GI_SWITCHES
};
class HOST_API INodeGIProperties : public FPMixinInterface {
 public:
  virtual BOOL GetGISwitch(NodeGISwitch which) = 0;
  virtual void SetGISwitch(NodeGISwitch which, BOOL on) = 0;
  virtual short GetGIMeshSubdivisions() = 0;
  virtual void SetGIMeshSubdivisions(short v) = 0;
  // index 0..4
  virtual float GetGIFloat(int index) = 0;
  virtual void SetGIFloat(int index, float v) = 0;
};
// The skin pose: position, rotation and scale the node takes in its bind
// pose. Root nodes do not have it.
constexpr Interface_ID SKINPOSE_INTERFACE(0x66f226de, 0x37ff3962);
class HOST_API INodeSkinPose : public FPMixinInterface {
 public:
  virtual Point3 SkinPos() = 0;
  virtual RotationValue SkinRotValue() = 0;
  virtual ScaleValue SkinScaleValue() = 0;
  virtual void SetSkinPos(const Point3& p) = 0;
  virtual void SetSkinRotValue(const RotationValue& r) = 0;
  virtual void SetSkinScaleValue(const ScaleValue& s) = 0;
};

class HOST_API INode : public ReferenceTarget {
 public:
  // The node's properties, one block so that an edit's undo record can
  // keep the values before and after.
  struct Props {
    DWORD wireColor = 0x00969696;
    BOOL hidden = FALSE;
    BOOL frozen = FALSE;
    BOOL display[NODE_NUM_DISP_SWITCHES] = {};
    int displayValue[NODE_NUM_DISP_VALUES] = {};
    BOOL showLinks = FALSE;
    BOOL displayByLayer = FALSE;
    BOOL renderByLayer = FALSE;
    BOOL motionByLayer = FALSE;
    BOOL giByLayer = FALSE;
    BOOL render[NODE_NUM_RENDER_SWITCHES] = {TRUE, TRUE, TRUE, TRUE, TRUE, TRUE, TRUE, FALSE, TRUE};
    int renderInt[NODE_NUM_RENDER_INTS] = {};
    float visibility = 1.0f;
    float imageBlurMultiplier = 1.0f;
    BOOL gi[NODE_NUM_GI_SWITCHES] = {FALSE, TRUE, TRUE, TRUE, TRUE, TRUE, TRUE, FALSE, FALSE, FALSE};
    short giSubdivisions = 0;
    float giFloat[5] = {1.0f, 1.0f, 1.0f, 0.0f, 0.0f};
    MSTR userProps;
    BOOL boneOn = FALSE;
    BOOL boneSwitch[NODE_NUM_BONE_SWITCHES] = {};
    int boneScaleType = 0;
    int boneAxis = 0;
    DWORD tmLocks = 0;  // bit 3 * type + axis
    DWORD groupFlags = 0;  // 1 member, 2 head, 4 open member, 8 open head
    Point3 objOffsetPos;
    Quat objOffsetRot;
    ScaleValue objOffsetScale;
    Point3 skinPos;
    RotationValue skinRot;
    ScaleValue skinScale;
  };
  // What an edit changed, for its messages.
  enum PropGroup : int {
    kPropWire, kPropHide, kPropFreeze, kPropDisplay, kPropByLayer, kPropRender, kPropGI, kPropUser,
    kPropBone, kPropLocks, kPropGroup, kPropOffset, kPropSkin
  };

  INode();
  ~INode() override;

  Class_ID ClassID() override { return IsRootNode() ? ROOT_NODE_CLASS_ID : NODE_CLASS_ID; }
  SClass_ID SuperClassID() override { return BASENODE_CLASS_ID; }
  void GetClassName(WStr& s, bool localized = true) const override;

  // Identity. The node handle is unique for the process and never reused;
  // Interface::GetINodeByHandle finds the node by it.
  ULONG GetHandle() const { return nodeHandle_; }
  const MCHAR* GetName() const { return name_.data(); }
  MSTR NodeName() const { return name_; }
  // Sets the name (also to the same text): REFMSG_NODE_NAMECHANGE,
  // NOTIFY_NODE_NAME_SET {old, new, node}, NameChanged event.
  void SetName(const MCHAR* name);

  // Hierarchy.
  BOOL IsRootNode() const { return isRoot_ ? TRUE : FALSE; }
  INode* GetParentNode() const { return parent_; }
  int NumberOfChildren() const { return children_.Count(); }
  INode* GetChildNode(int i) const;  // null outside the children
  // Makes child the last child of this node. keepPos keeps its world
  // transform at the current time (else its local transform stays).
  // Refused (nothing happens) for a null or root child, for this node, and
  // when child is this node's parent or above (no cycles). Linking to the
  // present parent changes nothing. NOTIFY_NODE_LINKED {child}, LinkChanged.
  void AttachChild(INode* child, int keepPos = FALSE);
  // Links the node to the root of its scene (nothing when it is there).
  void Detach(TimeValue t, int keepPos = FALSE);
  // The root above this node (itself for a root), or null.
  INode* GetRootOfScene();
  // TRUE while the node hangs below a root that belongs to the host's
  // scene (the main root, or an XRef scene root of it).
  BOOL IsInScene();

  // Transforms. The node's transform at t is its controller's value
  // (CTRL_RELATIVE) applied to the parent's transform.
  Matrix3 GetNodeTM(TimeValue t, Interval* valid = nullptr);
  // Sets the controller so that the node's transform at t becomes tm.
  void SetNodeTM(TimeValue t, Matrix3& tm);
  Matrix3 GetParentTM(TimeValue t);
  // The object's transform: the object offset applied before the node's.
  Matrix3 GetObjectTM(TimeValue t, Interval* valid = nullptr);
  Control* GetTMController();
  // REFMSG_CONTROLREF_CHANGE, ControllerStructured.
  BOOL SetTMController(Control* ctrl);

  // The object offset.
  Point3 GetObjOffsetPos() const { return props_.objOffsetPos; }
  Quat GetObjOffsetRot() const { return props_.objOffsetRot; }
  ScaleValue GetObjOffsetScale() const { return props_.objOffsetScale; }
  // Each: REFMSG_CHANGE part PART_ALL.
  void SetObjOffsetPos(Point3 p);
  void SetObjOffsetRot(Quat q);
  void SetObjOffsetScale(ScaleValue sv);

  // The object pipeline. GetObjOrWSMRef is slot 1: the world-space derived
  // object when the node has one, else the object. GetObjectRef is the
  // object below world-space modifiers.
  Object* GetObjOrWSMRef();
  Object* GetObjectRef();
  // Replaces the object below world-space modifiers: REFMSG_OBREF_CHANGE,
  // ModelStructured.
  void SetObjectRef(Object* obj);
  // The node's world-space derived object, or null; Create... makes one on
  // top of the object when there is none.
  IDerivedObject* GetWSMDerivedObject();
  IDerivedObject* CreateWSMDerivedObject();

  // Material: REFMSG_NODE_MATERIAL_CHANGED, MaterialStructured.
  Mtl* GetMtl();
  void SetMtl(Mtl* mtl);

  // Layer (slot 6); moved only through ILayer::AddToLayer.
  ILayer* GetLayer();

  // Wire colour (0x00BBGGRR): REFMSG_NODE_WIRECOLOR_CHANGED, WireColorChanged.
  DWORD GetWireColor() const { return props_.wireColor; }
  void SetWireColor(DWORD color);

  // Hidden / frozen: REFMSG_NODE_DISPLAY_PROP_CHANGED part 1 / 2,
  // NOTIFY_NODE_DISPLAY_PROPERTIES_CHANGED {node}, HideChanged /
  // FreezeChanged; unfreezing also NOTIFY_NODE_UNFREEZE {node}.
  void Hide(BOOL onOff);
  BOOL IsHidden() const { return props_.hidden; }
  void Freeze(BOOL onOff);
  BOOL IsFrozen() const { return props_.frozen; }

  // Display switches and values: REFMSG_NODE_DISPLAY_PROP_CHANGED part 0,
  // NOTIFY_NODE_DISPLAY_PROPERTIES_CHANGED {node}, DisplayPropertiesChanged.
  // Ignored while display-by-layer is on.
  BOOL GetDisplaySwitch(NodeDisplaySwitch which) const;
  void SetDisplaySwitch(NodeDisplaySwitch which, BOOL on);
  int GetDisplayValue(NodeDisplayValue which) const;
  void SetDisplayValue(NodeDisplayValue which, int value);  // 0..255

  // Render switches and settings: REFMSG_NODE_RENDERING_PROP_CHANGED
  // (switches, ints) or REFMSG_NODE_GI_PROP_CHANGED (the interface's
  // settings), NOTIFY_NODE_RENDER_PROPERTIES_CHANGED {node},
  // RenderPropertiesChanged. The visibility, image blur multiplier and
  // motion blur on/off are read at a time, from their controller when the
  // node has one.
  BOOL GetRenderSwitch(NodeRenderSwitch which, TimeValue t = 0);
  void SetRenderSwitch(NodeRenderSwitch which, BOOL on, TimeValue t = 0);
  int GetRenderInt(NodeRenderInt which) const;
  void SetRenderInt(NodeRenderInt which, int value);
  float GetVisibility(TimeValue t);
  void SetVisibility(TimeValue t, float v);
  float GetImageBlurMultiplier(TimeValue t);
  void SetImageBlurMultiplier(TimeValue t, float v);
  BOOL GetMotBlurOnOff(TimeValue t) { return GetRenderSwitch(NODE_RND_MOTION_BLUR_ON, t); }
  void SetMotBlurOnOff(TimeValue t, BOOL on) { SetRenderSwitch(NODE_RND_MOTION_BLUR_ON, on, t); }
  BOOL Renderable() { return GetRenderSwitch(NODE_RND_RENDERABLE); }

  // Controllers of the animatable render values (slots 2, 4, 5):
  // REFMSG_CONTROLREF_CHANGE.
  Control* GetVisController();
  void SetVisController(Control* c);
  Control* GetImageBlurMultController();
  void SetImageBlurMultController(Control* c);
  Control* GetMotBlurOnOffController();
  void SetMotBlurOnOffController(Control* c);

  // User-defined properties: NOTIFY_NODE_USER_PROPERTIES_CHANGED {node},
  // UserPropertiesChanged.
  void GetUserPropBuffer(MSTR& buf) const { buf = props_.userProps; }
  void SetUserPropBuffer(const MSTR& buf);

  // Bone properties: NOTIFY_NODE_BONE_PROPERTIES_CHANGED {node}. Bone
  // on/off also decides whether the node counts as a bone.
  BOOL GetBoneNodeOnOff() const { return props_.boneOn; }
  void SetBoneNodeOnOff(BOOL onOff, TimeValue t);
  BOOL GetBoneSwitch(NodeBoneSwitch which) const;
  void SetBoneSwitch(NodeBoneSwitch which, BOOL on);
  int GetBoneScaleType() const { return props_.boneScaleType; }
  void SetBoneScaleType(int type);  // 0..255
  int GetBoneAxis() const { return props_.boneAxis; }
  void SetBoneAxis(int axis);       // 0..255

  // Transform locks (type INODE_LOCKPOS/ROT/SCL, axis 0..2).
  BOOL GetTransformLock(int type, int axis) const;
  void SetTransformLock(int type, int axis, BOOL onOff);

  // Groups: GroupChanged event.
  BOOL IsGroupMember() const { return (props_.groupFlags & 1) != 0; }
  BOOL IsGroupHead() const { return (props_.groupFlags & 2) != 0; }
  BOOL IsOpenGroupMember() const { return (props_.groupFlags & 4) != 0; }
  BOOL IsOpenGroupHead() const { return (props_.groupFlags & 8) != 0; }
  void SetGroupMember(BOOL b);
  void SetGroupHead(BOOL b);
  void SetGroupMemberOpen(BOOL b);
  void SetGroupHeadOpen(BOOL b);

  // Selection (Interface::SelectNode and friends change it).
  BOOL Selected() const { return selected_; }

  // Look-at pairs: a camera or light node and its target node, deleted
  // together (Interface::BindToTarget makes a pair).
  INode* GetTarget() const { return target_; }
  // Pairs this node with target (null: unpairs it); a node target was
  // paired with loses it. Undoable while theHold holds.
  void SetTarget(INode* target);
  INode* GetLookatNode() const { return lookat_; }
  BOOL IsTarget() const { return lookat_ ? TRUE : FALSE; }

  // XRef scene entries of a root node: each entry is a file name and a root
  // node of its own (IsRootNode) whose nodes count as in the scene. With
  // loadNow the file's nodes are loaded under the entry's root at once
  // (host::LoadXRefScene); a file that cannot be loaded leaves the entry
  // unresolved, with an empty tree. Answers the entry's index (-1 when
  // this is no root, or the load's handlers removed the entry).
  int AddNewXRefFile(const MCHAR* fileName, BOOL loadNow = TRUE, BOOL hideInManagerUI = FALSE);
  int GetXRefFileCount() const { return static_cast<int>(xrefs_.size()); }
  WStr GetXRefFile(int i) const;
  INode* GetXRefTree(int i) const;
  BOOL GetXRefHidden(int i) const;
  // Deletes the entry and every node of its tree.
  BOOL DeleteXRefFile(int i);

  // Reference slots and sub-anims (see the top of this file).
  int NumRefs() override { return NODE_NUM_REFS; }
  RefTargetHandle GetReference(int i) override;
  void SetReference(int i, RefTargetHandle rtarg) override;
  int NumSubs() override { return NODE_NUM_SUBS; }
  Animatable* SubAnim(int i) override;
  WStr SubAnimName(int i, bool localized = true) override;
  int SubNumToRefNum(int subNum) override;
  BOOL CanAssignController(int subAnim) override;
  BOOL AssignController(Animatable* control, int subAnim) override;
  FPInterface* GetInterface(Interface_ID id) override;
  void* GetInterface(ULONG id) override { return ReferenceTarget::GetInterface(id); }

  RefResult NotifyRefChanged(const Interval& changeInt, RefTargetHandle hTarget, PartID& partID, RefMessage message,
                             BOOL propagate) override;
  BOOL IsHeldByScene() override;
  // Copies the node's properties and real references; the copy has no
  // parent and is not in the scene (Interface::CloneNodes places it).
  RefTargetHandle Clone(RemapDir& remap) override;
  IOResult Save(ISave* isave) override;
  IOResult Load(ILoad* iload) override;

  // Host internals (not for plug-ins).
  const Props& GetProps() const { return props_; }
  // Undo and redo of an edit from `from` to `to`: sets what the edit
  // changed to its value in `to`, keeps every other property as it is now,
  // and sends the messages of the group.
  void RestoreProps(const Props& from, const Props& to, PropGroup group);
  void MakeRoot() { isRoot_ = true; }
  // Makes this root the main scene's: the names of the nodes below it are
  // indexed for Interface::GetINodeByName and MakeNameUnique.
  void MakeMainSceneRoot();
  // TRUE for the main scene's root and every node below it.
  bool InMainScene() const { return inMainScene_; }
  void SetNameRaw(const WStr& name);
  void SetPropsRaw(const Props& p) { props_ = p; }
  // Sets the object below world-space modifiers without messages.
  void SetObjectRefRaw(Object* obj);
  // Hierarchy edits without notifications or undo (scene loading, deletion).
  void LinkChildRaw(INode* child, int at = -1);
  void UnlinkFromParentRaw();
  // The index of child among the children, or -1 (O(log n)).
  int ChildIndex(const INode* child) const;
  void SetSelectedRaw(bool sel) { selected_ = sel ? TRUE : FALSE; }
  void SetTargetRaw(INode* target);  // pairs this node with target (null: unpair)
  void ClearXRefsRaw();
  void SetLayerRaw(ILayer* layer);
  // Sends what setting the material slot or a controller slot sends (see
  // SetMtl, SetTMController), for a change made to the slot's reference
  // directly (a swap of instances); other slots send nothing here.
  void AnnounceSlot(int slot);

 private:
  friend class INodeInterfaces;
  friend class host::NodeChildren;
  friend class host::SceneNameIndex;
  // Enters (in) or leaves the main scene with every node below it.
  void SetInMainScene(bool in);
  // Applies after (when it differs from the current block): puts an undo
  // record while holding, then sends the group's messages.
  void EditProps(const Props& after, PropGroup group);
  void AnnounceProps(PropGroup group);
  Control* SlotControl(int slot);
  BOOL SetSlotControl(int slot, Control* c, SClass_ID wanted);
  float ReadFloatTrack(int slot, float stored, TimeValue t);
  void WriteFloatTrack(int slot, float v, TimeValue t);

  ULONG nodeHandle_ = 0;
  bool isRoot_ = false;
  WStr name_;
  INode* parent_ = nullptr;
  host::NodeChildren children_;
  int childSlot_ = -1;      // slot in the parent's children
  bool inMainScene_ = false;
  int nameSlot_ = -1;       // place in the scene name index
  INode* target_ = nullptr;
  INode* lookat_ = nullptr;

  ReferenceTarget* refs_[NODE_NUM_REFS] = {};
  // What the typed slots hold, as their own classes: the cast is made once,
  // when a slot changes, not on every read of the object, a controller, the
  // material or the layer.
  Control* controls_[NODE_NUM_REFS] = {};
  Object* object_ = nullptr;
  Mtl* mtl_ = nullptr;
  ILayer* layer_ = nullptr;
  BOOL selected_ = FALSE;
  Props props_;
  std::unique_ptr<INodeInterfaces> interfaces_;

  struct XRefEntry {
    WStr file;
    INode* root;
    BOOL hidden;
  };
  std::vector<XRefEntry> xrefs_;
};


namespace host {

// Loads the file of an XRef scene entry under the entry's root; answers
// false (nothing loaded) when it could not. The scene-file area installs it (scene code does
// not read files).
using XRefSceneLoader = std::function<bool(INode* xrefRoot, const WStr& file)>;
HOST_API void SetXRefSceneLoader(XRefSceneLoader loader);

}  // namespace host
