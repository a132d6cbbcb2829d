// Animation blending: graphs of pose nodes (QFAnimBlender/QFGraph.h,
// QFAnimBlender/QFGraphNodes.h) and state graphs (QFAnimBlender/QFStateGraph.h).
#pragma once

// Registers the graph and node asset types: graph node, animation, blend,
// multi-blend, output, control variables, feather blend, state, direction
// change, randomize, operation, graph, animation graph, state graph.
void QFAnimBlender_Initialise();
