// A copied object or controller that points at a node: copied together
// with that node in one operation it points at the node's copy, whichever
// of the two the operation copies first; copied alone it points at the same
// node as the original.
#include <gtest/gtest.h>

#include <functional>

#include "CaseNames.h"
#include "ConstraintControl.h"
#include "DerivedObject.h"
#include "ForestObject.h"
#include "INode.h"
#include "Interface.h"
#include "MorpherModifier.h"
#include "RailCloneObject.h"
#include "ScriptFixture.h"

namespace {

// One case of the suite. The build script makes two named nodes, whose names must match owner and
// pointed, and pointsAt reads from an owner node the node its object or controller points at. The
// name labels the case in test output.
struct FollowCase {
  const char* name;
  const wchar_t* build;  // makes the owner node and the node it points at
  const wchar_t* owner;
  const wchar_t* pointed;
  // Each reader below answers null when the owner's object or controller is not of the expected
  // kind, so a copy of the wrong kind fails the equality checks instead of crashing.
  std::function<INode*(INode* owner)> pointsAt;
};
// Lets gtest print a case by its name alone, not by dumping the struct.
void PrintTo(const FollowCase& c, std::ostream* os) { *os << c.name; }

INode* AreaOf(INode* owner) {
  auto* forest = dynamic_cast<ForestObject*>(owner->GetObjectRef());
  return forest ? forest->GetAreaNode() : nullptr;
}

INode* RailOf(INode* owner) {
  auto* rail = dynamic_cast<RailCloneObject*>(owner->GetObjectRef());
  return rail ? rail->GetRailNode() : nullptr;
}

INode* FirstTargetOf(INode* owner) {
  Control* position = owner->GetTMController()->GetPositionController();
  // GetInterface is asked only when a position controller exists. A controller that is not a
  // position constraint gives a null targets pointer, and with no targets the result is null as
  // well.
  auto* targets = position ? dynamic_cast<IConstraintTargets*>(position->GetInterface(IID_POSITION_CONSTRAINT)) : nullptr;
  return targets && targets->GetNumTargets() > 0 ? targets->GetNode(0) : nullptr;
}

INode* FirstMorphTargetOf(INode* owner) {
  auto* derived = dynamic_cast<IDerivedObject*>(owner->GetObjectRef());
  // Only the first modifier is read, because the build script adds exactly one morpher. The script
  // sets its target with the 1-based index 1, which reads back here as Target(0).
  auto* morpher = derived && derived->NumModifiers() > 0 ? dynamic_cast<MorpherModifier*>(derived->GetModifier(0)) : nullptr;
  return morpher ? morpher->Target(0) : nullptr;
}

// In ForestArea, for example, the script builds box "Area" and forest "Trees" with area set to
// that box, so owner is "Trees" and pointed is "Area".
const FollowCase kCases[] = {
    {"ForestArea", L"a = box name:\"Area\"\nforest name:\"Trees\" style:\"Pines\" area:a", L"Trees", L"Area", AreaOf},
    {"RailCloneRail", L"p = splineShape name:\"Path\"\nrailClone name:\"Fence\" style:\"Wood\" rail:p", L"Fence",
     L"Path", RailOf},
    {"ConstraintTarget",
     L"t = box name:\"T1\"\nm = box name:\"MBox\"\nm.controller.position = position_constraint()\n"
     L"m.controller.position.appendTarget t 50",
     L"MBox", L"T1", FirstTargetOf},
    {"MorpherTarget", L"t = box name:\"Target1\"\nf = box name:\"Face\"\nm = morpher()\naddModifier f m\nmorpherSetTarget m 1 t",
     L"Face", L"Target1", FirstMorphTargetOf},
};

class NodeFollowingCopy : public ScriptFixture, public ::testing::WithParamInterface<FollowCase> {
 protected:
  // Copies the named nodes in that order; their copies in the same order.
  static INodeTab Copy(std::initializer_list<const wchar_t*> names) {
    Interface* ip = GetCOREInterface();
    INodeTab nodes;
    for (const wchar_t* name : names) nodes.Append(ip->GetINodeByName(name));
    INodeTab copies;
    Point3 offset(0, 0, 0);
    // EXPECT is used rather than ASSERT because gtest's ASSERT macros only compile in functions
    // returning void. If the clone fails, the caller's Count check stops the test. NODE_COPY asks
    // for copies, not instances.
    EXPECT_TRUE(ip->CloneNodes(nodes, offset, false, NODE_COPY, nullptr, &copies));
    return copies;
  }
};

TEST_P(NodeFollowingCopy, CopyPointsAtTheNodesCopyInEitherOrder) {
  const FollowCase& c = GetParam();
  Run(c.build);
  INode* pointed = GetCOREInterface()->GetINodeByName(c.pointed);
  ASSERT_NE(pointed, nullptr);
  {
    // Owner listed first: copies[0] is the owner's copy and must point at copies[1], the pointed
    // node's copy, which is made after it.
    const INodeTab copies = Copy({c.owner, c.pointed});
    ASSERT_EQ(copies.Count(), 2);
    EXPECT_EQ(c.pointsAt(copies[0]), copies[1]) << "the node copied after its user";
  }
  {
    // Pointed node listed first: the owner's copy is now copies[1], and it must point at
    // copies[0].
    const INodeTab copies = Copy({c.pointed, c.owner});
    ASSERT_EQ(copies.Count(), 2);
    EXPECT_EQ(c.pointsAt(copies[1]), copies[0]) << "the node copied before its user";
  }
  {
    // The pointed node is not in this operation, so the owner's copy must keep pointing at the
    // original pointed node.
    const INodeTab copies = Copy({c.owner});
    ASSERT_EQ(copies.Count(), 1);
    EXPECT_EQ(c.pointsAt(copies[0]), pointed) << "a lone copy";
  }
  // After three copy operations, the original owner must still point at the original node; copying
  // never redirects the source.
  EXPECT_EQ(c.pointsAt(GetCOREInterface()->GetINodeByName(c.owner)), pointed) << "the original";
}

INSTANTIATE_TEST_SUITE_P(Classes, NodeFollowingCopy, ::testing::ValuesIn(kCases), testsupport::CaseNames());

}  // namespace
