// The core interface: the one object through which plug-ins reach the
// scene. It holds the scene root and its nodes, the current time, the
// selection, the scene material library, the compact material editor's
// slots, the layer manager, the save-required flag and the open file's
// path; named selection sets and the scene event manager have interfaces
// of their own (NamedSelSets.h, SceneEvents.h). GetCOREInterface7 ... 17
// answer the same object.
//
// Node deletion (DeleteNode, DeleteNodes), for each node in order, and
// for the node paired with it (a camera's or light's target, or the node
// a target belongs to) right after it:
//   1. NOTIFY_SCENE_PRE_DELETED_NODE {node}: the node is still in the
//      scene; handlers may create nodes and move references away;
//   2. REFMSG_NODE_PRE_DELETE to the node's dependents;
//   3. its children are linked to its parent (NOTIFY_NODE_LINKED each),
//      keeping their world transform when asked, and so is a node a
//      handler of those links below it; it leaves the selection and the
//      named selection sets, and the scene (Deleted event);
//   4. NOTIFY_SCENE_POST_DELETED_NODE {node}; a node a handler links below
//      it goes to the scene's root;
//   5. the node is deleted: its dependents hear REFMSG_TARGET_DELETED and
//      lose their slot, it drops its own references, and what only it
//      held (really) goes too.
// While theHold is holding, the deletion is undoable: undo brings the node
// back in its place with its references and children (at the scene's root
// when its parent was deleted outside the history since), and redo takes
// it out again wherever it stands.
#pragma once

#include "INode.h"
#include "Layer.h"
#include "MtlLib.h"
#include "SceneEvents.h"

class Object;
class Modifier;
class BaseObject;
class IRenderElementMgr;
class ViewExp;

enum CloneType { NODE_COPY = 0, NODE_INSTANCE = 1, NODE_REFERENCE = 2, NODE_NONE = 3 };

constexpr int NUM_MEDIT_SLOTS = 24;

// The macro recorder's switch (nothing is recorded by this host).
class HOST_API MacroRecorder {
 public:
  BOOL Enabled() const { return enabled_; }
  void Enable() { enabled_ = TRUE; }
  void Disable() { enabled_ = FALSE; }

 private:
  BOOL enabled_ = TRUE;
};

// Command panel task modes.
constexpr int TASK_MODE_CREATE = 1;
constexpr int TASK_MODE_MODIFY = 2;

class HOST_API Interface {
 public:
  Interface();
  ~Interface();
  Interface(const Interface&) = delete;
  Interface& operator=(const Interface&) = delete;

  // The scene.
  INode* GetRootNode();
  // The first node of that name (depth first from the root, XRef scenes
  // not searched), or null.
  INode* GetINodeByName(const MCHAR* name);
  INode* GetINodeByHandle(ULONG handle);
  // A new node for obj under the root, on the current layer, with a
  // default transform controller and a unique name made from the object's
  // InitNodeName (or name, kept as given): NOTIFY_SCENE_ADDED_NODE {node},
  // an Added event; undoable.
  // Null when a handler of the node's announcement deleted it.
  INode* CreateObjectNode(Object* obj);
  INode* CreateObjectNode(Object* obj, const MCHAR* name);
  // Turns name into one no scene node has: a trailing number is counted
  // up, or "001" appended.
  void MakeNameUnique(MSTR& name);
  // See the top of this file. DeleteNode keeps the children's transforms.
  void DeleteNode(INode* node, BOOL redraw = TRUE, BOOL overrideSlaves = FALSE);
  // Answers the number of nodes deleted (paired nodes included).
  unsigned int DeleteNodes(INodeTab& nodes, bool keepChildTM = true, bool redraw = true,
                           bool overrideSlaveTM = false);
  // Pairs laNode with its target: deleting one deletes the other; the
  // target's node is its look-at node. With a transform controller that
  // aims (a look-at controller), it is pointed at targNode.
  void BindToTarget(INode* laNode, INode* targNode);
  // Copies nodes (and, with expandHierarchies, their descendants) in one
  // clone operation: NODE_COPY clones the objects, NODE_INSTANCE and
  // NODE_REFERENCE share them; transform and other controllers are cloned,
  // materials and layers shared. A copy goes under the copy of its parent
  // when that was copied too, else beside its original, offset by offset,
  // with a unique name. NOTIFY_SCENE_ADDED_NODE and Added for each copy.
  // A clone that throws leaves the scene as it was: the copies made so far
  // are deleted with what they cloned, and the exception passes on.
  bool CloneNodes(INodeTab& nodes, Point3& offset, bool expandHierarchies = true, CloneType cloneType = NODE_COPY,
                  INodeTab* resultSource = nullptr, INodeTab* resultTarget = nullptr);
  // The host's modifier-stack edits on a node: NOTIFY_PRE_MODIFIER_ADDED
  // (deleted), the edit (a derived object is put on the node when it has
  // none), NOTIFY_POST_MODIFIER_ADDED (deleted), then the node tells its
  // dependents REFMSG_OBREF_CHANGE and REFMSG_CHANGE with PART_ALL.
  void AddModifier(INode& node, Modifier& mod, int modIndex = 0);
  // modIndex counts in the node's top derived object; FALSE when there is
  // no such modifier.
  BOOL DeleteModifier(INode& node, int modIndex);

