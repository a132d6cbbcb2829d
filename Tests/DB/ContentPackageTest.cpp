// Reading content packages: sections, record fields, string-id shifts,
// merging and packages that are cut short or corrupt.
#include <cstring>

#include "ContentFixture.h"
#include "XQMem/Shared/XQMemHeap.h"

namespace {

// One series with a jigsaw, two episodes, ten questions, a fact file with a
// statistic, pictures (64 among them), a video, a clue, a quiz and a card
// template.
const char* const kMinimal = R"(
string 10 "Wildlife"
string 11 "Animals of the world"
string 20 "The Savannah"
string 21 "Lions and more"
string 22 "The Jungle"
string 30 "Lion"
string 40 "Which animal roars?"
string 41 "A lion"
string 42 "A fish"
string 43 "Lions live in prides"
string 50 "Length"
string 60 "Find the king"
string 70 "Card"
string 80 "Quiz one"
series {
  reserved [7 8 9]
  series_id 1
  name_string_id 10
  description_string_id 11
  theme_picture_id 64
  intro_video_id 5
  card_template_id 3
  package_id 1
  light_colour_ambient 0x80102030
  light_colour_fill 0xFF000000
  light_intensity_ambient 0.5
  light_intensity_cursor 2.25
  palette_colour_3 0x01020304
  puzzle { series_id 1 name_string_id 60 type 0 timer 90 jigsaw_level 1 latitude 1.5 longitude -2.5
           progression_index 3 starter 1 stop_points "1,2,3" picture_ids [64 65] video_ids [5] unlock_ids [100] }
  question_ids [1000 1001 1002 1003 1004 1005 1006 1007 1008 1009]
  fact_file { fact_file_id 500 progression_index 2 is_card 1 starter_puzzle 0 }
}
picture { picture_id 64 asset_file_name "images/1/64" width 0x12345 height 480 thumbnail_x 1 thumbnail_y 2
          thumbnail_width 3 thumbnail_height 4 land_pan_focus_x 5 land_pan_focus_y 6 land_pan_focus_width 7
          land_pan_focus_height 8 has_video 1 not_content 1
          aspect { aspect 7 x 0.25 y 0.5 width 0.75 height 1.0 } }
picture { picture_id 65 asset_file_name "Images/s1/ep3_04" }
video { video_id 5 name "intro" sd_file_name "video/1/5" hd_file_name "video/1/5hd" }
stat { stat_id 7 name_string_id 50 type 1 imperial_unit 3 metric_unit 9 }
episode { episode_id 100 name_string_id 20 description_string_id 21 series_id 1 package_id 1 order 1
          latitude 10.5 longitude 20.5 progression_index 0 narrator_sound_file "narr_100" dlc 0 fact_file_id 500
          clue_latitude 1.0 clue_longitude 2.0 picture_ids [64] video_ids [5]
          quiz_question { episode_id 100 question_id 1000 difficulty 2 sort_order -3 }
          quiz_question { episode_id 100 question_id 1001 difficulty 0 sort_order 1 }
          unlock_episode_ids [101] }
episode { episode_id 101 name_string_id 22 series_id 1 progression_index 1 }
fact_file { fact_file_id 500 name_string_id 30 package_id 1
            position { latitude 3.0 longitude 4.0 }
            stat { stat_id 7 imperial_value 10.0 metric_value 25.4 string_id -1 }
            series_ids [1] }
question { question_id 1000 question_string_id 40 question_type 8 difficulty 1 episode_id 100 picture_id 0
           tag_string_id 43 parent_question_id 0 child_question_id 1001
           answer { answer_id 1 string_id 41 order 2 fact_file_id 500 picture_id -1 correct 1 }
           answer { answer_id 2 string_id 42 order 1 fact_file_id 9 picture_id 65 correct 0 }
           fact { string_id 43 order 4 } }
question { question_id 1001 question_string_id 40 episode_id 100 picture_id -1 }
question { question_id 1002 picture_id 65 }
question { question_id 1003 }
question { question_id 1004 }
question { question_id 1005 }
question { question_id 1006 }
question { question_id 1007 }
question { question_id 1008 }
question { question_id 1009 }
quiz { quiz_id 9 name_string_id 80 package_id 1 }
clue { clue_id 1 string_id 60 package_id 1 episode_id 100 }
template { template_id 3 string_id 70 stat_ids [7] }
)";

