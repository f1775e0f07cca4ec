// Standard light records through the host, as a user works: a referenced
// light is edited, the master file changes, the reference is reloaded; the
// user's settings come back, everything else follows the file.
#include "INode.h"
#include "Interface.h"
#include "StdObjects.h"
#include "refanim_kinds/RefAnimStdLight.h"
#include "tests/refanim_kinds/ObjectKindsScripts.h"

namespace {

using objectkinds::ObjectKindsScene;

class StdLightKindTest : public ObjectKindsScene {
 protected:
  // The master: a free spot with its settings, two boxes it can exclude.
  void MakeMaster() {
    MakeMasterAndReference(
        L"freeSpot name:\"Key\" pos:[0,0,100] multiplier:1.0\n"
        L"box name:\"Crate\" pos:[10,0,0]\n"
        L"box name:\"Shelf\" pos:[-10,0,0]\n");
  }
  // The master's next version: the light's multiplier and colour change,
  // its near attenuation is switched on, and a new box comes.
  void ChangeMasterLight() {
    ChangeMaster(
        L"k = freeSpot name:\"Key\" pos:[0,0,100] multiplier:3.0 rgb:(color 10 20 30)\n"
        L"k.baseObject.useNearAtten = true\n"
        L"a = box name:\"Crate\" pos:[10,0,0]\n"
        L"b = box name:\"Shelf\" pos:[-10,0,0]\n"
        L"c = box name:\"Lamp\" pos:[0,10,0]\n",
        L"k, a, b, c");
  }
  static GenLight* Light(const MCHAR* name = L"Key") {
    INode* node = GetCOREInterface()->GetINodeByName(name);
    return node ? dynamic_cast<GenLight*>(node->GetObjectRef()->FindBaseObject()) : nullptr;
  }
};

// One user edit of a referenced light, how to check it after the reload,
// and the override bit it sets (0: recorded by the light's parameters).
struct LightEdit {
  const wchar_t* label;
  const wchar_t* edit;
  const wchar_t* check;
  const wchar_t* expected;
  std::uint32_t bit;
};

class StdLightEditTest : public StdLightKindTest, public ::testing::WithParamInterface<LightEdit> {};

TEST_P(StdLightEditTest, TheUsersEditSurvivesAReloadAndTheMastersChangesShow) {
  const LightEdit& c = GetParam();
  MakeMaster();
  Run(c.edit);
  ChangeMasterLight();
  Reload();
  EXPECT_EQ(Show(c.check), WStr(c.expected).ToUTF8()) << c.label;
  // What the user did not touch follows the file.
  EXPECT_EQ(Show(L"$Key.baseObject.useNearAtten"), "true") << c.label;
  EXPECT_EQ(Show(L"$Lamp.name"), "Lamp") << c.label;
  if (WStr(c.label) != WStr(L"brighter")) {
    EXPECT_EQ(Show(L"$Key.multiplier"), "3.0") << c.label;
  }
  auto* record = RecordOn<RefAnimStdLight>(L"Key");
  ASSERT_NE(record, nullptr) << c.label;
  if (c.bit) {
    EXPECT_EQ(record->GetOverrideBits(), c.bit) << c.label;
    EXPECT_TRUE(record->TestFlag(REFANIM_MODIFIED)) << c.label;
  }
  // A second reload changes nothing.
  Reload();
  EXPECT_EQ(Show(c.check), WStr(c.expected).ToUTF8()) << c.label;
}

const LightEdit kLightEdits[] = {
    {L"brighter", L"$Key.multiplier = 2.5", L"$Key.multiplier", L"2.5", 0},
    {L"colour", L"$Key.rgb = color 255 0 0", L"$Key.rgb", L"(color 255 0 0)", 0},
    {L"shadows off", L"$Key.baseObject.castShadows = true", L"$Key.baseObject.castShadows", L"true", STDLIGHT_SHADOW},
    {L"light off", L"$Key.on = false", L"$Key.on", L"false", STDLIGHT_ON},
    {L"global shadows", L"$Key.useGlobalShadowSettings = false", L"$Key.useGlobalShadowSettings", L"false",
     STDLIGHT_USE_GLOBAL},
    {L"rectangle", L"$Key.coneShape = 2", L"$Key.coneShape", L"2", STDLIGHT_RECT_SPOT},
    {L"ambient only", L"$Key.ambientOnly = true", L"$Key.ambientOnly", L"true", STDLIGHT_AMBIENT_ONLY},
    {L"type", L"$Key.type = #omni", L"$Key.type", L"omni", STDLIGHT_TYPE},
    {L"decay", L"$Key.attenDecay = 3", L"$Key.attenDecay", L"3", STDLIGHT_DECAY},
    {L"projector map", L"$Key.projectorMap = bitmapTexture name:\"Gobo\" filename:\"gobo.png\"",
     L"$Key.projectorMap.name", L"Gobo", STDLIGHT_PROJ_MAP},
};

INSTANTIATE_TEST_SUITE_P(Edits, StdLightEditTest, ::testing::ValuesIn(kLightEdits));

}  // namespace
