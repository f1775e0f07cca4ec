// The host's Biped: a rig of nodes whose transform controllers are biped
// controllers. The root node (part id 12) carries the root controller
// (Class_ID (0x9156,0)); every other part node carries a part controller
// (Class_ID (0x9154,0)). A part is named by its part id and link.
//
// The biped lives in its controllers, not in ordinary tracks: each one
// holds its part's biped pose (a world position and rotation), its figure
// rotation (the part's rest rotation in figure mode) and its twist. The
// root controller also holds what belongs to the whole biped: the active
// mode bits, the current animation layer, two boolean settings (in-place
// mode and footstep display) and the motion mixer's clip text.
//
// Keys: a part's keys are in its key track, the part controller's
// reference 1 (a BipedTrack); the root's are in the three tracks of the
// biped's master (BipedMaster), the root controller's reference 0, which
// are also the root controller's sub-anims 0 to 2 (vertical, horizontal,
// turning). The root has keys when any of its tracks has. While animate
// mode is on, the biped master interface's pose setters also key what they
// set at the time given: a part's track, the root's turning track for a
// rotation, its vertical and horizontal tracks for a position.
//
// Twist: a part may turn its node about its own axis by a twist (as the
// twist links of a real biped do). The node's rotation, which GetValue and
// GetBipedRot answer, is the pose rotation times the twist; SetBipedRot
// takes the pose rotation, before the twist. So a rotation read from a
// twisted part and set back lands off by the twist; a caller that needs
// the node where it set it corrects for that.
//
// Every controller answers the biped master interface (GetInterface(
// I_BIPMASTER)), which acts for the whole biped it belongs to: a part
// finds its root through the node hierarchy. It answers the biped's pose
// interface (GetInterface(I_BIPPOSE)) likewise. Biped controllers cannot be
// copied by value (CanCopyAnim answers FALSE).
//
// Pose, key and setting edits are undoable while theHold is holding and
// tell the dependents REFMSG_CHANGE with PART_ALL; mode changes tell the
// root controller's dependents the same.
//
// Biped files (save/load of the whole biped's animation) and mixer files
// are small text files of the host's own: a header line, then one line
// per part ("part id link keys px py pz qx qy qz qw") and the layer line;
// a mixer file holds its header and the clip text.
#pragma once

#include <string>
#include <vector>

#include "BipedMaster.h"
#include "Control.h"
#include "WStr.h"

class INode;

constexpr Class_ID BIPED_ROOT_CONTROL_CLASS_ID(0x9156, 0);
constexpr Class_ID BIPED_PART_CONTROL_CLASS_ID(0x9154, 0);
constexpr ULONG I_BIPMASTER = 0x9165;

// Active mode bits.
constexpr DWORD BMODE_FIGURE = 0x1;
constexpr DWORD BMODE_FOOTSTEP = 0x4;
constexpr DWORD BMODE_MIXER = 0x400;

constexpr int BIPED_ROOT_PART_ID = 12;

class HOST_API IBipedMixer {
 public:
  virtual ~IBipedMixer() = default;
  // FALSE when the file cannot be written or read, or is not a mixer file.
  virtual BOOL SaveMixFile(const WStr& path) = 0;
  virtual BOOL LoadMixFile(const WStr& path, int mode) = 0;
};

