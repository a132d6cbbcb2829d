// Loading a content package of about 10,000 questions (with its series,
// episodes, fact files and texts) from the disc with tDBPackage::Load, as a
// ratio to reading the same file whole with QFFile_ReadAll and summing its
// words, and the first conversion of its texts.  The best of five rounds of
// each; the arenas are faulted in when they are made, as the programs have
// them.
//
// Each measured step is a function of its own, so that an instruction count
// tells them apart: Tests/Bench/callgrind_ratio.sh runs this program under
// valgrind's callgrind and prints the ratio of the counts (MeasureLoad to
// MeasureRead), a figure that a busy machine does not move.
#include <chrono>
#include <cstdint>
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "DB/DBMemory.h"
#include "DB/DBRecords.h"
#include "DBPackFormat.h"
#include "Platform/DVD.h"
#include "Platform/OS.h"
#include "QFDebug/QFDebug.h"
#include "QFFile/QFFile.h"
#include "Support/MainTestHook.h"
#include "Support/TempFolder.h"

namespace {

void QuietReport(const char*, int32_t, const char*, const char*, int32_t*, tAssertLevel) {}
void QuietPrint(const char*) {}

std::string Source() {
  std::string s;
  s.reserve(8 << 20);
  int32_t Question = 1;
  for (int32_t Series = 1; Series <= 5; ++Series) {
    s += "series { series_id " + std::to_string(Series) + " name_string_id \"Series " + std::to_string(Series) +
         "\" puzzle { type 0 jigsaw_level 3 } question_ids [";
    for (int32_t i = 0; i < 2000; ++i) s += std::to_string(Question + (Series - 1) * 2000 + i) + " ";
    s += "] }\n";
  }
  for (int32_t e = 0; e < 1000; ++e) {
    const int32_t Series = 1 + e / 200;
    s += "episode { episode_id " + std::to_string(e) + " series_id " + std::to_string(Series) +
         " name_string_id \"Episode " + std::to_string(e) + " of the series\" unlock_episode_ids [" +
         std::to_string(e + 1) + "]";
    for (int32_t q = 0; q < 10; ++q)
      s += " quiz_question { episode_id " + std::to_string(e) + " question_id " + std::to_string(e * 10 + q + 1) +
           " difficulty 1 }";
    s += " }\n";
  }
  for (int32_t f = 0; f < 500; ++f)
    s += "fact_file { fact_file_id " + std::to_string(f) + " name_string_id \"Fact file " + std::to_string(f) +
         "\" long_description_string_id \"It lives #m;10 km;6 miles# from the sea and runs at #s;50 km/h;31 mph#.\""
         " stat { stat_id 1 metric_value 1.5 imperial_value 3.0 string_id -1 } picture_ids [64] }\n";
  s += "stat { stat_id 1 metric_unit 5 imperial_unit 6 }\npicture { picture_id 64 }\n";
  for (int32_t q = 1; q <= 10000; ++q) {
    s += "question { question_id " + std::to_string(q) + " episode_id " + std::to_string((q - 1) / 10) +
         " question_string_id \"Question " + std::to_string(q) + ": how far is #m;" + std::to_string(q) + " km;" +
         std::to_string(q * 5 / 8) + " miles# from here?\"";
    for (int32_t a = 0; a < 4; ++a)
      s += " answer { answer_id " + std::to_string(a) + " string_id \"Answer " + std::to_string(a) +
           "\" fact_file_id " + std::to_string(q % 500) + " picture_id 0 correct " + (a == 0 ? "1" : "0") + " }";
    s += " fact { string_id \"A fact\" order 0 } }\n";
  }
  return s;
}

double Seconds(std::chrono::steady_clock::time_point Start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - Start).count();
}

// The package read whole and its words summed; its size in bytes.
__attribute__((noinline)) int32_t MeasureRead(uint32_t* pSum) {
  void* pWhole = nullptr;
  const int32_t Size = QFFile_ReadAll("DB/package_1_enGB.dat", XQMEM_NORMAL, &pWhole, 0);
  const uint8_t* pBytes = static_cast<const uint8_t*>(pWhole);
  for (int32_t i = 0; i + 4 <= Size; i += 4) {
    uint32_t w;
    std::memcpy(&w, pBytes + i, 4);
    *pSum += w;
  }
  DBMem::Release(pWhole);
  return Size;
}

__attribute__((noinline)) void MeasureLoad(tDBPackage& rDB) { rDB.Load(1); }

__attribute__((noinline)) void MeasureConvert(tDBPackage& rDB) { rDB.UpdateStringFormatting(); }

}  // namespace

int main() {
  HostOSPrefaultArenas();
  QFDebug_SetReportHook(QuietReport);
  QFDebug_SetPrintHook(QuietPrint);
  std::vector<uint8_t> Bytes;
  std::string Error;
  if (!DBPack_WriteText(Source(), Bytes, Error)) {
    std::fprintf(stderr, "bench_content_package: %s\n", Error.c_str());
    return 1;
  }
  // The package on a disc of its own, read through the file layer.
  TempFolder Disc("orbian-bench-content");
  Disc.Write("DB/package_1_enGB.dat", std::string(Bytes.begin(), Bytes.end()));
  HostDVDSetFolders(Disc.Path(), "");
  QFFile_Initialise();
  tMainTestHook::SetLanguagePrefix("enGB");

  constexpr int32_t ROUNDS = 5;
  double Read = 1e9, Load = 1e9, Convert = 1e9;
  uint32_t Sum = 0;
  for (int32_t r = 0; r < ROUNDS; ++r) {
    // The same file read whole and its words summed.
    auto Start = std::chrono::steady_clock::now();
    const int32_t Size = MeasureRead(&Sum);
    Read = std::min(Read, Seconds(Start));
    if (Size != static_cast<int32_t>(Bytes.size())) {
      std::fprintf(stderr, "bench_content_package: the package could not be read\n");
      return 1;
    }

    tDBPackage DB;
    Start = std::chrono::steady_clock::now();
    MeasureLoad(DB);
    Load = std::min(Load, Seconds(Start));
    if (DB.GetQuestionCount() != 10000) {
      std::fprintf(stderr, "bench_content_package: the package did not load\n");
      return 1;
    }
    Start = std::chrono::steady_clock::now();
    MeasureConvert(DB);
    Convert = std::min(Convert, Seconds(Start));
  }
  std::printf("package: %zu bytes, 10000 questions (word sum %08x)\n", Bytes.size(), Sum);
  std::printf("QFFile_ReadAll and sum: %.3f ms\n", Read * 1e3);
  std::printf("tDBPackage::Load:       %.3f ms (ratio %.2f, target at most 4)\n", Load * 1e3, Load / Read);
  std::printf("first UpdateStringFormatting: %.3f ms\n", Convert * 1e3);
  return 0;
}