// Loads one hand-written package and reads it back through the getters: first the number of
// records of each kind, then each record's own fields, then the pointers that join records.
// Expected values are those written in kMinimal, so a change to that text has to be matched here.
TEST_F(ContentTest, ContentPackageMinimalFieldsAndLinks) {
  ASSERT_TRUE(Load(kMinimal));
  // A well-formed package reports nothing. That includes an answer naming fact file 9, which the
  // package does not hold, and picture ids of 0 and -1: such references are resolved or left null
  // without an assert.
  EXPECT_EQ(m_Asserts.Count(), 0) << m_Asserts.Describe();
  EXPECT_EQ(m_DB.GetSeriesCount(), 1);
  EXPECT_EQ(m_DB.GetEpisodeCount(), 2);
  EXPECT_EQ(m_DB.GetQuestionCount(), 10);
  EXPECT_EQ(m_DB.GetFactFileCount(), 1);
  EXPECT_EQ(m_DB.GetImageCount(), 2);
  EXPECT_EQ(m_DB.GetVideoCount(), 1);
  EXPECT_EQ(m_DB.GetStatsCount(), 1);
  EXPECT_EQ(m_DB.GetQuizCount(), 1);
  EXPECT_EQ(m_DB.GetCrypticClueCount(), 1);
  EXPECT_EQ(m_DB.GetTrumpTemplateCount(), 1);

  const tDBSeries* s = m_DB.GetSeries(0);
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(s->GetSeriesID(), 1);
  EXPECT_EQ(s->GetIndex(), 0);
  EXPECT_STREQ(s->GetName(), "Wildlife");
  EXPECT_STREQ(s->GetDescription(), "Animals of the world");
  EXPECT_EQ(s->GetThemeImageID(), 64);
  EXPECT_EQ(s->GetIntroVideoID(), 5);
  EXPECT_EQ(s->GetTrumpTemplateID(), 3);
  // Colours stored A, R, G, B are held R, G, B, A.
  EXPECT_EQ(s->GetLightAmbientColour(), 0x10203080u);
  EXPECT_EQ(s->GetLightFillColour(), 0x000000FFu);
  // The first byte moves to the end and the other three move up: 0x01020304 becomes 0x02030401.
  // The four bytes all differ here, so any other order of channels would show.
  EXPECT_EQ(s->GetPaletteColour(3), 0x02030401u);
  EXPECT_FLOAT_EQ(s->GetLightAmbientIntensity(), 0.5f);
  EXPECT_FLOAT_EQ(s->GetLightCursorIntensity(), 2.25f);
  ASSERT_EQ(s->GetPuzzleCount(), 1);
  const tDBPuzzle* p = s->GetPuzzleByIndex(0);
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(p->GetType(), tDBPackage::Jigsaw);
  EXPECT_EQ(p->GetTimerNumSecs(), 90);
  EXPECT_EQ(p->GetLevel(), 1);
  EXPECT_FLOAT_EQ(p->GetLatitude(), 1.5f);
  EXPECT_FLOAT_EQ(p->GetLongitude(), -2.5f);
  EXPECT_EQ(p->GetProgressionIndex(), 3);
  EXPECT_TRUE(p->GetStarter());
  EXPECT_STREQ(p->GetStopPoints(), "1,2,3");
  EXPECT_EQ(p->GetImage(1), 65);
  EXPECT_EQ(p->GetVideo(0), 5);
  EXPECT_EQ(p->GetUnlockId(0), 100);
  // A puzzle is handed the database to look up its name, here string 60, whereas the series above
  // finds its own name without one.
  EXPECT_STREQ(p->GetName(m_DB), "Find the king");
  ASSERT_EQ(s->GetFactFileCount(), 1);
  EXPECT_EQ(s->GetFactFile(0)->m_FactFileID, 500);
  EXPECT_EQ(s->GetFactFile(0)->m_ProgressionIndex, 2);
  EXPECT_TRUE(s->GetFactFile(0)->m_IsTrump);
  ASSERT_EQ(s->GetQuestionCount(), 10);
  // All ten listed questions are in the package, so no entry is null. The ids are listed in the
  // same order as the question records, so position in the list and position among the records are
  // both i here.
  for (int32_t i = 0; i < 10; ++i) {
    ASSERT_NE(s->GetQuestion(i), nullptr);
    EXPECT_EQ(s->GetQuestion(i)->GetIndex(), i);
  }
  // The series record lists no episodes. The link is made from the other side, from the series_id
  // 1 that both episodes carry, so an episode without the right series_id would be absent here.
  ASSERT_EQ(s->GetEpisodeCount(), 2);
  EXPECT_EQ(s->GetEpisode(0)->GetEpisodeID(), 100);

  const tDBEpisode* e = m_DB.GetEpisodeByID(100);
  ASSERT_NE(e, nullptr);
  EXPECT_EQ(e->GetSeries(), s);
  EXPECT_STREQ(e->GetName(), "The Savannah");
  EXPECT_STREQ(e->GetDescription(), "Lions and more");
  EXPECT_FLOAT_EQ(e->GetLatitude(), 10.5f);
  EXPECT_FLOAT_EQ(e->GetLongitude(), 20.5f);
  EXPECT_STREQ(e->GetNarratorSoundFile(), "narr_100");
  EXPECT_EQ(e->GetFactFileID(), 500);
  EXPECT_FLOAT_EQ(e->GetCrypticClueLongitude(), 2.0f);
  EXPECT_EQ(e->GetImageID(0), 64);
  EXPECT_EQ(e->GetVideoID(0), 5);
  ASSERT_EQ(e->GetQuizQuestionCount(), 2);
  EXPECT_EQ(e->GetQuizQuestion(0)->GetDifficulty(), 2);
  EXPECT_EQ(e->GetQuizQuestion(0)->GetSortOrder(), -3);
  // Links are compared by address: the quiz entry has to lead to the very record the lookup by id
  // returns, not to an equal copy.
  EXPECT_EQ(e->GetQuizQuestion(0)->GetQuestion(), m_DB.GetQuestionByID(1000));
  EXPECT_EQ(e->GetQuizQuestionByID(1001), e->GetQuizQuestion(1));
  // Question 1002 is in the package but not among this episode's quiz entries, so null shows that
  // the lookup stays within the episode.
  EXPECT_EQ(e->GetQuizQuestionByID(1002), nullptr);
  EXPECT_EQ(e->GetUnlockEpisode(0), 101);
  // An episode has a parent when another one unlocks it. Episode 100 lists 101 in
  // unlock_episode_ids, so 101 has a parent. The puzzle's unlock_ids also name 100, but that does
  // not give 100 one.
  EXPECT_FALSE(e->HasParent());
  EXPECT_TRUE(m_DB.GetEpisodeByID(101)->HasParent());
  // The episode record gives a clue position but no clue id. The pair is joined through the
  // episode_id 100 in the clue record, and can then be followed in both directions.
  ASSERT_NE(e->GetCrypticClue(), nullptr);
  EXPECT_EQ(e->GetCrypticClue()->GetID(), 1);
  EXPECT_EQ(m_DB.GetCrypticClue(0)->GetEpisode(), e);
  EXPECT_EQ(m_DB.GetEpisodeByID(101)->GetImageID(0), -1);  // no picture list

  const tDBQuestion* q = m_DB.GetQuestionByID(1000);
  ASSERT_NE(q, nullptr);
  EXPECT_STREQ(q->GetQuestionText(), "Which animal roars?");
  EXPECT_STREQ(q->GetTagString(), "Lions live in prides");
  // The file holds plain numbers for the enumerations: 8 reads as the higher-or-lower type and,
  // below, 1 as the teen difficulty. Renumbering either enumeration would change the meaning of
  // packages already written.
  EXPECT_EQ(q->GetQuestionType(), tDBQuestion::QUESTIONTYPE_HIGHERORLOWER);
  EXPECT_EQ(q->GetDifficulty(), tDBQuestion::DIFFICULTY_TEEN);
  EXPECT_EQ(q->GetEpisode(), e);
  EXPECT_EQ(q->GetChildQuestionID(), 1001);
  // Pictures 0 and -1 stand for the default picture 64.
  EXPECT_EQ(q->GetImageID(), 64);
  EXPECT_EQ(q->GetImage(), m_DB.GetImageByID(64));
  EXPECT_EQ(m_DB.GetQuestionByID(1001)->GetImageID(), 64);
  EXPECT_EQ(m_DB.GetQuestionByID(1002)->GetImageID(), 65);
  ASSERT_EQ(q->GetNumAnswers(), 2);
  const tDBQuestion::tAnswer* a = q->GetAnswer(0);
  EXPECT_STREQ(a->GetAnswerText(), "A lion");
  // The default picture applies to answers too: this one stores -1 and answers with 64, while the
  // second answer keeps its own 65.
  EXPECT_EQ(a->GetImageID(), 64);
  EXPECT_EQ(a->GetImage(), m_DB.GetImageByID(64));
  EXPECT_EQ(a->GetFactFile(), m_DB.GetFactFileByID(500));
  EXPECT_TRUE(a->IsCorrect());
  EXPECT_EQ(a->GetOrder(), 2);
  EXPECT_EQ(q->GetAnswer(1)->GetFactFile(), nullptr);  // unknown fact file 9
  EXPECT_EQ(q->GetAnswer(1)->GetImage(), m_DB.GetImageByID(65));
  // The record's correct flags can be rewritten (a drawn subject's), through
  // the writable answer, which is the same record.
  tDBQuestion* pWritable = m_DB.GetQuestionByID(q->GetQuestionID());
  ASSERT_EQ(pWritable, q);
  // The flags are swapped only after a->IsCorrect() has been checked above, since a points at the
  // same answer. The change is then read back through the const pointer q, which shows that there
  // is no second copy.
  pWritable->GetAnswer(0)->SetIsCorrect(false);
  pWritable->GetAnswer(1)->SetIsCorrect(true);
  EXPECT_FALSE(q->GetAnswer(0)->IsCorrect());
  EXPECT_TRUE(q->GetAnswer(1)->IsCorrect());
  EXPECT_EQ(pWritable->GetAnswer(1), q->GetAnswer(1));
  ASSERT_EQ(q->GetNumFacts(), 1);
  // The argument is matched against the fact's order field, not its position: the single fact sits
  // at position 0 but is found with 4, and an order nobody has gives null.
  EXPECT_EQ(q->GetFactByOrder(4), q->GetFact(0));
  EXPECT_EQ(q->GetFactByOrder(5), nullptr);

  const tDBFactFile* f = m_DB.GetFactFileByID(500);
  ASSERT_NE(f, nullptr);
  EXPECT_STREQ(f->GetName(), "Lion");
  EXPECT_FLOAT_EQ(f->GetLatitude(0), 3.0f);
  EXPECT_FLOAT_EQ(f->GetLongitude(0), 4.0f);
  ASSERT_EQ(f->GetNumStats(), 1);
  EXPECT_FLOAT_EQ(f->GetStat(0)->GetMetricValue(), 25.4f);
  EXPECT_FLOAT_EQ(f->GetStat(0)->GetImperialValue(), 10.0f);
  EXPECT_EQ(f->GetStatByID(7), f->GetStat(0));
  EXPECT_EQ(f->GetStat(0)->GetString(), nullptr);  // string id -1
  EXPECT_EQ(f->GetSeriesID(0), 1);
  // No pictures: the single default picture.
  ASSERT_EQ(f->GetImageCount(), 1);
  // The list answers as if it held one entry, so callers that walk the pictures of a fact file see
  // at least this one here, and never an empty list for a record without pictures.
  EXPECT_EQ(f->GetImageID(0), 64);

  const tDBImage* i = m_DB.GetImageByID(64);
  ASSERT_NE(i, nullptr);
  EXPECT_STREQ(i->GetAssetFilename(), "images/1/64");
  EXPECT_EQ(i->GetWidth(), 0x2345);  // the low 16 bits
  EXPECT_EQ(i->GetHeight(), 480);
  EXPECT_EQ(i->GetThumbDimensionsHeight(), 4);
  EXPECT_EQ(i->GetLandPanFocusDimensionsHeight(), 8);
  EXPECT_TRUE(i->GetHasVideo());
  EXPECT_TRUE(i->GetNonContentImage());
  ASSERT_EQ(i->GetNumAspectRatios(), 1);
  // The stored aspect number 7 is the 4:3 value of the enumeration, another number that packages
  // depend on.
  EXPECT_EQ(i->GetAspectRatio(0)->GetType(), DB_ASPECT_RATIO_4_3);
  EXPECT_FLOAT_EQ(i->GetAspectRatio(0)->GetWidth(), 0.75f);

  const tDBVideo* v = m_DB.GetVideoByID(5);
  ASSERT_NE(v, nullptr);
  EXPECT_STREQ(v->GetName(), "intro");
  EXPECT_STREQ(v->GetFilenameSD(), "video/1/5");
  EXPECT_STREQ(v->GetFilenameHD(), "video/1/5hd");

  const tDBStat* st = m_DB.GetStatByID(7);
  ASSERT_NE(st, nullptr);
  EXPECT_STREQ(st->GetName(), "Length");
  EXPECT_EQ(st->GetImperialUnit(), 3);
  EXPECT_EQ(st->GetMetricUnit(), 9);
  EXPECT_TRUE(m_DB.IsQuizPresent(9));
  EXPECT_FALSE(m_DB.IsQuizPresent(8));
  // The template stores the statistic's id 7, and linking turns it into a pointer to the record
  // found by id above.
  EXPECT_EQ(m_DB.GetTrumpTemplate(0)->GetStat(0), st);
}

