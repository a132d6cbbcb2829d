// The content checker: a question that does not fit its type is refused
// with its id and what is wrong, one kind of fault a row; a well-formed
// question of each kind passes; the pictures and clips named must be on the
// disc.
#include <gtest/gtest.h>

#include <regex>
#include <set>
#include <string>
#include <vector>

#include "ContentFixture.h"
#include "DB/DBContentCheck.h"

namespace {

// Two episodes (100 with a fact sheet, 101 without), pictures 301 to 304 of
// their own, the stand-by picture 64 and the clip still 401.
const char kPackage[] = R"(package 1
language enGB
episode { episode_id 100 series_id 1 fact_file_id 11 }
episode { episode_id 101 series_id 1 fact_file_id 12 }
fact_file { fact_file_id 11 name_string_id "Lion" long_description_string_id "A lion. |1|It roars.|1|" }
fact_file { fact_file_id 12 name_string_id "Zebra" long_description_string_id "A zebra." }
picture { picture_id 64 asset_file_name "images/1/64" width 8 height 8 }
picture { picture_id 301 asset_file_name "images/1/301" width 8 height 8 }
picture { picture_id 302 asset_file_name "images/1/302" width 8 height 8 }
picture { picture_id 303 asset_file_name "images/1/303" width 8 height 8 }
picture { picture_id 304 asset_file_name "images/1/304" width 8 height 8 }
picture { picture_id 401 asset_file_name "images/1/401" width 8 height 8 has_video 1 }
picture { picture_id 402 asset_file_name "images/1/402" width 8 height 8 }
)";

// Answers in the source form: "*" before the right one; a picture after '@'.
std::string Answers(const std::string& List) {
  // Turns a short list into the answer records of one question. For "*Lion@301; Zebra" the first
  // record has answer_id 1, order 0, picture 301 and correct 1, the second answer_id 2, order 1,
  // picture -1 and correct 0.
  std::string Out;
  size_t Start = 0;
  // The test is <= so that an empty last piece still counts: a list ending in ';' gives one more
  // answer with blank text, and an empty list gives a single blank answer. After the last piece
  // Start is size + 1, which ends the loop.
  for (int n = 0; Start <= List.size(); ++n) {
    size_t End = List.find(';', Start);
    if (End == std::string::npos) End = List.size();
    std::string Text = List.substr(Start, End - Start);
    while (!Text.empty() && Text[0] == ' ') Text.erase(0, 1);
    // The star counts only as the first character, so the blanks that follow each ';' have to be
    // gone by now.
    const bool bRight = !Text.empty() && Text[0] == '*';
    if (bRight) Text.erase(0, 1);
    // An answer without '@' is written with picture -1, the value for no picture.
    std::string Picture = "-1";
    const size_t At = Text.find('@');
    if (At != std::string::npos) {
      // The picture number is copied out before the text is cut at '@'; the other way round it
      // would be lost.
      Picture = Text.substr(At + 1);
      Text.erase(At);
    }
    // Ids count from 1 but orders from 0, and the checker's messages speak of answers from 0. The
    // text goes between quotes as it is, so it cannot hold a quote itself.
    Out += " answer { answer_id " + std::to_string(n + 1) + " string_id \"" + Text + "\" order " + std::to_string(n) +
           " picture_id " + Picture + " correct " + (bRight ? "1" : "0") + " }";
    Start = End + 1;
  }
  return Out;
}
// A fact's order is its place in the list. Higher or lower questions depend on that: facts 0 and 1
// are the quantities of answers 0 and 1, facts 2 and 3 the labels of the two buttons.
std::string Facts(const std::vector<std::string>& List) {
  std::string Out;
  for (size_t f = 0; f < List.size(); ++f)
    Out += " fact { string_id \"" + List[f] + "\" order " + std::to_string(f) + " }";
  return Out;
}
// A question of episode 100 at difficulty 0; Extra holds further fields.
std::string Question(int32_t ID, int32_t Type, const std::string& Text, const std::string& AnswerList,
                     const std::string& Extra = "", const std::vector<std::string>& FactList = {}) {
  // Extra goes in ahead of the answers, whose text starts with a blank, so it needs none at its
  // end. The episode is fixed here; a row that wants another one rewrites the finished text using
  // With.
  return "question { question_id " + std::to_string(ID) + " question_string_id \"" + Text + "\" question_type " +
         std::to_string(Type) + " difficulty 0 episode_id 100 " + Extra + Answers(AnswerList) + Facts(FactList) + " }\n";
}

