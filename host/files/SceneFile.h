// Saving, opening and merging scene files. The core interface's file
// operations forward here.
//
// Save: NOTIFY_FILE_PRE_SAVE (call parameter: the path, const MCHAR*),
// NOTIFY_FILE_SAVE_WRITING (same parameter) once every pre-save handler has
// run, the scene is written to a temporary file in the target's folder
// which then replaces the target, NOTIFY_FILE_POST_SAVE (same parameter).
// The post-save notification is sent even when writing failed (or a
// handler of NOTIFY_FILE_SAVE_WRITING threw), so whatever a pre-save
// handler changed is put back; the error is thrown after it. A pre-save handler that throws
// ends the save there: nothing more is sent and nothing is written.
//
// Open: the file is read and checked first (nothing is announced for a file
// that is missing, damaged or needs an unknown class). Then
// NOTIFY_FILE_PRE_OPEN (call parameter: pointer to an int file type, 0 = a
// scene), every object created through its class descriptor's
// Create(TRUE) and its Load called, then the reference slots restored, all
// into a staging area; only when that succeeded is the current scene
// cleared and replaced. Then post-load callbacks, NOTIFY_FILE_POST_OPEN.
// A failure before the swap deletes what was staged and leaves the scene as
// it was; the error is thrown.
//
// Merge: the same reading into a staging area, then the file's nodes join
// the current scene under its root (see MergeScene), post-load callbacks,
// NOTIFY_FILE_POST_MERGE and notification 267. NOTIFY_FILE_PRE_MERGE comes
// after the file was checked. A merge started while another open or merge
// runs is bracketed by notifications 103 and 104.
//
// All three throw MAXException with a text naming the file and the fault.
#pragma once

#include <cstdint>
#include <vector>

#include "INodeTab.h"
#include "WStr.h"

// Host notification codes around merges that Notify.h does not name.
constexpr int NOTIFY_NESTED_MERGE_BEGIN = 103;
constexpr int NOTIFY_NESTED_MERGE_END = 104;
constexpr int NOTIFY_MERGE_DONE = 267;
// The save's write starts: every handler of NOTIFY_FILE_PRE_SAVE has run
// (those a user's script added after a plug-in's too), and the scene is as
// they left it and as it is written. A handler that must see the scene as
// every pre-save handler made it (one that takes content out of the file
// and puts it back at the post-save) works here; the post-save follows.
constexpr int NOTIFY_FILE_SAVE_WRITING = 0x000000F0;
// File type of NOTIFY_FILE_PRE_OPEN's call parameter.
constexpr int FILE_TYPE_SCENE = 0;

// What to do with an incoming node whose name a scene node already has.
constexpr int MERGE_DUPS_KEEP_BOTH = 1;  // the only action this host offers
// What to do with an incoming material whose name is taken.
constexpr int MERGE_DUP_MTL_KEEP_BOTH = 0;       // both keep their names
constexpr int MERGE_DUP_MTL_AUTO_RENAME = 1000;  // the incoming one is renamed

namespace host {

struct MergeOptions {
  bool mergeAll = true;       // every node of the file (no choice dialog)
  bool selectMerged = false;  // select the merged nodes afterwards
  int dupNodeAction = MERGE_DUPS_KEEP_BOTH;
  int dupMtlAction = MERGE_DUP_MTL_KEEP_BOTH;
};

HOST_API void SaveScene(const WStr& path);
// Writes only the given nodes (with what they really reference, the layers
// they lie on and their parent layers); a node whose parent is not given
// becomes a top-level node of the file. The same notifications as a save;
// the scene's file path and save flag stay as they are.
HOST_API void SaveNodes(const INodeTab& nodes, const WStr& path);
HOST_API void OpenScene(const WStr& path);
// Merges the file's nodes into the scene: the file's top-level nodes go
// under the scene root, nodes whose names the scene has already are kept
// beside them, layers are taken over by name (see the layer manager's
// duplicate-layer option), materials keep their names or are renamed
// against the material library's current content (dupMtlAction). The nodes
// the merge made, parents before children, are appended to mergedNodes when
// given, after the merge's last notification: only those still alive then,
// and none a handler made.
HOST_API void MergeScene(const WStr& path, const MergeOptions& options = MergeOptions(), INodeTab* mergedNodes = nullptr);
// Loads an XRef scene: the file's nodes are merged under xrefRoot, the root
// of an XRef scene entry (INode::AddNewXRefFile with loadNow). The same
// steps and notifications as a merge of all nodes; the file's materials
// do not join the scene's library. When it fails INode::AddNewXRefFile
// keeps the entry unresolved (empty), with the text in LastSceneFileError.
HOST_API void LoadXRefScene(INode* xrefRoot, const WStr& path);

// Reads and checks the file as an open or a merge does before it builds
// anything (structure, counts, classes, indices, hierarchy), and builds
// nothing: what an open or merge of it would refuse at once is thrown with
// the same text. Only the objects' own data is not tried.
HOST_API void CheckSceneFile(const WStr& path);

// After an open or merge of path found that the file no longer reads or
// checks as its last check found it (deleted, or replaced by what does not
// read), the bytes that check read: the header and the sections this host
// reads, a scene file of their own. Else null. They stay until the next
// check, open or merge.
HOST_API const std::vector<std::uint8_t>* CheckedSceneFileBytes(const WStr& path);

// TRUE while an open or merge runs (nesting depth > 0).
HOST_API int SceneFileDepth();

// The text of the last failure of the core interface's file operations
// (Interface::SaveToFile, LoadFromFile, MergeFromFile, SaveNodes), which
// answer FALSE instead of throwing.
HOST_API const WStr& LastSceneFileError();

}  // namespace host
