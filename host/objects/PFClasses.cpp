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
#include "PluginLoader.h"
#include "StdClassDesc.h"

namespace host {

void RegisterParticleFlowClasses() {
  static bool done = false;
  if (done) return;
  done = true;
  static StdClassDesc source(GEOMOBJECT_CLASS_ID, PF_SOURCE_CLASS_ID, L"PF Source", L"Particle Systems",
                             [](BOOL) -> void* { return new PFSourceObject; });
  static StdClassDesc event(HELPER_CLASS_ID, PF_EVENT_CLASS_ID, L"Event", L"Particle Flow",
                            [](BOOL) -> void* { return new PFEventObject; }, false);
  static StdClassDesc op(HELPER_CLASS_ID, PF_OPERATOR_CLASS_ID, L"PF Operator", L"Particle Flow",
                         [](BOOL) -> void* { return new PFActionObject; }, false);
  static StdClassDesc test(HELPER_CLASS_ID, PF_TEST_CLASS_ID, L"PF Test", L"Particle Flow",
                           [](BOOL) -> void* { return new PFTestObject; }, false);
  static StdClassDesc link(HELPER_CLASS_ID, PF_LINK_CLASS_ID, L"PF Link", L"Particle Flow",
                           [](BOOL) -> void* { return new PFLinkObject; }, false);
  for (ClassDesc* d : {static_cast<ClassDesc*>(&source), static_cast<ClassDesc*>(&event),
                       static_cast<ClassDesc*>(&op), static_cast<ClassDesc*>(&test), static_cast<ClassDesc*>(&link)})
    RegisterHostClass(d);
}

INode* PFMakeTestNode(const MCHAR* name) {
  Interface* ip = GetCOREInterface();
  auto* test = new PFTestObject;
  INode* node = name ? ip->CreateObjectNode(test, name) : ip->CreateObjectNode(test);
  WStr linkName = WStr(node->GetName()) + L"_Link";
  auto* link = new PFLinkObject;
  test->ReplaceReference(1, link);
  ip->CreateObjectNode(link, linkName.data());
  return node;
}

namespace {
[[maybe_unused]] const bool kRegistered = (RegisterParticleFlowClasses(), true);
}  // namespace

}  // namespace host
