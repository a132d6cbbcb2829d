// Content packages: arbitrary bytes as package 1, linked, their texts
// converted under both unit settings, every lookup and accessor run over
// whatever was read, and the content checker over its questions (with a disc
// that holds only some of the files they name).
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "DB/DBContentCheck.h"
#include "DB/DBRecords.h"
#include "SaveGame/OrbianSaveSystem.h"
#include "Support/FuzzFileLayer.h"

namespace {
// The package is read through the file layer (a memory path), over an empty
// disc.
struct tFixture {
  // Being a member, the folder exists before the constructor body passes it to the file layer.
  TempFolder m_Root{"orbian-fuzz-content"};
  tFixture() { FuzzFileLayer_Start(m_Root); }
};

// Writes to a volatile can't be optimised away, so the values fed into it, and the reads that
// produced them, stay in the build.
volatile size_t s_Sink;
// Adds only the address and never reads through it, so null is fine.
void Use(const void* p) { s_Sink = s_Sink + reinterpret_cast<uintptr_t>(p); }
// Reads every character up to the terminator, so a text without one runs off its buffer where a
// sanitizer can see it. Null is skipped.
void Use(const char* p) {
  if (p)
    while (*p) s_Sink = s_Sink + static_cast<unsigned char>(*p++);
}
void Use(int64_t v) { s_Sink = s_Sink + static_cast<size_t>(v); }

// Speed gets the opposite of the other two, so each call sets a mix, and the calls with true and
// false together give each option both values.
void Units(bool bMetric) {
  tOrbianSaveSystem* pSave = tOrbianSaveSystem::Get();
  pSave->SetActiveProfile(0);
  tProfile* p = pSave->GetProfile(0);
  p->SetUseMetricDistance(bMetric);
  p->SetUseMetricSpeed(!bMetric);
  p->SetUseMetricTemperature(bMetric);
}

// Most records are dereferenced without a null check, so every index below a reported count must
// yield a record, whatever the bytes were. Where null is an allowed answer, the code tests for it.
void Visit(const tDBPackage& DB) {
  for (int32_t i = 0; i < DB.GetSeriesCount(); ++i) {
    const tDBSeries* s = DB.GetSeries(i);
    Use(s->GetName());
    for (int32_t e = 0; e < s->GetEpisodeCount(); ++e) Use(s->GetEpisode(e));
    for (int32_t q = 0; q < s->GetQuestionCount(); ++q) Use(s->GetQuestion(q));
    for (int32_t f = 0; f < s->GetFactFileCount(); ++f) Use(int64_t{s->GetFactFile(f)->m_FactFileID});
    // Walks all the slots instead of a count, so empty ones come back null and are skipped.
    for (int32_t p = 0; p < tDBSeries::MAX_PUZZLES; ++p)
      if (const tDBPuzzle* pz = s->GetPuzzleByIndex(p)) {
        Use(pz->GetName(DB));
        Use(pz->GetStopPoints());
        Use(int64_t{pz->GetImage(0)});
      }
    Use(s->GetPuzzle(1, tDBPackage::Squares));
  }
  for (int32_t i = 0; i < DB.GetEpisodeCount(); ++i) {
    const tDBEpisode* e = DB.GetEpisodeByIndex(i);
    Use(e->GetName());
    Use(e->GetDescription());
    Use(e->GetNarratorSoundFile());
    Use(int64_t{DB.GetEpisodeIndex(e)});
    for (int32_t q = 0; q < e->GetQuizQuestionCount(); ++q) Use(e->GetQuizQuestion(q)->GetQuestion());
    // Four pieces are read from every episode without a check, so an episode must answer for all
    // four even when the package names fewer.
    for (int32_t n = 0; n < 4; ++n) Use(int64_t{e->GetPuzzlePieceByIndex(n)->m_PieceNumber});
    if (e->GetCrypticClue()) Use(e->GetCrypticClue()->GetString());
  }
  for (int32_t i = 0; i < DB.GetQuestionCount(); ++i) {
    const tDBQuestion* q = DB.GetQuestionByIndex(i);
    Use(q->GetQuestionText());
    Use(q->GetTagString());
    for (int32_t a = 0; a < q->GetNumAnswers(); ++a) Use(q->GetAnswer(a)->GetAnswerText());
    for (int32_t f = 0; f < q->GetNumFacts(); ++f) Use(DB.GetString(q->GetFact(f)->GetStringID()));
  }
  for (int32_t i = 0; i < DB.GetFactFileCount(); ++i) {
    const tDBFactFile* f = DB.GetFactFileByIndex(i);
    Use(f->GetName());
    Use(f->GetLongDescription());
    for (int32_t s = 0; s < f->GetNumStats(); ++s) {
      char Value[64];
      f->GetStat(s)->GetValue(Value, sizeof(Value));
      // Reads back what GetValue wrote. A missing terminator would send this past the 64 bytes.
      Use(Value);
      Use(f->GetStat(s)->GetString());
    }
  }
  for (int32_t i = 0; i < DB.GetImageCount(); ++i) {
    const tDBImage* p = DB.GetImageByIndex(i);
    float x, y, w, h;
    p->GetImageCoords(DB_ASPECT_RATIO_16_9, &x, &y, &w, &h);
    char Path[32];
    // Path is uninitialised until the call fills it, so it is read only on success.
    if (p->GetAssetFilenameForVideo(Path, sizeof(Path))) Use(Path);
  }
  for (int32_t i = 0; i < DB.GetStatsCount(); ++i) Use(DB.GetStatByIndex(i)->GetName());
  for (int32_t i = 0; i < DB.GetTrumpTemplateCount(); ++i) {
    const tDBTrumpTemplate* t = DB.GetTrumpTemplate(i);
    for (int32_t s = 0; s < t->GetStatsCount(); ++s) Use(t->GetStat(s));
  }
  for (int32_t i = 0; i < DB.GetVideoCount(); ++i) Use(DB.GetVideoByIndex(i)->GetName());
}

void CountFault(int32_t ID, const char* pWhat, void*) {
  Use(int64_t{ID});
  Use(pWhat);
}
// Answers by the parity of the path's length: "ab.c" exists, "abc.d" does not. The same input thus
// always sees the same disc, and both answers occur.
bool SomeFiles(const char* pPath, void*) { return std::strlen(pPath) % 2 == 0; }
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t Size) {
  static tFixture s_Fixture;
  if (Size > (1u << 20)) return 0;
  tDBPackage DB;
  // The size check above keeps this cast within range.
  DB.LoadFromBuffer(1, pData, static_cast<int32_t>(Size));
  tDBContentCheck Check(DB);
  Check.SetFileExists(SomeFiles, nullptr);
  // The checker runs before the first UpdateStringFormatting, on the package as loading left it.
  Use(int64_t{Check.Run(CountFault, nullptr)});
  Units(true);
  // Must follow Units, since the texts are formatted from the options just set. The second round
  // reformats texts that have already been through the first.
  DB.UpdateStringFormatting();
  Visit(DB);
  Units(false);
  DB.UpdateStringFormatting();
  Visit(DB);
  // Formats once more with no profile selected, then reads every string by index, including those
  // no record refers to.
  tOrbianSaveSystem::Get()->SetActiveProfile(-1);
  DB.UpdateStringFormatting();
  for (int32_t i = 0; i < DB.GetStringCount(); ++i) Use(DB.GetString(i));
  return 0;
}
