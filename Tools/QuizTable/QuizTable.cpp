// quiztable SOURCE OUT TABLE...
//
// Writes OUT: the content package source SOURCE with the questions of the
// tables added.  A table has one question a row, fields separated by '|':
//
//   id | type | difficulty | episode | parent | child | question | answers | facts [| tag [| picture]]
//
// answers and facts are lists separated by ';' (either may be empty); an
// answer starting with '*' is correct; answers and facts take the orders 0,
// 1, ... in their list's order.  The tag is the question's tag text (may be
// empty).  Blank lines and lines starting with '#' are skipped.  Each
// question joins its episode's quiz questions (with its difficulty) and its
// series' question ids; it shows the picture given (a picture id, above 0),
// or picture 64.  A malformed row is reported with its file and line, and the
// status is 1.
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "ToolCommon.h"

namespace {

const char kUsage[] =
    "usage: quiztable SOURCE OUT TABLE...\n"
    "Writes OUT: the content package source SOURCE with the questions of the\n"
    "tables added (one question a row, fields separated by '|').\n";

struct tRow {
  int m_ID, m_Type, m_Difficulty, m_Episode, m_Parent, m_Child;
  int m_Picture = 64;
  std::string m_Question, m_Tag;
  std::vector<std::string> m_Answers, m_Facts;
};

std::string Trim(const std::string& Text) {
  const size_t First = Text.find_first_not_of(" \t\r");
  if (First == std::string::npos) return "";
  const size_t Last = Text.find_last_not_of(" \t\r");
  return Text.substr(First, Last - First + 1);
}

std::vector<std::string> Split(const std::string& Text, char Separator) {
  std::vector<std::string> Out;
  std::string Field;
  std::istringstream In(Text);
  while (std::getline(In, Field, Separator)) Out.push_back(Trim(Field));
  if (!Text.empty() && Text.back() == Separator) Out.push_back("");
  return Out;
}

bool Number(const std::string& Text, int& rOut) {
  if (Text.empty()) return false;
  char* pEnd = nullptr;
  const long Value = std::strtol(Text.c_str(), &pEnd, 10);
  if (*pEnd) return false;
  rOut = static_cast<int>(Value);
  return true;
}

// The number after Key on a line ("episode_id 100"), or -1.
int Field(const std::string& Line, const std::string& Key) {
  const size_t At = Line.find(Key + " ");
  if (At == std::string::npos) return -1;
  return std::atoi(Line.c_str() + At + Key.size() + 1);
}

bool ReadTable(const std::string& Path, const std::map<int, int>& EpisodeSeries, std::vector<tRow>& rRows) {
  std::ifstream In(Path);
  if (!In) {
    std::fprintf(stderr, "quiztable: cannot read %s\n", Path.c_str());
    return false;
  }
  std::string Line;
  for (int LineNumber = 1; std::getline(In, Line); ++LineNumber) {
    const std::string Text = Trim(Line);
    if (Text.empty() || Text[0] == '#') continue;
    auto Fail = [&](const char* pWhat) {
      std::fprintf(stderr, "%s:%d: %s\n", Path.c_str(), LineNumber, pWhat);
      return false;
    };
    const std::vector<std::string> Fields = Split(Text, '|');
    if (Fields.size() < 9 || Fields.size() > 11) return Fail("a row has 9 to 11 fields separated by '|'");
    tRow Row;
    if (!Number(Fields[0], Row.m_ID) || !Number(Fields[1], Row.m_Type) || !Number(Fields[2], Row.m_Difficulty) ||
        !Number(Fields[3], Row.m_Episode) || !Number(Fields[4], Row.m_Parent) || !Number(Fields[5], Row.m_Child))
      return Fail("the first six fields are numbers");
    if (Row.m_ID <= 0) return Fail("a question id is above 0");
    if (Row.m_Type < 0 || Row.m_Type > 17) return Fail("a question type is 0 to 17");
    if (Row.m_Difficulty < 0 || Row.m_Difficulty > 2) return Fail("a difficulty is 0 to 2");
    if (!EpisodeSeries.count(Row.m_Episode)) return Fail("the episode is not in the package source");
    Row.m_Question = Fields[6];
    if (Row.m_Question.empty()) return Fail("the question has a text");
    if (!Fields[7].empty()) Row.m_Answers = Split(Fields[7], ';');
    if (!Fields[8].empty()) Row.m_Facts = Split(Fields[8], ';');
    if (Fields.size() >= 10) Row.m_Tag = Fields[9];
    if (Fields.size() == 11 && (!Number(Fields[10], Row.m_Picture) || Row.m_Picture <= 0))
      return Fail("a picture is a picture id above 0");
    for (const std::string* pText : {&Row.m_Question, &Row.m_Tag})
      if (pText->find('"') != std::string::npos) return Fail("texts hold no '\"'");
    for (const auto* pList : {&Row.m_Answers, &Row.m_Facts})
      for (const std::string& Item : *pList)
        if (Item.empty() || Item == "*" || Item.find('"') != std::string::npos)
          return Fail("answers and facts are texts without '\"'");
    rRows.push_back(Row);
  }
  return true;
}

std::string Record(const tRow& Row) {
  std::string Out = "question { question_id " + std::to_string(Row.m_ID) + " question_string_id \"" + Row.m_Question +
                    "\" question_type " + std::to_string(Row.m_Type) + " difficulty " +
                    std::to_string(Row.m_Difficulty) + " episode_id " + std::to_string(Row.m_Episode) +
                    " picture_id " + std::to_string(Row.m_Picture);
  if (!Row.m_Tag.empty()) Out += " tag_string_id \"" + Row.m_Tag + "\"";
  Out += " parent_question_id " + std::to_string(Row.m_Parent) + " child_question_id " + std::to_string(Row.m_Child);
  for (size_t a = 0; a < Row.m_Answers.size(); ++a) {
    const bool bCorrect = Row.m_Answers[a][0] == '*';
    const std::string Text = bCorrect ? Trim(Row.m_Answers[a].substr(1)) : Row.m_Answers[a];
    Out += "\n           answer { answer_id " + std::to_string(a + 1) + " string_id \"" + Text + "\" order " +
           std::to_string(a) + " fact_file_id -1 picture_id -1 correct " + (bCorrect ? "1" : "0") + " }";
  }
  for (size_t f = 0; f < Row.m_Facts.size(); ++f)
    Out += "\n           fact { string_id \"" + Row.m_Facts[f] + "\" order " + std::to_string(f) + " }";
  return Out + " }\n";
}

}  // namespace

