// Which of the host's viewports look through a recorded camera or light:
// a mask of viewport indices (bit i for viewport i) that camera and light
// records collect before a reload and give back to the reloaded item.
#pragma once

#include <cstdint>

class INode;

enum class ViewKind { kCamera, kSpot };

// Bit i set when viewport i looks through node (its camera or spotlight
// view, by kind).
std::uint8_t ViewportsLookingThrough(INode* node, ViewKind kind);
// Clears bit i of mask for every viewport i that has any view of kind.
std::uint8_t ClearViewportsWithAnyView(std::uint8_t mask, ViewKind kind);
// Every viewport i whose bit is set looks through node.
void LookThrough(INode* node, std::uint8_t mask, ViewKind kind);
