// The Particle Flow classes of the host, registered when the host library
// loads, and the way scripts build a particle system's nodes.
#include "PFClasses.h"

#include "INode.h"
#include "Interface.h"
#include "PFAction.h"
#include "PFEvent.h"
#include "PFLink.h"
#include "PFSource.h"
#include "PFTestAction.h"
#include "ParamBlock2.h"
#include "PluginLoader.h"
#include "StdClassDesc.h"

namespace host {

namespace {
// Stays null until registration. Until then PFEventObject's constructor builds no parameter block.
ClassDesc2* g_eventDesc = nullptr;
}  // namespace

ClassDesc2* PFEventClassDesc() { return g_eventDesc; }

void RegisterParticleFlowClasses() {
  // The static flag makes a second call return at once, so each function-static descriptor is
  // built and registered only once.
  static bool done = false;
  if (done) return;
  done = true;
  static StdClassDesc source(GEOMOBJECT_CLASS_ID, PF_SOURCE_CLASS_ID, L"PF Source", L"Particle Systems",
                             [](BOOL) -> void* { return new PFSourceObject; });
  // The event's factory passes loading through, so a loaded event skips its automatic block. The
  // block description below belongs to this descriptor: block 0 with one int displayType, default
  // 0, range 0..3.
  static StdClassDesc event(
      HELPER_CLASS_ID, PF_EVENT_CLASS_ID, L"Event", L"Particle Flow",
      [](BOOL loading) -> void* { return new PFEventObject(loading); }, false);
  // clang-format off
  static ParamBlockDesc2 eventParams(0, L"EventParameters", 0, &event, P_AUTO_CONSTRUCT, 0,
      pf_event_display, L"displayType", TYPE_INT, P_RESET_DEFAULT, 0, p_default, 0, p_range, 0, 3, p_end,
      p_end);
  // clang-format on
  g_eventDesc = &event;
  static StdClassDesc op(
      HELPER_CLASS_ID, PF_OPERATOR_CLASS_ID, L"PF Operator", L"Particle Flow",
      [](BOOL) -> void* { return new PFActionObject; }, false);
  static StdClassDesc test(
      HELPER_CLASS_ID, PF_TEST_CLASS_ID, L"PF Test", L"Particle Flow", [](BOOL) -> void* { return new PFTestObject; },
      false);
  static StdClassDesc link(
      HELPER_CLASS_ID, PF_LINK_CLASS_ID, L"PF Link", L"Particle Flow", [](BOOL) -> void* { return new PFLinkObject; },
      false);
  // All five descriptors go to the host in one pass.
  for (ClassDesc* d : {static_cast<ClassDesc*>(&source), static_cast<ClassDesc*>(&event), static_cast<ClassDesc*>(&op),
                       static_cast<ClassDesc*>(&test), static_cast<ClassDesc*>(&link)})
    RegisterHostClass(d);
}

INode* PFMakeTestNode(const MCHAR* name) {
  Interface* ip = GetCOREInterface();
  auto* test = new PFTestObject;
  // The link is made only once the test's node exists.
  INode* node = name ? ip->CreateObjectNode(test, name) : ip->CreateObjectNode(test);
  if (!node) return nullptr;  // a handler deleted it, and the test with it
  // The link's name follows the node's name as the host holds it. For example, a node named Test01
  // gives Test01_Link.
  WStr linkName = WStr(node->GetName()) + L"_Link";
  auto* link = new PFLinkObject;
  // The test holds its link as reference 1 before the link gets its own node.
  test->ReplaceReference(1, link);
  ip->CreateObjectNode(link, linkName.data());
  return node;
}

namespace {
// A namespace-scope initialiser runs registration when the library loads. The done flag keeps any
// later explicit call harmless.
[[maybe_unused]] const bool kRegistered = (RegisterParticleFlowClasses(), true);
}  // namespace

}  // namespace host
