// A referenced particle system, driven from scripts as a user drives it:
// the master file holds a source (one global action, two events wired),
// an event with three operators and a test wired to a second event.
#pragma once

#include <string>
#include <vector>

#include "INode.h"
#include "Interface.h"
#include "MaxScript.h"
#include "core/OperationState.h"
#include "engine/OperationBracket.h"
#include "model/RefNode.h"
#include "refanim_kinds/RefAnimPFSource.h"
#include "refanim_kinds/RefAnimPFTest.h"
#include "tests/model/ModelTestScene.h"

namespace pftest {

class ParticleFlowScene : public modeltest::SceneFixture {
 protected:
  void SetUp() override {
    modeltest::SceneFixture::SetUp();
    SetInOperation(FALSE);
    SetOperationPhase(VT_PHASE_NONE);
  }
  static WStr Quoted(const WStr& path) { return WStr(L"\"") + path + L"\""; }

  // The master's particle system; extra is more script run before the save.
  WStr SaveMaster(const WStr& extra = WStr(), const WStr& more = WStr()) {
    const WStr master = FilePath("master.max");
    Run(WStr(L"resetMaxFile #noPrompt\n") + MasterScript() + extra + SystemArray(more) + L"saveNodes sys " +
        Quoted(master) + L"\nresetMaxFile #noPrompt\n");
    return master;
  }
  // Builds the system; every node goes into the array sys.
  static WStr MasterScript() {
    return L"src = pfSource name:\"Source01\"\n"
           L"render = pfOperator name:\"Render01\"\n"
           L"pfAppendAction src render\n"
           L"ev = pfEvent name:\"Event01\"\n"
           L"birth = pfOperator name:\"Birth01\"\n"
           L"speed = pfOperator name:\"Speed01\"\n"
           L"shape = pfOperator name:\"Shape01\"\n"
           L"pfAppendAction ev birth\npfAppendAction ev speed\npfAppendAction ev shape\n"
           L"ev2 = pfEvent name:\"Event02\"\n"
           L"del = pfOperator name:\"Delete01\"\n"
           L"pfAppendAction ev2 del\n"
           L"t = pfTest name:\"AgeTest01\"\n"
           L"pfAppendAction ev t\n"
           L"pfSetNextEvent t ev2\n"
           L"pfWireEvent src ev\n"
           L"pfWireEvent src ev2\n"
           L"link = pfLinkNode t\n";
  }
  // The array of the system's nodes, with more names of nodes made by extra.
  static WStr SystemArray(const WStr& more) {
    return WStr(L"sys = #(src, render, ev, birth, speed, shape, ev2, del, t, link") + more + L")\n";
  }
  // The master's author saves a new version of the system: the same
  // system, then extra, whose new nodes more names (", a, b").
  void ChangeMaster(const WStr& master, const WStr& extra, const WStr& more) {
    Run(MasterScript() + extra + SystemArray(more) + L"saveNodes sys " + Quoted(master) + L"\ndelete sys\n");
  }

  static std::vector<std::wstring> Actions(const WStr& list) {
    std::vector<std::wstring> names;
    const int n = Run(WStr(L"pfNumActions $") + list).i;
    for (int i = 1; i <= n; ++i) {
      WStr index;
      index.printf(L"%d", i);
      FPValue v = Run(WStr(L"a = pfGetAction $") + list + L" " + index + L"\nif a == undefined then \"-\" else a.name");
      names.push_back(v.GetText().data());
    }
    return names;
  }
  static std::vector<std::wstring> Events(const WStr& source) {
    std::vector<std::wstring> names;
    const int n = Run(WStr(L"pfNumEvents $") + source).i;
    for (int i = 1; i <= n; ++i) {
      WStr index;
      index.printf(L"%d", i);
      FPValue v =
          Run(WStr(L"e = pfGetEvent $") + source + L" " + index + L"\nif e == undefined then \"-\" else e.name");
      names.push_back(v.GetText().data());
    }
    return names;
  }
  static bool Active(const WStr& list, int index) {
    WStr i;
    i.printf(L"%d", index);
    return Run(WStr(L"pfIsActionActive $") + list + L" " + i).i != 0;
  }
  static std::wstring NextEvent(const WStr& test) {
    FPValue v = Run(WStr(L"e = pfGetNextEvent $") + test + L"\nif e == undefined then \"-\" else e.name");
    return v.GetText().data();
  }
  static INode* Node(const MCHAR* name) { return GetCOREInterface()->GetINodeByName(name); }
  // The record of the node's object of the given class, or null.
  template <class R>
  static R* RecordOf(const MCHAR* nodeName) {
    RefNode* refNode = GetRefNodeFromAnim(Node(nodeName));
    if (!refNode) return nullptr;
    for (RefAnim* record : refNode->GetRefAnims())
      if (auto* r = dynamic_cast<R*>(record)) return r;
    return nullptr;
  }
};

}  // namespace pftest