int main(int argc, char** argv) {
  if (ToolCommon_Help(argc, argv, kUsage)) return 0;
  if (argc < 3) {
    std::fputs(kUsage, stderr);
    return 2;
  }
  std::ifstream In(argv[1]);
  if (!In) {
    std::fprintf(stderr, "quiztable: cannot read %s\n", argv[1]);
    return 1;
  }
  std::vector<std::string> Lines;
  for (std::string Line; std::getline(In, Line);) Lines.push_back(Line);

  // The episodes of the source and their series.
  std::map<int, int> EpisodeSeries;
  int Episode = -1;
  for (const std::string& Line : Lines) {
    if (Line.rfind("episode {", 0) == 0) Episode = Field(Line, "episode_id");
    if (Episode >= 0 && Field(Line, "series_id") >= 0 && !EpisodeSeries.count(Episode))
      EpisodeSeries[Episode] = Field(Line, "series_id");
    if (Line.find("unlock_episode_ids") != std::string::npos) Episode = -1;
  }

  std::vector<tRow> Rows;
  for (int i = 3; i < argc; ++i)
    if (!ReadTable(argv[i], EpisodeSeries, Rows)) return 1;

  std::string Out;
  int Series = -1;
  Episode = -1;
  int EntriesInEpisode = 0;
  for (const std::string& Line : Lines) {
    if (Line.rfind("series {", 0) == 0) Series = 0;
    if (Line.rfind("episode {", 0) == 0) {
      Episode = Field(Line, "episode_id");
      EntriesInEpisode = 0;
    }
    if (Series == 0 && Field(Line, "series_id") >= 0) Series = Field(Line, "series_id");
    if (Series > 0 && Line.find("question_ids [") != std::string::npos) {
      std::string Ids;
      for (const tRow& Row : Rows)
        if (EpisodeSeries[Row.m_Episode] == Series) Ids += " " + std::to_string(Row.m_ID);
      const size_t Close = Line.rfind(']');
      Out += Line.substr(0, Close) + Ids + Line.substr(Close) + "\n";
      continue;
    }
    if (Line == "}") Series = -1;
    if (Episode >= 0) {
      size_t At = 0;
      while ((At = Line.find("quiz_question {", At)) != std::string::npos) {
        ++EntriesInEpisode;
        ++At;
      }
      if (Line.find("unlock_episode_ids") != std::string::npos) {
        for (const tRow& Row : Rows)
          if (Row.m_Episode == Episode)
            Out += "          quiz_question { episode_id " + std::to_string(Episode) + " question_id " +
                   std::to_string(Row.m_ID) + " difficulty " + std::to_string(Row.m_Difficulty) + " sort_order " +
                   std::to_string(EntriesInEpisode++) + " }\n";
        Episode = -1;
      }
    }
    Out += Line + "\n";
  }
  Out += "\n# The questions of the tables.\n";
  for (const tRow& Row : Rows) Out += Record(Row);

  std::ofstream File(argv[2]);
  File << Out;
  if (!File) {
    std::fprintf(stderr, "quiztable: cannot write %s\n", argv[2]);
    return 1;
  }
  return 0;
}