// The string-id shifts of package 2, by field and by build.
TEST_F(ContentTest, ContentPackageShiftsOfPackage2) {
  // The same source is read as package 2, so that every difference from the first test comes from
  // the package number. Text 10 is now found under 10 + 2000000 = 2000010, and the plain 10 finds
  // nothing.
  ASSERT_TRUE(Load(kMinimal, 2));
  constexpr int32_t kText = 2000000;
  // Two fields have shifts that depend on the build: a statistic's name 50 becomes 500050 in
  // release and 2000050 otherwise, a clue's text 60 becomes 125060 or 500060. The expectations
  // follow the build flag so that the test holds in both.
  constexpr int32_t kStatName = ORBIAN_RELEASE_BUILD ? 500000 : 2000000;
  constexpr int32_t kClue = ORBIAN_RELEASE_BUILD ? 125000 : 500000;
  EXPECT_STREQ(m_DB.GetString(10 + kText), "Wildlife");
  EXPECT_EQ(m_DB.GetString(10), nullptr);
  const tDBSeries* s = m_DB.GetSeries(0);
  // The series' own name and description ids stay as stored, while the puzzle inside the same
  // series is shifted to 2000060. The shift is therefore decided field by field, not for a whole
  // section.
  EXPECT_EQ(s->GetNameStringID(), 10);
  EXPECT_EQ(s->GetDescriptionID(), 11);
  EXPECT_EQ(s->GetPuzzleByIndex(0)->GetNameStringID(), 60 + kText);
  const tDBEpisode* e = m_DB.GetEpisodeByID(100);
  EXPECT_EQ(e->GetNameStringID(), 20 + kText);
  EXPECT_EQ(e->GetDescriptionStringID(), 21 + kText);
  EXPECT_STREQ(e->GetName(), "The Savannah");
  const tDBQuestion* q = m_DB.GetQuestionByID(1000);
  EXPECT_EQ(q->GetQuestionStringID(), 40 + kText);
  EXPECT_EQ(q->GetTagStringID(), 43 + kText);
  EXPECT_EQ(q->GetAnswer(0)->GetAnswerStringID(), 41 + kText);
  // A fact keeps its stored id, unlike the answer beside it in the same question.
  EXPECT_EQ(q->GetFact(0)->GetStringID(), 43);
  const tDBFactFile* f = m_DB.GetFactFileByID(500);
  EXPECT_EQ(f->GetNameStringID(), 30 + kText);
  // The shift is added without looking at the value, so the -1 that means no text in package 1
  // turns into 1999999 here. Code that tests for -1 after loading has to allow for this.
  EXPECT_EQ(f->GetStat(0)->GetStringID(), -1 + kText);
  EXPECT_EQ(m_DB.GetStatByID(7)->GetStringID(), 50 + kStatName);
  EXPECT_EQ(m_DB.GetCrypticClue(0)->GetStringID(), 60 + kClue);
  EXPECT_EQ(m_DB.GetTrumpTemplate(0)->GetStringID(), 70);
}

