// Bringing one referenced file into the open scene: the only place where
// the plug-in merges a file. Around the host's merge it refuses circular
// references between files, keeps the scene material library from renaming
// the incoming materials, switches the layer manager's "duplicate layers
// without the same hierarchy" option off, and takes from the host's merge
// the nodes it made (not those a user's callback made meanwhile).
#pragma once

#include "INodeTab.h"
#include "MAXException.h"
#include "Notify.h"
#include "WStr.h"

class VantorelHelper;

// Last-operation steps of a merge (string-table ids).
constexpr int VT_STEP_MERGE_INITIALIZED = 110;
constexpr int VT_STEP_MERGE_SCENE_MTLS = 111;
constexpr int VT_STEP_MERGE_MERGED = 112;
constexpr int VT_STEP_MERGE_XREF_CHECK = 113;

// Merges the file at path (the main or the proxy file, a full path) for
// helper and appends the nodes the host's merge made that are still alive
// when it returns, each once, parents before children, to mergedNodes.
// Answers 1 when the file was merged, 0 when nothing was: the path is
// empty, or the merge would be circular (a message box unless the host is
// quiet). Throws MAXException "Error Merging File" (with the step reached
// and the host's text) on any failure, after putting the scene material
// library, the layer-manager option and the loading stack back as they
// were. With readFrom, the host reads that file (a copy of path) in its
// place; path stays the file being merged for the circular check and the
// loading stack.
int MergeReferenceFile(VantorelHelper* helper, const WStr& path, INodeTab& mergedNodes, const WStr* readFrom = nullptr);

// Appends the nodes of made that mergedNodes does not hold yet.
void AppendMergedNodes(INodeTab& mergedNodes, const INodeTab& made);

// Appends "\nLastOperation: " and the step's text when step is 0 or more,
// then throws text with the exception's message (ThrowErrorText).
[[noreturn]] void ThrowWithLastOperation(WStr text, int step, const MAXException* exception);

// The number of merges the host nests inside a running merge (host
// notifications 103 and 104). Never below 0; a scene reset, new scene or
// open clears it with the merges it abandons.
int GetNestedMergeDepth();
void SetNestedMergeDepth(int depth);
void EnterNestedMerge(void* param, NotifyInfo* info);
void LeaveNestedMerge(void* param, NotifyInfo* info);

// TRUE when two paths name the same file: compared as canonical full paths
// (symbolic links, "." and ".." resolved as far as the file system allows),
// exactly and case-sensitively.
bool IsSameFilePath(const WStr& a, const WStr& b);