// Text with every From replaced by To.
std::string With(std::string Text, const std::string& From, const std::string& To) {
  // The search goes on behind the text just put in, so a To that contains From is not replaced
  // again. From must not be empty: an empty string is found everywhere and the loop would not end.
  for (size_t At = Text.find(From); At != std::string::npos; At = Text.find(From, At + To.size()))
    Text.replace(At, From.size(), To);
  return Text;
}

// Turns question source into a list of faults: Faults wraps the questions in a full package, loads
// it into m_DB, runs the checker over it and gathers what it reports through Collect.
class ContentCheck : public ContentTest {
 protected:
  // The message is held as a string of its own, so it does not depend on the checker's buffer once
  // the callback has returned.
  struct tFault {
    int32_t m_ID;
    std::string m_What;
  };
  // Static, so that it can be handed over as a plain function pointer. The cast relies on Faults
  // passing the address of a vector of tFault as the user pointer.
  static void Collect(int32_t ID, const char* pWhat, void* pUser) {
    static_cast<std::vector<tFault>*>(pUser)->push_back({ID, pWhat});
  }
  // The faults of a package of the questions given (all of series 1).
  std::vector<tFault> Faults(const std::string& Questions, tDBContentCheck::tFileExists pExists = nullptr) {
    // The series needs a list of its questions. Reading the ids out of the source spares each row
    // from giving them a second time.
    std::string Ids;
    const std::regex Id("question_id (\\d+)");
    for (std::sregex_iterator i(Questions.begin(), Questions.end(), Id), End; i != End; ++i) Ids += " " + (*i)[1].str();
    // EXPECT rather than ASSERT, since ASSERT can only be used in functions that return nothing. A
    // package that fails to load is reported and the check still runs.
    EXPECT_TRUE(Load(std::string(kPackage) + "series { series_id 1 question_ids [" + Ids + " ] }\n" + Questions));
    tDBContentCheck Check(m_DB);
    Check.SetFileExists(pExists, nullptr);
    std::vector<tFault> Out;
    const int32_t Count = Check.Run(Collect, &Out);
    // The number Run returns must agree with the number of times it called back.
    EXPECT_EQ(Count, static_cast<int32_t>(Out.size()));
    return Out;
  }
  static std::string Describe(const std::vector<tFault>& List) {
    std::string Out;
    for (const tFault& r : List) Out += std::to_string(r.m_ID) + ": " + r.m_What + "\n";
    return Out;
  }
};

// Names both the lion and the zebra, so the rows that use it fail on their statistics, right
// answer or pictures and not on a missing name.
const std::string kHigherLower = "Is the lion longer or shorter than the zebra?";