class HOST_API IBipMaster {
 public:
  virtual ~IBipMaster() = default;
  virtual DWORD GetActiveModes() = 0;
  virtual void BeginModes(DWORD modes, int redraw) = 0;
  virtual void EndModes(DWORD modes, int redraw) = 0;
  // The whole biped's animation. Save: FALSE when the file cannot be
  // written. Load: FALSE when the file cannot be read or is not a biped
  // file; parts the file names that the biped lacks are skipped.
  virtual BOOL SaveBipFile(const WStr& path) = 0;
  virtual BOOL LoadBipFile(const WStr& path) = 0;
  // The node of a part of this biped, or null.
  virtual INode* GetNode(int id, int link) = 0;
  // The biped pose of one of this biped's nodes (world space); setters do
  // nothing while the mixer mode is on.
  virtual Point3 GetBipedPos(TimeValue t, INode* node) = 0;
  virtual void SetBipedPos(const Point3& p, TimeValue t, INode* node) = 0;
  virtual Quat GetBipedRot(TimeValue t, INode* node) = 0;
  virtual void SetBipedRot(const Quat& q, TimeValue t, INode* node) = 0;
  // FALSE when node is not a part of this biped.
  virtual BOOL GetIdLink(INode* node, int& id, int& link) = 0;
  // The biped's structure: the limb ids run from 0 below NumLimbs (one
  // past the highest part id it has, the root's included), the links of a
  // limb from 0 below its NumLinks (0 for a limb the biped lacks); MaxLinks
  // is the most links any of its limbs has.
  virtual int NumLimbs() = 0;
  virtual int MaxLinks() = 0;
  virtual int NumLinks(int limb) = 0;
  // The figure rotation of a part (identity for a part the biped lacks).
  virtual Quat GetBipedPartRot(int id, int link, TimeValue t) = 0;
  // The current layer: the getter gives its index (0 is the base layer),
  // the setter takes the layer's number as the layer list shows it (index
  // + 1); numbers below 1 are ignored.
  virtual int GetCurrentLayer() = 0;
  virtual void SetCurrentLayer(int number) = 0;
  virtual BOOL GetInPlaceMode() = 0;
  virtual void SetInPlaceMode(BOOL on) = 0;
  virtual BOOL GetShowFootsteps() = 0;
  virtual void SetShowFootsteps(BOOL on) = 0;
  virtual IBipedMixer* GetMixer() = 0;
};

// The biped's pose interface: reading and setting the poses of the
// biped's nodes, for the whole biped as the master interface.
constexpr ULONG I_BIPPOSE = 37224;

class HOST_API IBipPose {
 public:
  virtual ~IBipPose() = default;
  // A node's rotation (its twist included); identity for a node that is
  // not a part of this biped.
  virtual Quat GetNodeRotation(TimeValue t, INode* node) = 0;
  // Sets the pose rotation (before the twist), as SetBipedRot does.
  virtual void SetPoseRotation(const Quat& q, TimeValue t, INode* node) = 0;
  // Turns the node itself to q: its pose rotation becomes q without its
  // twist.
  virtual void SetNodeRotation(const Quat& q, TimeValue t, INode* node) = 0;
  virtual void SetNodePosition(const Point3& p, TimeValue t, INode* node) = 0;
  // The part id and link of a node; FALSE when it is not a part.
  virtual BOOL GetPartOf(INode* node, int& id, int& link) = 0;
  // A part's figure rotation (identity for a part the biped lacks).
  virtual Quat GetFigureRotation(int id, int link, TimeValue t) = 0;
};

class HOST_API BipedControl : public Control, public IBipMaster, public IBipedMixer, public IBipPose {
 public:
  // A controller made to be loaded gets its key tracks from the file.
  BipedControl(bool root, int partId, int link, bool loading = false);

  SClass_ID SuperClassID() override { return CTRL_MATRIX3_CLASS_ID; }
  Class_ID ClassID() override { return root_ ? BIPED_ROOT_CONTROL_CLASS_ID : BIPED_PART_CONTROL_CLASS_ID; }
  void GetClassName(WStr& s, bool localized = true) const override;
  BOOL CanCopyAnim() override { return FALSE; }
  void* GetInterface(ULONG id) override;
  using Control::GetInterface;

  // The pose as a transform; CTRL_RELATIVE writes it in place of the
  // incoming parent transform (biped poses are in world space).
  void GetValue(TimeValue t, void* val, Interval& valid, GetSetMethod method = CTRL_ABSOLUTE) override;
  // Takes the translation and rotation of a Matrix3 (absolute).
  void SetValue(TimeValue t, void* val, int commit = 1, GetSetMethod method = CTRL_ABSOLUTE) override;

  RefTargetHandle Clone(RemapDir& remap) override;
  // Root: reference 0 the master. Part: reference 0 empty, 1 the key track.
  int NumRefs() override { return root_ ? 1 : 2; }
  RefTargetHandle GetReference(int i) override;
  void SetReference(int i, RefTargetHandle rtarg) override;
  // Root: the master's three tracks. A part has none.
  int NumSubs() override;
  Animatable* SubAnim(int i) override;
  WStr SubAnimName(int i, bool localized = true) override;
  IOResult Save(ISave* isave) override;
  IOResult Load(ILoad* iload) override;

