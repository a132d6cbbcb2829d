// The question tables' expander: rows become questions linked to their
// series and episodes; a malformed row is refused with its file and line;
// the sample disc's animal tables and their pictures and clips agree.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include "TestPaths.h"

namespace {

// The tests run the quiztable program through the shell and compare the text files it leaves
// behind. One expands a small table against a small source and looks for the expected entries,
// then feeds it bad rows one at a time and reads the error text. The other regenerates the animal
// media into an empty folder and compares them with the files kept in the source tree. A file that
// cannot be opened reads as an empty string, so it shows up as a failed comparison.
std::string Read(const std::string& Path) {
  std::ifstream In(Path);
  std::stringstream Text;
  Text << In.rdbuf();
  return Text.str();
}

TEST(QuizTableTool, ExpandsRowsAndRefusesMalformedOnes) {
  const std::string Dir = ORBIAN_TEST_BINARY_DIR "/quiztable-test";
  const std::string Tool = ORBIAN_TEST_TOOLS_DIR "/quiztable";
  ASSERT_EQ(std::system(("mkdir -p " + Dir).c_str()), 0);
  // Series 7 and episode 70 already hold question 1 at sort_order 0, so the new rows have
  // something to be appended to.
  std::ofstream(Dir + "/source.txt") << "series {\n  series_id 7\n  question_ids [1]\n}\n"
                                        "episode { episode_id 70\n          series_id 7\n"
                                        "          quiz_question { episode_id 70 question_id 1 difficulty 0 sort_order 0 }\n"
                                        "          unlock_episode_ids [] }\n";
  // The fields include the question id, type, difficulty and episode, then the text, the answers
  // separated by semicolons with a star on the correct one, and the fact. A tenth field gives the
  // tag and an eleventh the picture; both may be left out, as the first row does.
  std::ofstream(Dir + "/good.qtable") << "# a comment\n\n"
                                         "7500 | 15 | 1 | 70 | 0 | 0 | Owls fly. True or false? | *True; False | It is true.\n"
                                         "7501 | 3 | 0 | 70 | 0 | 0 | Is this home? | *Yes; No |  | [10,20\n"
                                         "7502 | 1 | 0 | 70 | 0 | 0 | What did you see? | *A; B |  |  | 215\n";
  ASSERT_EQ(std::system((Tool + " " + Dir + "/source.txt " + Dir + "/out.txt " + Dir + "/good.qtable").c_str()), 0);
  const std::string Out = Read(Dir + "/out.txt");
  // The id already there stays in front and the new ones follow in row order.
  EXPECT_NE(Out.find("question_ids [1 7500 7501 7502]"), std::string::npos) << Out;
  // The source's own question has sort_order 0, so the first row gets 1.
  EXPECT_NE(Out.find("quiz_question { episode_id 70 question_id 7500 difficulty 1 sort_order 1 }"), std::string::npos)
      << Out;
  EXPECT_NE(Out.find("question { question_id 7500 question_string_id \"Owls fly. True or false?\" question_type 15"),
            std::string::npos)
      << Out;
  EXPECT_NE(Out.find("answer { answer_id 1 string_id \"True\" order 0 fact_file_id -1 picture_id -1 correct 1 }"),
            std::string::npos);
  EXPECT_NE(Out.find("fact { string_id \"It is true.\" order 0 }"), std::string::npos);
  EXPECT_NE(Out.find("tag_string_id \"[10,20\""), std::string::npos);
  // Picture 64 unless the row gives one.
  EXPECT_NE(Out.find("question_type 15 difficulty 1 episode_id 70 picture_id 64"), std::string::npos) << Out;
  // The text searched for includes type 1, which only row 7502 has, so the picture is tied to that
  // row.
  EXPECT_NE(Out.find("question_type 1 difficulty 0 episode_id 70 picture_id 215 parent_question_id"), std::string::npos)
      << Out;

  // Except for what its text names, each row is well formed. The first has seven fields and the
  // last twelve, where the good rows have nine to eleven.
  const char* const Bad[] = {"7502 | 0 | 0 | 70 | 0 | 0 | Too few fields\n",
                             "7502 | 18 | 0 | 70 | 0 | 0 | A type past the last | *A | \n",
                             "7502 | 0 | 3 | 70 | 0 | 0 | A difficulty past 2 | *A | \n",
                             "7502 | 0 | 0 | 99 | 0 | 0 | An episode not in the source | *A | \n",
                             "x | 0 | 0 | 70 | 0 | 0 | Not a number | *A | \n",
                             "7502 | 0 | 0 | 70 | 0 | 0 | A picture that is no id | *A |  |  | x\n",
                             "7502 | 0 | 0 | 70 | 0 | 0 | Twelve fields | *A |  |  | 215 | 1\n"};
  for (const char* pRow : Bad) {
    std::ofstream(Dir + "/bad.qtable") << "# first line\n" << pRow;
    const std::string Command =
        Tool + " " + Dir + "/source.txt " + Dir + "/bad.txt " + Dir + "/bad.qtable 2> " + Dir + "/error.txt";
    EXPECT_NE(std::system(Command.c_str()), 0) << pRow;
    EXPECT_NE(Read(Dir + "/error.txt").find("bad.qtable:2: "), std::string::npos) << Read(Dir + "/error.txt");
  }
}

// The pictures and clips of the animal tables are sources of the disc that
// quiztable --media writes: the ones in Data/Disc are what it writes now.
TEST(QuizTableTool, TheAnimalTablesPicturesAndClipsAreInStep) {
  const std::string Dir = ORBIAN_TEST_BINARY_DIR "/quiztable-media-test";
  const std::string Tool = ORBIAN_TEST_TOOLS_DIR "/quiztable";
  const std::string Data = ORBIAN_TEST_SOURCE_DIR "/Data";
  // Files left from an earlier run would be compared as if the program had just written them.
  std::filesystem::remove_all(Dir);
  // The shell expands the *.animals pattern, not the program.
  ASSERT_EQ(std::system((Tool + " --media " + Dir + " " + Data + "/DB/*.animals").c_str()), 0);
  int Files = 0;
  // The walk goes over what was just written, so Data/Disc may hold other files as well.
  for (const auto& rEntry : std::filesystem::recursive_directory_iterator(Dir)) {
    if (!rEntry.is_regular_file()) continue;
    ++Files;
    const std::string Rel = std::filesystem::relative(rEntry.path(), Dir).string();
    EXPECT_EQ(Read(Data + "/Disc/" + Rel), Read(rEntry.path().string()))
        << Rel << ": run quiztable --media Data/Disc Data/DB/*.animals";
  }
  // With nothing written the loop would compare nothing and pass.
  EXPECT_GT(Files, 0);
}

}  // namespace