// Rows are loaded and checked one at a time, so a fault of one cannot hide or cause that of
// another. The questions are kept close to valid ones, each with the fault its row is about.
TEST_F(ContentCheck, RefusesEachKindOfBadQuestionWithItsIdAndWhatIsWrong) {
  struct tRow {
    std::string m_Question;  // question 7 (and others it needs)
    const char* m_pFault;    // what the checker says of question 7
  };
  // Two rows need some counting. The lion's 2.5 m stands against the zebra's 240 cm, which is 2.4
  // m, so "Longer" is right and the lion, marked wrong, is the fault. "Hippopotamus of the river"
  // has 12 + 2 + 3 + 5 = 22 letters even without its blanks, one more than the 21 slots hold. In
  // the repeated question the answers stand in another order, and it still counts as a repeat,
  // reported for the later one.
  const std::vector<tRow> Rows = {
      // A globe question answered with animal names, naming its answer.
      {Question(7, 13, "Where in the world does the parrot live?",
                "*Parrot [30,20; Seal [35,30; Lion [25,10; Jaguar [39,0; The parrot lives there.", "picture_id 301"),
       "the question names its answer 0 \"Parrot [30,20\""},
      {Question(7, 13, "Where in the world does the parrot live?",
                "*Amazon [-3,-60]; Seal; Lion [25,10]; Jaguar [39,0]; The parrot lives there.", "picture_id 301"),
       "answer 1 \"Seal\" holds no place on the globe"},
      // Higher or lower: items the question does not name, and labels for
      // statistics.
      {Question(7, 8, "Is the walrus bigger or smaller than the Arctic fox?", "*Walrus@301; Giraffe@302", "",
                {"Length", "Top speed", "Higher", "Lower"}),
       "answer 1 \"Giraffe\" is not named in the question"},
      {Question(7, 8, "Is the walrus bigger or smaller than the Arctic fox?", "*Walrus@301; Arctic fox@302", "",
                {"Length", "Top speed", "Higher", "Lower"}),
       "the statistic of answer 0 (fact of order 0) \"Length\" is no quantity"},
      {Question(7, 8, kHigherLower, "*Lion@301; Zebra@302", "", {"#m;2.5 m;8.2 ft#", "#s;65 km/h;40 mph#", "Longer", "Shorter"}),
       "it compares quantities in different units (\"m\" and \"km/h\")"},
      {Question(7, 8, kHigherLower, "Lion@301; *Zebra@302", "", {"#m;2.5 m;8.2 ft#", "#m;240 cm;94 in#", "Longer", "Shorter"}),
       "answer 0 is marked wrong, but 2.5 against 2.4 makes \"Longer\" the right button"},
      {Question(7, 8, kHigherLower, "*Lion@64; Zebra@302", "", {"#m;2.5 m;8.2 ft#", "#m;2.4 m;7.9 ft#", "Longer", "Shorter"}),
       "answer 0 shows no picture of its own"},
      // A clue question naming its own answer, and clues that do.
      {Question(7, 0, "Which animal is this clue about: Sloth?", "*Sloth; Lion; Zebra; Toucan"),
       "the question names its answer 0 \"Sloth\""},
      {Question(7, 6, "Which animal do these clues describe?", "*Lion; Zebra; Toucan; Sloth", "",
                {"It is the lion.", "It roars."}),
       "clue 0 names its answer \"Lion\""},
      // Picture questions on the stand-by picture.
      {Question(7, 16, "Which animal is in this picture?", "*Lion; Zebra; Toucan; Sloth"),
       "the question shows no picture of its own"},
      {Question(7, 2, "What is hidden under the tiles?", "*Lion@301; Zebra@302; Toucan@303; Sloth"),
       "answer 3 shows no picture of its own"},
      {Question(7, 1, "What did you see?", "*Lion; Zebra; Toucan; Sloth", "picture_id 402"),
       "its picture 402 has no clip to play"},
      // A blank question, answers and counts.
      {Question(7, 0, " ", "*Lion; Zebra; Toucan; Sloth"), "its text is empty"},
      {Question(7, 0, "Which cat roars?", "*Lion; Zebra; Toucan"), "it has 3 answers where its type reads 4"},
      {Question(7, 0, "Which cat roars?", "*Lion; *Jaguar; Toucan; Sloth"), "2 of its answers are marked correct"},
      {Question(7, 0, "Which cat roars?", "*Lion; Lion; Toucan; Sloth"), "answers 0 and 1 are both \"Lion\""},
      {Question(7, 7, "Which animal is tracked?", "*Lion; Zebra; Toucan; Sloth"), "type 7 is asked by no question class"},
      // The same question twice in one series.
      {Question(6, 0, "Which cat roars?", "*Lion; Zebra; Toucan; Sloth") +
           Question(7, 0, "Which cat roars?", "Zebra; Toucan; *Lion; Sloth"),
       "it repeats question 6 of its series"},
      // Types with rules of their own.
      {With(Question(7, 15, "A lion roars. True or false?", "False; *True", "picture_id 301"), "order 0", "order 1"),
       "answer 0 has order 1"},
      {With(Question(7, 9, "Put them in order, longest first.", "Lion; Zebra; Toucan; Sloth"), "order 3", "order 2"),
       "answer 3 has order 2"},
      {Question(7, 14, "Which animal do the letters spell?", "*Lion; Zebra; Toucan; Hippopotamus of the river"),
       "answer 3 \"Hippopotamus of the river\" does not fit the 21 letter slots"},
      {Question(7, 3, "Does the lion live here?", "*Yes: in Kenya.; No", "picture_id 301"),
       "its tag text holds no place on the globe"},
      {Question(7, 5, "Which one is the odd one out?", "*Toucan; Lion; Zebra; Sloth"), "it has no tag text"},
      {With(Question(7, 17, "What does the fact sheet say?", "*It roars.; It flies.; It swims.; It digs."),
            "episode_id 100", "episode_id 101"),
       "holds no fact sheet"},
      {Question(7, 0, "Which cat roars?", "*Lion; Zebra; Toucan; Sloth", "child_question_id 6"),
       "only memory and observation questions have"},
  };
  for (const tRow& rRow : Rows) {
    // Puts the question's source into the failure message, as the rows have no names.
    SCOPED_TRACE(rRow.m_Question);
    const std::vector<tFault> Found = Faults(rRow.m_Question);
    bool bFound = false;
    // The id must be 7 and the expected words may be just a part of the message. Further faults
    // found in the same question do not fail the row.
    for (const tFault& r : Found) bFound = bFound || (r.m_ID == 7 && r.m_What.find(rRow.m_pFault) != std::string::npos);
    EXPECT_TRUE(bFound) << "expected: " << rRow.m_pFault << "\nfound:\n" << Describe(Found);
  }
  // Bad content has to come back as faults and must not raise an assert. The count covers all
  // rows, as nothing in the loop clears it.
  EXPECT_EQ(m_Asserts.Count(), 0) << m_Asserts.Describe();
}