  bool IsRoot() const { return root_; }
  int PartId() const { return partId_; }
  int Link() const { return link_; }
  int NumKeys() override;
  // A key at t at the current pose: on every track of the root, on a part's
  // own track.
  void AddKey(TimeValue t);
  // The root's track i (BipedRootTrack), or a part's track (any i); null
  // when missing.
  BipedTrack* KeyTrack(int i);
  // Undoable; REFMSG_CHANGE.
  void SetTwist(const Quat& q);
  Quat Twist() const { return twist_; }
  void SetFigureRot(const Quat& q) { figureRot_ = q; }
  Quat FigureRot() const { return figureRot_; }
  const std::string& MixerClip();
  void SetMixerClip(const std::string& clip);

  // IBipMaster (acts on the biped this controller belongs to).
  DWORD GetActiveModes() override;
  void BeginModes(DWORD modes, int redraw) override;
  void EndModes(DWORD modes, int redraw) override;
  BOOL SaveBipFile(const WStr& path) override;
  BOOL LoadBipFile(const WStr& path) override;
  INode* GetNode(int id, int link) override;
  Point3 GetBipedPos(TimeValue t, INode* node) override;
  void SetBipedPos(const Point3& p, TimeValue t, INode* node) override;
  Quat GetBipedRot(TimeValue t, INode* node) override;
  void SetBipedRot(const Quat& q, TimeValue t, INode* node) override;
  // IBipPose
  Quat GetNodeRotation(TimeValue t, INode* node) override { return GetBipedRot(t, node); }
  void SetPoseRotation(const Quat& q, TimeValue t, INode* node) override { SetBipedRot(q, t, node); }
  void SetNodeRotation(const Quat& q, TimeValue t, INode* node) override;
  void SetNodePosition(const Point3& p, TimeValue t, INode* node) override { SetBipedPos(p, t, node); }
  BOOL GetPartOf(INode* node, int& id, int& link) override { return GetIdLink(node, id, link); }
  Quat GetFigureRotation(int id, int link, TimeValue t) override { return GetBipedPartRot(id, link, t); }
  BOOL GetIdLink(INode* node, int& id, int& link) override;
  int NumLimbs() override;
  int MaxLinks() override;
  int NumLinks(int limb) override;
  Quat GetBipedPartRot(int id, int link, TimeValue t) override;
  int GetCurrentLayer() override;
  void SetCurrentLayer(int number) override;
  BOOL GetInPlaceMode() override;
  void SetInPlaceMode(BOOL on) override;
  BOOL GetShowFootsteps() override;
  void SetShowFootsteps(BOOL on) override;
  IBipedMixer* GetMixer() override;

  // IBipedMixer (the root's mixer).
  BOOL SaveMixFile(const WStr& path) override;
  BOOL LoadMixFile(const WStr& path, int mode) override;

 private:
  // The node that holds this controller, the root controller of its biped
  // (this one for the root; null when not in a biped) and a part's
  // controller by node.
  INode* OwnerNode();
  BipedControl* Root();
  BipedControl* PartOf(INode* node);
  // Every part controller of this controller's biped, the root's first.
  std::vector<BipedControl*> PartsOfBiped();
  void SetPose(const Point3& pos, const Quat& rot);
  void SetRootState(DWORD modes, int layer, BOOL inPlace, BOOL footsteps);
  // The node's rotation: the pose rotation times the twist.
  Quat NodeRot() const;
  // With animate mode on, keys at t what a pose setter set.
  void KeyWhileAnimating(TimeValue t, bool position);
  void Changed() { NotifyDependents(FOREVER, PART_ALL, REFMSG_CHANGE); }

  bool root_;
  int partId_;
  int link_;
  Point3 pos_;
  Quat rot_;
  Quat figureRot_;
  Quat twist_;
  BipedMaster* master_ = nullptr;  // root only
  BipedTrack* track_ = nullptr;    // parts only
  // Root only.
  DWORD modes_ = 0;
  int layer_ = 0;
  BOOL inPlace_ = FALSE;
  BOOL footsteps_ = TRUE;
  std::string mixerClip_;
};

namespace host {
// Registers both classes (once; also done when the host library loads).
HOST_API void RegisterBipedControlClasses();
}  // namespace host
