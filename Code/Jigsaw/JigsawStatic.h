// Room for a jigsaw singleton that is constant-initialised and never
// destroyed: whatever it holds from the heaps is never released after the
// heaps are gone at exit.
//
//   constinit tJigsawStatic<JigsawManager> s_Manager;
//   JigsawManager& g_JigsawManager = s_Manager.m_Object;
#pragma once

template <typename T>
union tJigsawStatic {
  constexpr tJigsawStatic() : m_Object() {}
  ~tJigsawStatic() {}
  T m_Object;
};
