// What the reference fuzzers share: two master scenes (props with
// materials, maps, modifiers, a morpher, lights, a camera and text; a CAT
// rig with a TextPlus title) and scenes referencing them, edited by the user
// so that the helpers carry records of nodes, materials and many kinds of
// animatables. Built once per process by scripts through the host, kept as
// bytes. The masters are referenced by relative names, so they are found in
// the working folder: WriteMasters puts them there before each input (an
// input may have written over them).
#pragma once

#include <string>
#include <vector>

namespace fuzzhost {

struct NamedBytes {
  std::string name;   // the file name the seed corpus uses
  std::string bytes;  // the scene file
};

// Writes the master files into the working folder (built the first time).
void WriteMasters();
// The scenes referencing the masters, as saved (built the first time).
const std::vector<NamedBytes>& ReferenceScenes();

}  // namespace fuzzhost
