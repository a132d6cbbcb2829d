// quiztable SOURCE OUT TABLE...
// quiztable --media DIR ANIMALS...
//
// Writes OUT: the content package source SOURCE with the questions of the
// tables added.  A table whose name ends in ".animals" is an animal table
// (see QuizTableAnimals.h): the questions of every type made from it join
// the series' questions, a few of each kind per difficulty its episodes'
// quests, and its pictures and fact files the package.  With --media the
// descriptions of an animal table's pictures and clips are written under
// DIR ("images/1/<id>.picture" and ".bmpack", "video/1/<id>.movie").
//
// Any other table has one question a row, fields separated by '|':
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
// status is 1, as is a question id used twice.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "QuizTableAnimals.h"
#include "QuizTableRecords.h"
#include "ToolCommon.h"

namespace {

const char kUsage[] =
    "usage: quiztable SOURCE OUT TABLE...\n"
    "       quiztable --media DIR ANIMALS...\n"
    "Writes OUT: the content package source SOURCE with the questions of the\n"
    "tables added (one question a row, fields separated by '|'; a table whose\n"
    "name ends in \".animals\" is an animal table).  With --media, writes the\n"
    "descriptions of an animal table's pictures and clips under DIR.\n";

struct tRow {
  int m_ID, m_Type, m_Difficulty, m_Episode, m_Parent, m_Child;
  int m_Picture = 64;
  std::string m_Question, m_Tag;
  std::vector<std::string> m_Answers, m_Facts;
};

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
    const std::string Text = QuizTable_Trim(Line);
    if (Text.empty() || Text[0] == '#') continue;
    auto Fail = [&](const char* pWhat) {
      std::fprintf(stderr, "%s:%d: %s\n", Path.c_str(), LineNumber, pWhat);
      return false;
    };
    const std::vector<std::string> Fields = QuizTable_Split(Text, '|');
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
    if (!Fields[7].empty()) Row.m_Answers = QuizTable_Split(Fields[7], ';');
    if (!Fields[8].empty()) Row.m_Facts = QuizTable_Split(Fields[8], ';');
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

tQuizQuestion Question(const tRow& Row) {
  tQuizQuestion Q;
  Q.m_ID = Row.m_ID;
  Q.m_Type = Row.m_Type;
  Q.m_Difficulty = Row.m_Difficulty;
  Q.m_Episode = Row.m_Episode;
  Q.m_Parent = Row.m_Parent;
  Q.m_Child = Row.m_Child;
  Q.m_Picture = Row.m_Picture;
  Q.m_Text = Row.m_Question;
  Q.m_Tag = Row.m_Tag;
  for (const std::string& rAnswer : Row.m_Answers) {
    tQuizAnswer A;
    A.m_bCorrect = rAnswer[0] == '*';
    A.m_Text = A.m_bCorrect ? QuizTable_Trim(rAnswer.substr(1)) : rAnswer;
    A.m_Order = static_cast<int>(Q.m_Answers.size());
    Q.m_Answers.push_back(A);
  }
  Q.m_Facts = Row.m_Facts;
  return Q;
}

bool EndsWith(const std::string& Text, const std::string& End) {
  return Text.size() >= End.size() && Text.compare(Text.size() - End.size(), End.size(), End) == 0;
}

int WriteMedia(int argc, char** argv) {
  std::map<std::string, std::string> Files;
  for (int i = 3; i < argc; ++i) {
    tAnimalTable Table;
    std::string Error;
    if (!AnimalTable_Read(argv[i], Table, Error)) {
      std::fprintf(stderr, "%s\n", Error.c_str());
      return 1;
    }
    AnimalTable_Media(Table, Files);
  }
  for (const auto& rFile : Files) {
    const std::filesystem::path Path = std::filesystem::path(argv[2]) / rFile.first;
    std::filesystem::create_directories(Path.parent_path());
    std::ofstream Out(Path);
    Out << rFile.second;
    if (!Out) {
      std::fprintf(stderr, "quiztable: cannot write %s\n", Path.string().c_str());
      return 1;
    }
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (ToolCommon_Help(argc, argv, kUsage)) return 0;
  if (argc >= 3 && std::string(argv[1]) == "--media") return WriteMedia(argc, argv);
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

  std::vector<tQuizQuestion> Questions;
  std::string Records;
  std::map<int, std::vector<int>> EpisodePictures;
  for (int i = 3; i < argc; ++i) {
    if (EndsWith(argv[i], ".animals")) {
      tAnimalTable Table;
      std::string Error;
      if (!AnimalTable_Read(argv[i], Table, Error)) {
        std::fprintf(stderr, "%s\n", Error.c_str());
        return 1;
      }
      tAnimalOutput Made;
      AnimalTable_Make(Table, Made);
      for (const tQuizQuestion& rQ : Made.m_Questions) {
        if (!EpisodeSeries.count(rQ.m_Episode) || EpisodeSeries[rQ.m_Episode] != Table.m_Series) {
          std::fprintf(stderr, "%s: episode %d is not an episode of series %d in the package source\n", argv[i],
                       rQ.m_Episode, Table.m_Series);
          return 1;
        }
        Questions.push_back(rQ);
      }
      Records += Made.m_Records;
      for (const auto& rEntry : Made.m_EpisodePictures)
        for (int Picture : rEntry.second) EpisodePictures[rEntry.first].push_back(Picture);
      continue;
    }
    std::vector<tRow> Rows;
    if (!ReadTable(argv[i], EpisodeSeries, Rows)) return 1;
    for (const tRow& Row : Rows) Questions.push_back(Question(Row));
  }
  std::set<int> IDs;
  for (const tQuizQuestion& rQ : Questions)
    if (!IDs.insert(rQ.m_ID).second) {
      std::fprintf(stderr, "quiztable: question id %d is used twice\n", rQ.m_ID);
      return 1;
    }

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
      for (const tQuizQuestion& rQ : Questions)
        if (EpisodeSeries[rQ.m_Episode] == Series) Ids += " " + std::to_string(rQ.m_ID);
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
      // The pictures of the episode's animals join its own.
      const size_t Pictures = Line.find("picture_ids [");
      if (Pictures != std::string::npos && EpisodePictures.count(Episode)) {
        const size_t Close = Line.find(']', Pictures);
        std::string Ids;
        for (int Picture : EpisodePictures[Episode]) Ids += " " + std::to_string(Picture);
        Out += Line.substr(0, Close) + Ids + Line.substr(Close) + "\n";
        EpisodePictures.erase(Episode);
        continue;
      }
      if (Line.find("unlock_episode_ids") != std::string::npos) {
        for (const tQuizQuestion& rQ : Questions)
          if (rQ.m_Episode == Episode && rQ.m_bInQuest)
            Out += "          quiz_question { episode_id " + std::to_string(Episode) + " question_id " +
                   std::to_string(rQ.m_ID) + " difficulty " + std::to_string(rQ.m_Difficulty) + " sort_order " +
                   std::to_string(EntriesInEpisode++) + " }\n";
        Episode = -1;
      }
    }
    Out += Line + "\n";
  }
  Out += "\n# The questions of the tables.\n";
  for (const tQuizQuestion& rQ : Questions) Out += QuizTable_Record(rQ);
  Out += Records;

  std::ofstream File(argv[2]);
  File << Out;
  if (!File) {
    std::fprintf(stderr, "quiztable: cannot write %s\n", argv[2]);
    return 1;
  }
  return 0;
}
