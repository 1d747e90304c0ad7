#pragma once
// Where companion nodes look for their target: the top node of the scene
// object that holds them (climbing while the parent itself has a parent).

#include "scene2d/transform_node_instance.h"

namespace kestrova::player {

inline TransformNodeInstance* NodeRoot(TransformNodeInstance* node) {
  while (node && node->parent && node->parent->parent) node = node->parent;
  return node;
}

}  // namespace kestrova::player