TEST_F(ContentCheck, PassesWellFormedQuestionsOfEveryKind) {
  // The same lengths as in the refused row, 2.5 m against 240 cm, but here the lion is marked
  // right. Mixed m and cm pass because both are lengths and can be compared.
  const std::vector<std::string> Facts4 = {"#m;2.5 m;8.2 ft#", "#m;240 cm;94 in#", "Longer", "Shorter"};
  // All questions share one series, so no two may have the same text. Question 9 swaps its first
  // and last order by way of 9, a value not in use: 0 1 2 3 becomes 0 1 2 9, then 3 1 2 9, then 3
  // 1 2 0. Without that step both would end up with the same order. Questions 13 and 14 name each
  // other as child and parent, and both use picture 401, the one that has a clip.
  const std::string Good =
      Question(1, 0, "Which cat roars?", "*Lion@301; Zebra@302; Toucan; Sloth") +
      Question(2, 16, "Which animal is in this picture?", "*Lion; Zebra; Toucan; Sloth", "picture_id 301") +
      Question(3, 8, kHigherLower, "*Lion@301; Zebra@302", "", Facts4) +
      Question(4, 13, "Where in the world does the lion live?",
               "*Serengeti [-2.3,34.8]; Lima [-12.0,-77.0]; Oslo [59.9,10.7]; Perth [-31.9,115.9]; It lives there.",
               "picture_id 301") +
      Question(5, 3, "Does the lion live here?", "*Yes: in Kenya.; No", "picture_id 301 tag_string_id \"[-1.3,36.8]\"") +
      Question(6, 15, "A lion roars. True or false?", "*True; False", "picture_id 302") +
      // The longest last: its answers' orders 3, 1, 2, 0.
      With(With(With(Question(7, 9, "Put them in order, longest first.", "Lion@301; Zebra@302; Toucan@303; Sloth@304"),
                     "order 3", "order 9"),
                "order 0", "order 3"),
           "order 9", "order 0") +
      Question(8, 2, "What is hidden under the tiles?", "*Lion@301; Zebra@302; Toucan@303; Sloth@304") +
      Question(9, 14, "Which animal do the letters spell?", "*Lion; Zebra; Toucan; Arctic fox") +
      Question(10, 6, "Which animal do these clues describe?", "*Lion; Zebra; Toucan; Sloth", "",
               {"It roars.", "It lives in prides."}) +
      Question(11, 5, "Which one is the odd one out?", "*Toucan; Lion; Zebra; Sloth",
               "tag_string_id \"The toucan is the only bird.\"") +
      Question(12, 17, "What does the fact sheet say?", "*It roars.; It flies.; It swims.; It digs.") +
      Question(13, 11, "What did you see?", "*Lion; Zebra; Toucan; Sloth", "picture_id 401 child_question_id 14") +
      Question(14, 11, "Which way did it go?", "*Left; Right; Up; Down", "picture_id 401 parent_question_id 13") +
      Question(15, 12, "Which class does the lion belong to?", "*Mammal; Bird; Reptile; Fish", "picture_id 303");
  const std::vector<tFault> Found = Faults(Good);
  EXPECT_TRUE(Found.empty()) << Describe(Found);

  // Given the disc, the pictures and clips named must be on it.
  const std::vector<tFault> Missing = Faults(Good, [](const char* pPath, void*) {
    // Claims that every file exists but these two. The paths are derived from the asset names: a
    // picture gets ".ast" added, while a clip has "images" turned into "video" and ".usm" added,
    // so images/1/401 is looked for as video/1/401.usm. The lambda captures nothing, which lets it
    // pass as a function pointer.
    return std::string(pPath) != "images/1/302.ast" && std::string(pPath) != "video/1/401.usm";
  });
  // Several questions show picture 302 and report it too. Looking up whole messages in a set
  // leaves the order and number of the others open.
  std::set<std::string> Seen;
  for (const tFault& r : Missing) Seen.insert(std::to_string(r.m_ID) + ": " + r.m_What);
  EXPECT_TRUE(Seen.count("1: picture 302's file images/1/302.ast is not on the disc")) << Describe(Missing);
  EXPECT_TRUE(Seen.count("13: its clip video/1/401.usm is not on the disc")) << Describe(Missing);
  EXPECT_EQ(m_Asserts.Count(), 0) << m_Asserts.Describe();
}

}  // namespace
