// A deterministic text dump of a scene, for tests that compare scenes and
// for users: the node hierarchy in child order with each node's
// properties, layer, material, transform controller and object (with its
// modifiers, parameter blocks and controllers and their values at the
// current time), then the material library, the layers, the named
// selection sets and the material editor slots. Objects of plug-in
// classes appear by class name with their sub-anims. No addresses, handles
// or other run-dependent values are printed; an object reached twice is
// printed once and named "#k" where it comes again.
#pragma once

#include <vector>

#include "WStr.h"

class INode;
class ILayer;
class MtlBase;

namespace host {

// What a dump shows: the current scene, or a file's content before it
// joins a scene.
struct SceneView {
  std::vector<INode*> topNodes;
  std::vector<ILayer*> layers;  // in the layer manager's order
  ILayer* currentLayer = nullptr;
  std::vector<MtlBase*> library;
  struct Set {
    WStr name;
    std::vector<INode*> nodes;
  };
  std::vector<Set> sets;
  std::vector<MtlBase*> meditSlots;
};

HOST_API SceneView CurrentSceneView();
HOST_API WStr DumpSceneView(const SceneView& view);
// The current scene.
HOST_API WStr DumpScene();
// A scene file, read the way an open reads it into its staging area (the
// objects' loading constructors and Load run) and deleted again; the
// current scene is not touched and nothing is announced. Throws
// MAXException for a file that cannot be read.
HOST_API WStr DumpSceneFile(const WStr& path);

}  // namespace host
