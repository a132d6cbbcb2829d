// Previews of graphs and nodes and the state graph's development view.
#include "QFAnimBlender/QFGraph.h"
#include "QFAnimBlender/QFGraphNodes.h"
#include "QFAnimBlender/QFStateGraph.h"

void tQFGraphNode::DrawRect(float, float, float, float, uint32_t, bool) {}
void tQFGraphNode::Preview(float&, float&) {}
void tQFAnimationNode::Preview(float& rX, float& rY) { tQFGraphNode::Preview(rX, rY); }
void tQFAnimationGraph::Preview(float& rX, float& rY) { tQFGraph::Preview(rX, rY); }
void tQFAnimationGraph::Debug(float X, float Y) {
  float x = X + 20.0f, y = Y;
  Preview(x, y);
  tQFGraphNode::m_fDisplayScale = 0.75f;
}
void tQFStateGraph::Debug(float, float) {}
void tQFStateGraph::DisplayControlVars(float, float) {}