// An empty source still packs to bytes: every section is present with no records in it, and its
// markers are there to be read. This makes it the smallest package that loads.
TEST_F(ContentTest, ContentPackageEmptySectionsReadEveryMarker) {
  EXPECT_TRUE(Load(""));
  EXPECT_EQ(m_Asserts.Count(), 0) << m_Asserts.Describe();
  EXPECT_EQ(m_DB.GetSeriesCount() + m_DB.GetEpisodeCount() + m_DB.GetImageCount() + m_DB.GetStringCount(), 0);

  // Each closing marker is read and checked: a wrong one is reported and the
  // load goes on.
  for (const char* pSection : {"strings", "picture", "video", "stat", "clue", "template"}) {
    // Reports are cleared for each section so that the count below belongs to this load alone.
    m_Asserts.Clear();
    const std::string Source = std::string(pSection) + ".marker 0x12345678\nstat { stat_id 4 }\n";
    EXPECT_TRUE(Load(Source)) << pSection;
    // Builds without asserts record no message, so none is expected there. The result of the load
    // and the record lookup are checked in both kinds of build.
    EXPECT_EQ(m_Asserts.CountContaining("Data misaligned."), kAssertsOn ? 1 : 0) << pSection;
    // Finding stat 4 shows that the bad marker was stepped over at its full size and did not cost
    // the package its content.
    EXPECT_NE(m_DB.GetStatByID(4), nullptr) << pSection;
  }
  // Without its last marker the package ends early.
  std::vector<uint8_t> Bytes = PackBytes("");
  // The last marker takes the final four bytes. A marker with a wrong value is tolerated above,
  // but one that is missing means the data ran out, and then the load fails.
  Bytes.resize(Bytes.size() - 4);
  EXPECT_FALSE(LoadBytes(Bytes));
}

