// Scripts the next draws of the engine's generator (QFAlgebra_Rnd) while it
// exists, and records every draw asked for.
//
//   ScriptedDraws Draws({0, 1});          // the next two draws answer 0, then 1
//   Sound.PlayResultFeedbackNarration();
//   EXPECT_EQ(Draws.Moduli(), (std::vector<uint32_t>{2, 2}));
//
// Once the script is spent, draws come from the generator again.
// Main thread only.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <vector>

class ScriptedDraws {
 public:
  explicit ScriptedDraws(std::vector<uint32_t> Draws = {});
  ~ScriptedDraws();
  ScriptedDraws(const ScriptedDraws&) = delete;
  ScriptedDraws& operator=(const ScriptedDraws&) = delete;

  void Add(std::vector<uint32_t> Draws);
  // The ModValue of every draw asked for, scripted or not.
  std::vector<uint32_t> Moduli() const { return m_Moduli; }
  size_t Left() const { return m_Draws.size(); }
  void Clear() {
    m_Draws.clear();
    m_Moduli.clear();
  }

 private:
  static bool Hook(uint32_t ModValue, uint32_t* pDraw);
  std::deque<uint32_t> m_Draws;
  std::vector<uint32_t> m_Moduli;
};
