// The questions quiztable adds to a content package's source, their records
// in dbpack's source format, and the reading of its tables' fields.
#pragma once

#include <sstream>
#include <string>
#include <vector>

// The text without the blanks at its ends.
inline std::string QuizTable_Trim(const std::string& Text) {
  const size_t First = Text.find_first_not_of(" \t\r");
  if (First == std::string::npos) return "";
  const size_t Last = Text.find_last_not_of(" \t\r");
  return Text.substr(First, Last - First + 1);
}

// The fields of a text between separators, trimmed (a separator at the end
// leaves an empty last field).
inline std::vector<std::string> QuizTable_Split(const std::string& Text, char Separator) {
  std::vector<std::string> Out;
  std::string Field;
  std::istringstream In(Text);
  while (std::getline(In, Field, Separator)) Out.push_back(QuizTable_Trim(Field));
  if (!Text.empty() && Text.back() == Separator) Out.push_back("");
  return Out;
}

struct tQuizAnswer {
  std::string m_Text;
  bool m_bCorrect = false;
  int m_Order = 0;
  int m_Picture = -1;
};

struct tQuizQuestion {
  int m_ID = 0;
  int m_Type = 0;
  int m_Difficulty = 0;
  int m_Episode = 0;
  int m_Parent = 0;
  int m_Child = 0;
  int m_Picture = 64;  // the stand-by picture unless the question has one
  std::string m_Text, m_Tag;
  std::vector<tQuizAnswer> m_Answers;
  std::vector<std::string> m_Facts;  // orders 0, 1, ...
  // The question is one of its episode's quest questions too (each is one of
  // its series' quiz questions).
  bool m_bInQuest = true;
};

// The question's record.
inline std::string QuizTable_Record(const tQuizQuestion& Q) {
  std::string Out = "question { question_id " + std::to_string(Q.m_ID) + " question_string_id \"" + Q.m_Text +
                    "\" question_type " + std::to_string(Q.m_Type) + " difficulty " + std::to_string(Q.m_Difficulty) +
                    " episode_id " + std::to_string(Q.m_Episode) + " picture_id " + std::to_string(Q.m_Picture);
  if (!Q.m_Tag.empty()) Out += " tag_string_id \"" + Q.m_Tag + "\"";
  Out += " parent_question_id " + std::to_string(Q.m_Parent) + " child_question_id " + std::to_string(Q.m_Child);
  for (size_t a = 0; a < Q.m_Answers.size(); ++a) {
    const tQuizAnswer& rA = Q.m_Answers[a];
    Out += "\n           answer { answer_id " + std::to_string(a + 1) + " string_id \"" + rA.m_Text + "\" order " +
           std::to_string(rA.m_Order) + " fact_file_id -1 picture_id " + std::to_string(rA.m_Picture) + " correct " +
           (rA.m_bCorrect ? "1" : "0") + " }";
  }
  for (size_t f = 0; f < Q.m_Facts.size(); ++f)
    Out += "\n           fact { string_id \"" + Q.m_Facts[f] + "\" order " + std::to_string(f) + " }";
  return Out + " }\n";
}