// Packages that cannot be read whole leave the database empty.
TEST_F(ContentTest, ContentPackageBrokenPackagesLeaveItEmpty) {
  struct tCase {
    const char* m_pName;
    const char* m_pSource;
  };
  // 1073741824 is 2^30, still positive in an int32_t, so a test for negative counts lets it
  // through. With entries of four bytes the total would be 2^32, which wraps to 0 in 32 bits. The
  // reader has to hold each count against what the package can contain before it relies on such a
  // size.
  const tCase Cases[] = {
      {"section count 2^30", "question.count 1073741824"},
      {"series count 2^30", "series.count 1073741824"},
      {"text count 2^30", "strings.count 1073741824"},
      {"text size 2^30", "strings.size 1073741824"},
      {"id list 2^30", "episode { episode_id 1 picture_ids.count 1073741824 }"},
      {"answers 2^30", "question { question_id 1 answer.count 1073741824 }"},
      {"puzzles 2^30", "series { series_id 1 puzzle.count 1073741824 }"},
      {"stats 2^30", "fact_file { fact_file_id 1 stat.count 1073741824 }"},
      {"aspects 2^30", "picture { picture_id 1 aspect.count 1073741824 }"},
      {"quiz questions 2^30", "episode { episode_id 1 quiz_question.count 1073741824 }"},
      {"text length 2^30", "picture { picture_id 1 asset_file_name.length 1073741824 }"},
      {"cut in a series", "series { series_id 1 }\ntruncate 40"},
  };
  // Each fault is added to a complete good package, so there is real content to throw away, and
  // the zero counts below mean more than that nothing was read.
  const std::string Good = std::string(kMinimal);
  for (const tCase& c : Cases) {
    // A new database for each case, because one that is already loaded and unchanged would keep
    // its content and not read the next package at all.
    tDBPackage DB;
    m_Asserts.Clear();
    std::vector<uint8_t> Bytes = PackBytes(Good + "\n" + c.m_pSource);
    EXPECT_FALSE(DB.LoadFromBuffer(1, Bytes.data(), static_cast<int32_t>(Bytes.size()))) << c.m_pName;
    // Counts cannot cancel each other out, so a sum of zero means that each of them is zero.
    EXPECT_EQ(DB.GetSeriesCount() + DB.GetEpisodeCount() + DB.GetQuestionCount() + DB.GetStringCount(), 0)
        << c.m_pName;
    // Said once, by the load that refuses the package, not again by every
    // marker read past the end.
    EXPECT_EQ(m_Asserts.CountContaining("Data misaligned."), kAssertsOn ? 1 : 0) << c.m_pName;
    // The database may be loaded again afterwards.
    EXPECT_TRUE(DB.GetModifiedByDLC()) << c.m_pName;
  }
  // A failed load after a good one (and a change) leaves nothing behind.
  {
    tDBPackage DB;
    const std::vector<uint8_t> Before = PackBytes(Good);
    ASSERT_TRUE(DB.LoadFromBuffer(1, Before.data(), static_cast<int32_t>(Before.size())));
    // Merging an empty package adds no records but marks the database as changed. Without this
    // step the load below would keep the old content and succeed without looking at the broken
    // bytes.
    const std::vector<uint8_t> Nothing = PackBytes("");
    ASSERT_TRUE(DB.AddFromBuffer(2, Nothing.data(), static_cast<int32_t>(Nothing.size())));
    // Five bytes are cut from the end, the last marker and one byte before it, so the failure
    // comes after nearly the whole package has been read.
    const std::vector<uint8_t> Broken(Before.begin(), Before.end() - 5);
    EXPECT_FALSE(DB.LoadFromBuffer(1, Broken.data(), static_cast<int32_t>(Broken.size())));
    EXPECT_EQ(DB.GetSeriesCount() + DB.GetImageCount() + DB.GetQuestionCount() + DB.GetStringCount(), 0);
  }
  // Every cut of a whole package fails cleanly.
  const std::vector<uint8_t> Whole = PackBytes(Good);
  // Cuts are taken at every seventh byte from 0, the empty buffer, and stop short of the full
  // size. As 7 and 4 share no factor, the cuts fall at each position within a four-byte value: 0,
  // 7, 14 and 21 leave remainders 0, 3, 2 and 1.
  for (size_t Size = 0; Size < Whole.size(); Size += 7) {
    tDBPackage DB;
    EXPECT_FALSE(DB.LoadFromBuffer(1, Whole.data(), static_cast<int32_t>(Size))) << Size;
    EXPECT_EQ(DB.GetStringCount() + DB.GetSeriesCount() + DB.GetQuestionCount(), 0) << Size;
  }
}