  // Time.
  TimeValue GetTime() const { return time_; }
  void SetTime(TimeValue t, BOOL redraw = TRUE) { time_ = t; }

  // Selection. Every call queues a SelectionChanged event, also when it
  // leaves the selection as it was.
  int GetSelNodeCount();
  INode* GetSelNode(int i);
  void SelectNode(INode* node, int clearSel = 1);
  void DeSelectNode(INode* node);
  void SelectNodeTab(INodeTab& nodes, BOOL sel, BOOL redraw = TRUE);
  void ClearNodeSelection(BOOL redraw = TRUE);

  // Quiet mode (shared with the UI recorder).
  BOOL GetQuietMode(BOOL checkServerMode = TRUE);
  void SetQuietMode(BOOL onOff);
  BOOL IsNetServer() { return FALSE; }
  // Both also run the redraw-views callbacks (RedrawViewsCallback.h).
  void RedrawViews(TimeValue t, DWORD vpFlags = 0, ReferenceTarget* change = nullptr);
  void ForceCompleteRedraw(BOOL doDisabled = TRUE);
  int NumRedraws() const { return redraws_; }
  // The prompt line: the text shown last (nothing is displayed).
  void ReplacePrompt(const MCHAR* text) { prompt_ = text ? text : L""; }
  void PushPrompt(const MCHAR* text) { ReplacePrompt(text); }
  const MSTR& GetPromptText() const { return prompt_; }
  // A prompt shown for msec milliseconds (its duration is kept; nothing
  // ever expires, since nothing is displayed).
  void DisplayTempPrompt(const MCHAR* text, int msec = 1000) {
    ReplacePrompt(text);
    tempPromptMilliseconds_ = msec;
  }
  int GetTempPromptMilliseconds() const { return tempPromptMilliseconds_; }

  // Materials.
  MtlBaseLib* GetSceneMtls();
  // The compact material editor: NUM_MEDIT_SLOTS slots, empty at start.
  MtlBase* GetMtlSlot(int slot);
  void PutMtlToMtlEditor(MtlBase* mb, int slot);
  BOOL IsMtlDlgShowing() { return meditOpen_; }
  void OpenMtlDlg() { meditOpen_ = TRUE; }
  void CloseMtlDlg() { meditOpen_ = FALSE; }
  // Shows map in the viewport for mtl (its active map; undoable); subNum
  // is the map's slot, -1 when not known. DeActivateTexture hides map when
  // it is the one shown. (ActiveTexture.cpp)
  void ActivateTexture(Texmap* map, Mtl* mtl, int subNum = -1);
  void DeActivateTexture(Texmap* map, Mtl* mtl, int subNum = -1);

  // Layers.
  ILayerManager* GetLayerManager();

  ISceneEventManager* GetISceneEventManager() { return ::GetISceneEventManager(); }

  // Scene file state.
  void SetSaveRequiredFlag(BOOL require = TRUE) { saveRequired_ = require; }
  BOOL GetSaveRequiredFlag() const { return saveRequired_; }
  BOOL IsSaveRequired() const { return saveRequired_; }
  const MSTR& GetCurFilePath() const { return curFilePath_; }
  MSTR GetCurFileName() const;
  // Scene files (host/SceneFile.h): TRUE on success; on failure FALSE, the
  // scene as it was, and the text in host::LastSceneFileError().
  BOOL SaveToFile(const MCHAR* fname, BOOL clearNeedSaveFlag = TRUE, BOOL useNewFile = TRUE);
  BOOL LoadFromFile(const MCHAR* name, BOOL refresh = TRUE);
  // Merges every node of the file (mergeAll must be TRUE: this host has no
  // merge dialog; mrgList must be null). dupAction: 1 keeps incoming nodes
  // beside scene nodes of the same name; dupMtlAction 1000 renames incoming
  // materials whose names the material library has, any other value keeps
  // their names. reparentAction and includeFullGroup do not matter to a
  // merge of whole files. The nodes the merge made that are still alive
  // when it returns go to mergedNodes when given (host::MergeScene).
  BOOL MergeFromFile(const MCHAR* name, BOOL mergeAll = FALSE, BOOL selMerged = FALSE, BOOL refresh = TRUE,
                     int dupAction = 1, Tab<MSTR*>* mrgList = nullptr, int dupMtlAction = 0, int reparentAction = 0,
                     BOOL includeFullGroup = FALSE, INodeTab* mergedNodes = nullptr, int reserved = 0);
  // Whether an open or merge of the file would get past reading and
  // checking it (see host::CheckSceneFile); builds nothing.
  BOOL CheckSceneFile(const MCHAR* name);
  // Writes the nodes to a file (see host::SaveNodes).
  BOOL SaveNodes(const INodeTab* nodes, const MCHAR* fname);

