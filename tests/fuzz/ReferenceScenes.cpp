#include "ReferenceScenes.h"

#include <fstream>
#include <iterator>

#include "FuzzHost.h"
#include "MaxScript.h"

namespace fuzzhost {
namespace {

const char* const kPropsMaster = "vt-fuzz-props.vtscene";
const char* const kRigMaster = "vt-fuzz-rig.vtscene";

// Materials with a map and a multi-material, a hierarchy on a layer with a
// modifier and list and Euler controllers, a morpher, a spot light that
// excludes a node, a camera, text and a boolean.
const wchar_t* const kPropsScript =
    L"resetMaxFile #noPrompt\n"
    L"red = standardMaterial name:\"Red\" diffuse:(color 200 30 30)\n"
    L"red.diffuseMap = checker name:\"Tiles\" color1:(color 200 0 0) tiling:2\n"
    L"multi = multiMaterial name:\"Multi\" numsubs:3\n"
    L"setSubMtl multi 1 (standardMaterial name:\"Sub\")\n"
    L"setSlotName multi 3 \"Metal\"\n"
    L"base = dummy name:\"Base\" layer:\"Props\"\n"
    L"crate = box name:\"Crate\" pos:[10,0,0] parent:base layer:\"Props\" material:red\n"
    L"lid = box name:\"Lid\" pos:[10,0,10] parent:crate material:multi height:2\n"
    L"addModifier lid (bend angle:30)\n"
    L"lid.controller.rotation = euler_xyz()\n"
    L"crate.controller.position = position_list()\n"
    L"target = box name:\"Target1\"\n"
    L"face = box name:\"Face\"\n"
    L"morph = morpher()\n"
    L"addModifier face morph\n"
    L"morpherSetTarget morph 1 target\n"
    L"key = freeSpot name:\"Key\" pos:[0,0,100] multiplier:1.0\n"
    L"key.excludeList = #(crate)\n"
    L"cam = freeCamera name:\"Cam\" pos:[0,-100,50] fov:45.0\n"
    L"sign = text name:\"Sign\" text:\"Open\" font:\"Times\"\n"
    L"b = booleanObject name:\"Bool\"\n"
    L"boolAddOperand b (box name:\"OpA\" length:10) \"A\"\n"
    L"boolAddOperand b (box name:\"OpB\" length:20) \"B\"\n"
    L"delete #($OpA, $OpB)\n"
    L"omniLight name:\"Lamp\" pos:[0,-40,60] layer:\"Lights\"\n";

// A CAT rig and a TextPlus title with element nodes.
const wchar_t* const kRigScript =
    L"resetMaxFile #noPrompt\n"
    L"rig = catRig name:\"Bob\"\n"
    L"title = textPlus name:\"Title\" text:\"Hi\" elementMode:2\n"
    L"appendTextPlusElement title (box name:\"E1\")\n"
    L"appendTextPlusElement title (box name:\"E2\")\n";

// The user's edits of the props: transform, name, material, map, modifier
// (changed and one added), morpher, light, camera, text; a node deleted.
const wchar_t* const kPropsEdits =
    L"$Crate.pos = [20,0,0]\n"
    L"$Crate.name = \"MyCrate\"\n"
    L"$MyCrate.material.diffuse = color 10 200 10\n"
    L"$MyCrate.material.diffuseMap.tiling = 4\n"
    L"setSlotName $Lid.material 3 \"Gold\"\n"
    L"$Lid.modifiers[1].angle = 45\n"
    L"addModifier $Lid (bend name:\"Mine\" angle:5)\n"
    L"morpherSetName $Face.modifiers[1] 1 \"Smile\"\n"
    L"$Key.multiplier = 3.0\n"
    L"$Cam.fov = 30.0\n"
    L"$Sign.text = \"Closed\"\n"
    L"delete $Lamp\n";

// The user's edits of the rig: a pose, an element node of the user's own.
const wchar_t* const kRigEdits =
    L"catPoseBone (catFindPart $Bob \"RArm1\") [-30,0,5]\n"
    L"appendTextPlusElement $Title (box name:\"Mine\")\n";

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) Fail("cannot read " + path);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void Run(const WStr& text) {
  WStr error;
  if (!host::RunScriptText(text, error)) Fail("a reference scene script failed: " + error.ToUTF8());
}

WStr Quoted(const char* name) { return WStr(L"\"") + WStr::FromUTF8(name) + L"\""; }

// Saves the scene under name in the working folder and answers its bytes.
std::string SaveAs(const char* name) {
  Run(WStr(L"saveMaxFile ") + Quoted(name) + L"\n");
  return ReadFile(name);
}

struct Built {
  std::string props;
  std::string rig;
  std::vector<NamedBytes> scenes;
};

const Built& TheScenes() {
  static const Built built = [] {
    Start();
    Built b;
    Run(kPropsScript);
    b.props = SaveAs(kPropsMaster);
    Run(kRigScript);
    b.rig = SaveAs(kRigMaster);
    const WStr addProps = WStr(L"props = Vantorel.AddVantorel ") + Quoted(kPropsMaster) + L"\n";
    const WStr addRig = WStr(L"rig = Vantorel.AddVantorel ") + Quoted(kRigMaster) + L"\n";
    // Props loaded again from its master on open; the rig kept in the
    // scene file and reloaded on open.
    Run(WStr(L"resetMaxFile #noPrompt\n") + addProps + kPropsEdits + addRig +
        L"rig.PersistRef = true\nrig.PersistReloadType = 0\n" + kRigEdits);
    b.scenes.push_back({"refs-loaded-and-kept.vtscene", SaveAs("vt-fuzz-scene.vtscene")});
    // Props kept in the scene file, reloaded when its master's time differs.
    Run(WStr(L"resetMaxFile #noPrompt\n") + addProps + L"props.PersistRef = true\nprops.PersistReloadType = 1\n" +
        kPropsEdits);
    b.scenes.push_back({"refs-kept-if-changed.vtscene", SaveAs("vt-fuzz-scene.vtscene")});
    Run(L"resetMaxFile #noPrompt\n");
    return b;
  }();
  return built;
}

void Write(const char* name, const std::string& bytes) {
  WriteFile(name, reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
}

}  // namespace

void WriteMasters() {
  const Built& b = TheScenes();
  Write(kPropsMaster, b.props);
  Write(kRigMaster, b.rig);
}

const std::vector<NamedBytes>& ReferenceScenes() { return TheScenes().scenes; }

}  // namespace fuzzhost