// Entries that break a rule of content, not of layout, are reported but still loaded: the load
// succeeds and the records keep the values from the file.
TEST_F(ContentTest, ContentPackageReportsUnsortedIdsAndBadEntries) {
  EXPECT_TRUE(Load(R"(
string 5 "a"
string 5 "b"
string 4 "c"
episode { episode_id 1 quiz_question { episode_id 2 question_id 3 difficulty 7 } }
series { series_id 1 puzzle { progression_index -2 } }
)"));
  if (kAssertsOn) {
    // Ids have to rise strictly. In 5, 5, 4 the repeated 5 is one report and the 4 after it is the
    // other.
    EXPECT_EQ(m_Asserts.CountContaining("String IDs are not sorted!"), 2);
    // The quiz entry sits inside episode 1 but names episode 2, and the two are expected to agree.
    EXPECT_TRUE(m_Asserts.Contains("Invalid episode id for question."));
    EXPECT_TRUE(m_Asserts.Contains("Invalid difficulty in database file."));
    EXPECT_TRUE(m_Asserts.Contains("Invalid progression index of -2."));
  }
  // Stored as read.
  EXPECT_EQ(m_DB.GetEpisodeByID(1)->GetQuizQuestion(0)->GetDifficulty(), 7);
  // Neither the repeated id nor the one out of order is dropped.
  EXPECT_EQ(m_DB.GetStringCount(), 3);
}

// The text block is five bytes: a, b, zero, c, d at offsets 0 to 4. Entry 2 starts inside it but
// meets no terminator, entry 3 starts exactly at its end, and entries 4 and 5 lie before and far
// past it. Those four are the reports counted below.
TEST_F(ContentTest, ContentPackageTextEntriesOutsideTheTextReadEmpty) {
  EXPECT_TRUE(Load(R"(
strings.raw "ab\x00cd"
string { id 1 offset 0 }
string { id 2 offset 3 }
string { id 3 offset 5 }
string { id 4 offset -1 }
string { id 5 offset 99 }
)"));
  // A known id with a bad offset gives an empty string, whereas an id that is not in the table
  // gives null, so callers can tell the two apart.
  EXPECT_STREQ(m_DB.GetString(1), "ab");
  EXPECT_STREQ(m_DB.GetString(2), "");  // no zero after it inside the text bytes
  EXPECT_STREQ(m_DB.GetString(3), "");
  EXPECT_STREQ(m_DB.GetString(4), "");
  EXPECT_STREQ(m_DB.GetString(5), "");
  if (kAssertsOn) { EXPECT_EQ(m_Asserts.CountContaining("outside the text table"), 4); }
  // The formatting pass goes over the table while the four bad entries are still in it, so it has
  // to cope with them as well as leave good text alone.
  m_DB.UpdateStringFormatting();
  EXPECT_STREQ(m_DB.GetString(1), "ab");
}

TEST_F(ContentTest, ContentPackageClearGivesEveryBlockBack) {
  // Every kind of record, list and text, merged with a second package: clearing
  // gives back every heap block and reports nothing (videos among them, which
  // lie with the records).
  tXQMem_Heap* pHeap = tXQMem::GetGlobalHeap();
  // The count is taken before the first load, when the database holds nothing, and has to be
  // reached again exactly. Anything that allocates from this heap and outlives Clear would upset
  // it.
  const int32_t Before = pHeap->NumBlocks(XQMEM_NORMAL, true);
  ASSERT_TRUE(Load(kMinimal));
  // Most ids here repeat those already held, so the merge has to free records it discards as well
  // as keep new ones such as series 9. Both kinds count towards the blocks compared at the end.
  ASSERT_TRUE(Add(std::string(kMinimal) + "\nseries { series_id 9 }\nvideo { video_id 6 }"));
  // Cleared so that the check below sees only what Clear itself reports.
  m_Asserts.Clear();
  m_DB.Clear();
  EXPECT_EQ(m_Asserts.Count(), 0) << m_Asserts.Describe();
  EXPECT_EQ(m_DB.GetSeriesCount() + m_DB.GetVideoCount() + m_DB.GetQuestionCount() + m_DB.GetStringCount(), 0);
  EXPECT_EQ(pHeap->NumBlocks(XQMEM_NORMAL, true), Before);
}

// Loading again without a change in between keeps what was read.
TEST_F(ContentTest, ContentPackageSecondLoadKeepsTheContent) {
  ASSERT_TRUE(Load(kMinimal));
  const std::vector<uint8_t> Other = PackBytes("series { series_id 9 }");
  // The call returns true although the buffer was not read. The result says that the database is
  // usable, not that this package is now in it, as series 1 instead of 9 shows.
  EXPECT_TRUE(m_DB.LoadFromBuffer(1, Other.data(), static_cast<int32_t>(Other.size())));
  EXPECT_EQ(m_DB.GetSeries(0)->GetSeriesID(), 1);
  // After a merge the content counts as changed, and a load reads again.
  EXPECT_TRUE(Add(""));
  EXPECT_TRUE(m_DB.LoadFromBuffer(1, Other.data(), static_cast<int32_t>(Other.size())));
  EXPECT_EQ(m_DB.GetSeries(0)->GetSeriesID(), 9);
}

// Limits the reader keeps where the counts disagree with what a record holds.
TEST_F(ContentTest, ContentPackageMendedLimits) {
  // 36 puzzles: 35 kept, the 36th read and dropped, the rest of the series
  // and the package read where they lie.
  std::string Series = "series { series_id 1\n";
  // Each puzzle carries its own index, 0 to 35, so that the one dropped can be identified, and a
  // picture list, so that the dropped one has data of varying length to be read past.
  for (int i = 0; i < 36; ++i) Series += "puzzle { type 1 progression_index " + std::to_string(i) + " picture_ids [1 2] }\n";
  Series += "question_ids [77]\nfact_file { fact_file_id 5 }\n}\nseries { series_id 2 }\n";
  ASSERT_TRUE(Load(Series));
  if (kAssertsOn) { EXPECT_TRUE(m_Asserts.Contains("Too many puzzles have been exported for this series.")); }
  const tDBSeries* s = m_DB.GetSeriesByID(1);
  EXPECT_EQ(s->GetPuzzleCount(), 35);
  EXPECT_EQ(s->GetPuzzleByIndex(34)->GetProgressionIndex(), 34);
  // The question list and the fact file follow the puzzles in the record. Reading 77 and 5 here
  // shows that the 36th puzzle was consumed to its last byte.
  EXPECT_EQ(s->GetQuestionID(0), 77);
  EXPECT_EQ(s->GetFactFile(0)->m_FactFileID, 5);
  EXPECT_NE(m_DB.GetSeriesByID(2), nullptr);

  // A video text of 300 bytes keeps 255 and its terminator.
  const std::string Long(300, 'x');
  ASSERT_TRUE(Load("video { video_id 1 name \"" + Long + "\" sd_file_name \"sd\" hd_file_name \"hd\" }\n" +
                   "video { video_id 2 name \"two\" }"));
  EXPECT_EQ(std::strlen(m_DB.GetVideoByID(1)->GetName()), 255u);
  // The 45 bytes past the limit, 300 - 255, have to be skipped in the file. Otherwise the next
  // text would start in the middle of the long name.
  EXPECT_STREQ(m_DB.GetVideoByID(1)->GetFilenameSD(), "sd");
  EXPECT_STREQ(m_DB.GetVideoByID(1)->GetFilenameHD(), "hd");
  EXPECT_STREQ(m_DB.GetVideoByID(2)->GetName(), "two");

  // Aspect counts: the entries the file holds are read, at most 32 kept.
  struct tAspects {
    // The stored count and the entries written are set apart, so that a case can make them
    // disagree, as -1 with no entries does.
    int32_t m_Stored;   // the count in the file
    int32_t m_Written;  // entries in the file
    int32_t m_Kept;
  };
  // The cases are a negative count, which reads as none, two counts above the limit, and the limit
  // itself, which is accepted without a report. With 40 entries, 32 are kept and 8 are read and
  // dropped. A count of 300 does not fit in a byte (300 - 256 = 44), so a narrowed count would
  // leave the reader out of step.
  for (const tAspects& a : {tAspects{-1, 0, 0}, tAspects{40, 40, 32}, tAspects{300, 300, 32}, tAspects{32, 32, 32}}) {
    m_Asserts.Clear();
    std::string Source = "picture { picture_id 1 aspect.count " + std::to_string(a.m_Stored) + "\n";
    for (int i = 0; i < a.m_Written; ++i) Source += "aspect { aspect " + std::to_string(i) + " x 1.0 }\n";
    Source += "}\npicture { picture_id 2 asset_file_name \"next\" }\n";
    ASSERT_TRUE(Load(Source)) << a.m_Stored;
    EXPECT_EQ(m_DB.GetImageByID(1)->GetNumAspectRatios(), a.m_Kept) << a.m_Stored;
    // The second picture lies directly after the entries of the first, so its name comes out right
    // only if every entry was passed over.
    EXPECT_STREQ(m_DB.GetImageByID(2)->GetAssetFilename(), "next") << a.m_Stored;
    if (kAssertsOn) {
      EXPECT_EQ(m_Asserts.Contains("Invalid number of aspect ratios."), a.m_Stored != 32) << a.m_Stored; }
  }
}

// Merges a second package whose ids partly repeat the held ones. For most kinds the held record
// wins and the incoming one is dropped whole, while a repeated series has its puzzles and question
// ids joined to the held ones.
TEST_F(ContentTest, ContentPackageAddMergesByID) {
  ASSERT_TRUE(Load(R"(
string 1 "Held"
series { series_id 1 name_string_id 1
         puzzle { type 0 progression_index 0 }
         puzzle { type 0 progression_index 4 }
         puzzle { type 1 progression_index 2 }
         question_ids [10] }
picture { picture_id 64 asset_file_name "held" }
stat { stat_id 7 type 1 }
episode { episode_id 100 series_id 1 }
fact_file { fact_file_id 500 package_id 1 }
question { question_id 10 episode_id 100 }
clue { clue_id 1 episode_id 100 string_id 1 }
video { video_id 5 }
template { template_id 3 }
)"));
  // Repeated records differ from the held ones in at least one field, such as order 9, type 2 or
  // package_id 2, so that the checks can tell which of the two survived.
  std::string Incoming = R"(
string 1 "Incoming"
series { series_id 1
         puzzle { type 0 progression_index 0 }
         puzzle { type 1 progression_index 1 }
         puzzle { type 2 progression_index 0 }
         question_ids [11 12] }
series { series_id 2 }
picture { picture_id 64 asset_file_name "incoming" }
picture { picture_id 65 }
stat { stat_id 7 type 2 }
stat { stat_id 8 }
episode { episode_id 100 series_id 1 order 9 }
episode { episode_id 101 series_id 1 }
fact_file { fact_file_id 500 package_id 2 }
question { question_id 10 episode_id 999 }
question { question_id 11 }
clue { clue_id 1 episode_id 101 }
clue { clue_id 2 episode_id 101 }
video { video_id 6 }
quiz { quiz_id 1 }
template { template_id 4 }
)";
  ASSERT_TRUE(Add(Incoming));
  EXPECT_TRUE(m_DB.GetModifiedByDLC());
  ASSERT_EQ(m_DB.GetSeriesCount(), 2);
  const tDBSeries* s = m_DB.GetSeriesByID(1);
  // Three held and three incoming puzzles. Even the two jigsaws with index 0 are both kept, as
  // puzzles are not matched against each other.
  ASSERT_EQ(s->GetPuzzleCount(), 6);
  // Appended after the held ones, past the highest held index of their type
  // (offset by their own index in the development build, one above it in
  // the release build).
  EXPECT_EQ(s->GetPuzzleByIndex(3)->GetProgressionIndex(), 5);  // jigsaw: 0 + 4 + 1
  // In development builds 1 + 2 + 1 = 4, the incoming index added to one past the highest held
  // square puzzle. The release build ignores the incoming index, giving 2 + 1 = 3.
  EXPECT_EQ(s->GetPuzzleByIndex(4)->GetProgressionIndex(), ORBIAN_RELEASE_BUILD ? 3 : 4);  // squares: (1 +) 2 + 1
  EXPECT_EQ(s->GetPuzzleByIndex(5)->GetProgressionIndex(), 1);  // slide: none held, 0 + 0 + 1
  // The lists join to 10, 11, 12. The unresolved 12 keeps its place with a null pointer, so code
  // walking a series' questions has to test each entry.
  ASSERT_EQ(s->GetQuestionCount(), 3);
  EXPECT_EQ(s->GetQuestion(1), m_DB.GetQuestionByID(11));
  EXPECT_EQ(s->GetQuestion(2), nullptr);  // 12 is in neither package
  EXPECT_EQ(m_DB.GetSeriesByID(2)->GetIndex(), 1);
  // Duplicates discarded, new records appended.
  EXPECT_EQ(m_DB.GetImageCount(), 2);
  EXPECT_STREQ(m_DB.GetImageByID(64)->GetAssetFilename(), "held");
  EXPECT_EQ(m_DB.GetStatsCount(), 2);
  EXPECT_EQ(m_DB.GetStatByID(7)->GetType(), 1);
  EXPECT_EQ(m_DB.GetEpisodeCount(), 2);
  EXPECT_EQ(m_DB.GetEpisodeByID(100)->GetOrder(), 0);
  EXPECT_EQ(m_DB.GetFactFileCount(), 1);
  EXPECT_EQ(m_DB.GetFactFileByID(500)->GetPackageID(), 1);
  EXPECT_EQ(m_DB.GetQuestionCount(), 2);
  // The incoming question 10 names episode 999, which does not exist. The link to episode 100
  // shows that the held record was neither replaced nor partly overwritten.
  EXPECT_EQ(m_DB.GetQuestionByID(10)->GetEpisode(), m_DB.GetEpisodeByID(100));
  EXPECT_EQ(m_DB.GetCrypticClueCount(), 2);
  // Videos, quizzes and card templates are not merged.
  EXPECT_EQ(m_DB.GetVideoCount(), 1);
  EXPECT_FALSE(m_DB.IsQuizPresent(1));
  EXPECT_EQ(m_DB.GetTrumpTemplateCount(), 1);
  // Texts: appended with their ids shifted; held texts unchanged.
  EXPECT_STREQ(m_DB.GetString(1), "Held");
  // The incoming id 1 is held as 1 + 2000000, which is why both texts can live side by side under
  // what was the same id.
  EXPECT_STREQ(m_DB.GetString(2000001), "Incoming");
  // Linked again over everything held: the new episode joins the series.
  EXPECT_EQ(s->GetEpisodeCount(), 2);

  // At most 35 puzzles.
  std::string Many = "series { series_id 1\n";
  // Six puzzles are held, so 29 of these 34 fit and the last 5 are dropped.
  for (int i = 0; i < 34; ++i) Many += "puzzle { type 2 }\n";
  Many += "}\n";
  ASSERT_TRUE(Add(Many));
  // s was fetched before this merge and is used again after it, so the record of series 1 has to
  // stay at its address when a merge brings no new series.
  EXPECT_EQ(s->GetPuzzleCount(), 35);
  EXPECT_EQ(s->GetPuzzleByIndex(34)->GetType(), tDBPackage::SlidePuzzle);

  // A merge that cannot be read changes nothing.
  std::vector<uint8_t> Broken = PackBytes("series { series_id 3 }");
  // One byte less leaves the last marker incomplete, after series 3 has already been read. The
  // merge therefore has to read the package to its end before it touches the held records. A
  // failed load empties the database, but a failed merge leaves it as it was.
  Broken.resize(Broken.size() - 1);
  EXPECT_FALSE(m_DB.AddFromBuffer(2, Broken.data(), static_cast<int32_t>(Broken.size())));
  EXPECT_EQ(m_DB.GetSeriesCount(), 2);
}

}  // namespace