  // Editor state the plug-in keeps around its operations.
  MacroRecorder* GetMacroRecorder() { return &macroRecorder_; }
  int GetCommandPanelTaskMode() const { return taskMode_; }
  void SetCommandPanelTaskMode(int mode) { taskMode_ = mode; }
  // The object whose parameters the command panel shows (modify panel),
  // or null. Set by the panel when an object's parameters open and
  // cleared when they close; the panel never owns it.
  BaseObject* GetCurEditObject() { return curEditObject_; }
  void SetCurEditObject(BaseObject* obj) { curEditObject_ = obj; }

  // The host's main window (owner of dialogs and message boxes),
  // defined with the window registry (WindowRegistry.cpp).
  HWND GetMAXHWnd();
  // The folder of a directory query (APP_TEMP_DIR ...), without a trailing
  // separator; "" when the host has none (Directories.cpp).
  const MCHAR* GetDir(int which);
  // The render elements of the current renderer (RenderElements.cpp).
  IRenderElementMgr* GetCurRenderElementMgr();
  // Viewport i, 0 to NUM_VIEWPORTS - 1 (ViewExp.cpp).
  ViewExp& getViewExp(int i);
  int getNumViewports() { return 4; }

  // Host internals.
  struct State;
  State& GetState() { return *state_; }
  void SetCurFilePathRaw(const MSTR& path) { curFilePath_ = path; }

 private:
  State* state_;
  TimeValue time_ = 0;
  int redraws_ = 0;
  BOOL meditOpen_ = FALSE;
  BOOL saveRequired_ = FALSE;
  MSTR curFilePath_;
  MacroRecorder macroRecorder_;
  int taskMode_ = TASK_MODE_CREATE;
  BaseObject* curEditObject_ = nullptr;
  MSTR prompt_;
  int tempPromptMilliseconds_ = 0;
};

using Interface7 = Interface;
using Interface8 = Interface;
using Interface9 = Interface;
using Interface10 = Interface;
using Interface11 = Interface;
using Interface12 = Interface;
using Interface13 = Interface;
using Interface14 = Interface;
using Interface15 = Interface;
using Interface16 = Interface;
using Interface17 = Interface;

HOST_API Interface* GetCOREInterface();
HOST_API Interface7* GetCOREInterface7();
HOST_API Interface8* GetCOREInterface8();
HOST_API Interface9* GetCOREInterface9();
HOST_API Interface10* GetCOREInterface10();
HOST_API Interface11* GetCOREInterface11();
HOST_API Interface12* GetCOREInterface12();
HOST_API Interface13* GetCOREInterface13();
HOST_API Interface14* GetCOREInterface14();
HOST_API Interface15* GetCOREInterface15();
HOST_API Interface16* GetCOREInterface16();
HOST_API Interface17* GetCOREInterface17();

namespace host {

// New scene (reset false: NOTIFY_SYSTEM_PRE_NEW / POST_NEW) or reset
// (NOTIFY_SYSTEM_PRE_RESET / POST_RESET) around: every node deleted (no
// per-node notifications), the material library and the editor slots
// emptied, layers back to "0", named selection sets, selection, pending
// scene events, time, file path and save flag cleared, the undo buffer
// cleared.
HOST_API void ResetScene(bool reset);
// The same without the broadcasts (scene files swap the scene this way).
HOST_API void ClearScene();
// TRUE for the scene's root and the roots of its XRef scene entries.
HOST_API bool IsSceneRoot(INode* node);
// The node of a handle (any live node, in the scene or not), or null.
HOST_API INode* FindNodeByHandle(ULONG handle);
// A node leaves the selection and the named selection sets (it is taken
// out of the scene).
HOST_API void ForgetNodeInScene(INode* node);
// Whether a node kept in memory across a call out (a handler may have
// deleted it or taken it out of the scene) is still alive and linked in.
HOST_API bool NodeStillLinked(INode& node);
// A modifier edit of level, a derived object of the edited node's
// pipeline, changes the pipeline of every node whose pipeline holds that
// level (instances share derived objects): each of them tells its
// dependents REFMSG_OBREF_CHANGE and REFMSG_CHANGE (PART_ALL) and gets a
// ModelStructured scene event, the edited node first, then the other
// nodes of the scene that share it.
HOST_API void AnnounceStackEdit(INode& edited, Object* level);
// Whether above, a maker of below, is the next level up of a pipeline that
// holds below (what counts as a level is the caller's rule).
using StandsOnLevel = bool (*)(ReferenceTarget* above, ReferenceTarget* below);
// The nodes whose object (or world-space object) is level or a level that
// stands on it, at any depth, by standsOn; each once, in the order the walk
// meets them, whether or not it is in the scene.
HOST_API std::vector<INode*> NodesOnLevel(ReferenceTarget* level, StandsOnLevel standsOn);
}  // namespace host
