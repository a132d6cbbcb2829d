// The graph statements of animpack sources: animation graphs, state graphs
// and their node assets, written as records after the lists and trees in the
// order their loads need.
#pragma once

#include <cstddef>
#include <iosfwd>
#include <map>
#include <string>
#include <vector>

class tAnimPackGraphs {
 public:
  // Reads a statement (words w) when it is one of the graph statements; false
  // when it is not.  A statement the reader refuses sets Fault.
  bool Statement(const std::vector<std::string>& w, std::string& Fault);
  // A statement of another kind ends the graph or state node being read.
  void EndContext() { m_Context = -1; }
  bool Empty() const { return m_Assets.empty(); }
  // The astpack records of every graph asset, ordered; false with Fault.
  bool Describe(std::string& Out, std::string& Fault) const;

  struct tRef {
    std::string m_Name;
    std::string m_Code;  // a four-character code given with NAME@CODE; else the kind of the named asset
  };
  struct tTransition {
    std::string m_Name, m_Destination;
    float m_fTime = 0.0f;
    int m_From = 0, m_To = 0;
  };
  struct tVariable {
    std::string m_Name;
    float m_fMin = 0.0f, m_fMax = 0.0f, m_fValue = 0.0f;
  };
  struct tAsset {
    std::string m_Statement;  // the kind's statement word
    std::string m_Name;
    int m_Version = 0;        // the kind's version (graphs: the record's version)
    float m_Rect[4] = {0.0f, 0.0f, 100.0f, 40.0f};
    std::vector<std::pair<float, float>> m_Plugs;
    std::vector<tRef> m_Inputs;            // every kind's inputs in record order
    std::vector<std::pair<float, float>> m_Ranges;  // blend input ranges
    std::vector<std::pair<float, float>> m_Weights; // randomize weights
    std::vector<float> m_Channels, m_Morphs;
    int m_Var = 0, m_Mode = 0, m_MorphMode = 0, m_Anim = 0, m_Start = -1;
    bool m_bEase = true, m_bNoRepeat = false, m_bLoop = false, m_bHasRanges = false;
    float m_fFade = 250.0f;
    std::string m_List, m_Track, m_Graph, m_Default;
    int m_Expected = 0;
    std::vector<tRef> m_Entries;  // a graph's nodes
    std::vector<tVariable> m_Variables;
    std::vector<tTransition> m_Transitions;
  };

 private:
  // What a reference may name: a pose node (any node kind but the state
  // node), a state node, a node of any kind, or an animation graph.
  enum tWants { POSE_NODE, STATE_NODE, ANY_NODE, ANIM_GRAPH, ANYTHING };
  std::string CodeOf(const tRef& r, tWants Wants) const;
  const tAsset* Named(const std::string& Name, tWants Wants) const;
  void AddVariable(const std::vector<std::string>& w);
  void AddTransition(const std::vector<std::string>& w);
  // What a graph's entries may name.
  static tWants EntryWants(const tAsset& a);
  std::vector<const tAsset*> Needs(const tAsset& a) const;
  std::vector<const tAsset*> LoadOrder() const;
  void DescribeAsset(std::ostream& o, const tAsset& a) const;
  void DescribeGraph(std::ostream& o, const tAsset& a) const;
  std::vector<tAsset> m_Assets;
  int m_Context = -1;
};
