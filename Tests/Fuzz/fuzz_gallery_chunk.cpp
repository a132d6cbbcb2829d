// The gallery's save chunk: arbitrary bytes, cut or zero-padded to the
// chunk's 804 and also given at their own length (refused unless 804),
// through the chunk's load into a list over a content database of five
// series; then the series bits, a merge into a second list, the chunk's save
// and a reload that must equal the written list.  The count of tagged
// pictures always equals the tagged entries.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "DB/DBPackage.h"
#include "DBPackFormat.h"
#include "QFDebug/QFDebug.h"
#include "Screen/Gallery.h"
#include "Support/FuzzFileLayer.h"
#include "Support/MainTestHook.h"

namespace {
// Damaged chunks raise their assertions by design; keep them quiet.
void QuietReport(const char*, int32_t, const char*, const char*, int32_t*, tAssertLevel) {}
void QuietPrint(const char*) {}

struct tFixture {
  TempFolder m_Root{"orbian-fuzz-gallery"};
  tFixture() {
    QFDebug_SetReportHook(QuietReport);
    QFDebug_SetPrintHook(QuietPrint);
    FuzzFileLayer_Start(m_Root);
    tMainTestHook::SetLanguagePrefix("enGB");
    std::vector<uint8_t> Bytes;
    std::string Error;
    if (!DBPack_WriteText("series { series_id 1 }\nseries { series_id 2 }\nseries { series_id 3 }\n"
                          "series { series_id 4 }\nseries { series_id 5 }\n",
                          Bytes, Error))
      __builtin_trap();
    if (!tDBPackage::Get().LoadFromBuffer(1, Bytes.data(), static_cast<int32_t>(Bytes.size()))) __builtin_trap();
  }
};

int32_t TaggedEntries(const tGallery& rGallery) {
  int32_t Tagged = 0;
  for (int32_t i = 0; i < rGallery.GetImageCount(false); ++i) Tagged += rGallery.GetImage(i)->bTagged ? 1 : 0;
  return Tagged;
}

void CheckCount(const tGallery& rGallery) {
  if (rGallery.GetImageCount(true) != TaggedEntries(rGallery)) __builtin_trap();
}

volatile uint32_t s_Sink;
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t Size) {
  static tFixture s_Fixture;
  // At their own length: anything but 804 bytes is refused, the list empty.
  {
    std::vector<uint8_t> Own(pData, pData + Size);
    tGallery Gallery;
    Gallery.ReadFromBuffer(Own.data(), static_cast<int32_t>(Own.size()));
    if (Size != tGallery::CHUNK_SIZE && Gallery.GetImageCount(false) != 0) __builtin_trap();
    CheckCount(Gallery);
  }
  std::vector<uint8_t> Chunk(tGallery::CHUNK_SIZE, 0);
  std::memcpy(Chunk.data(), pData, Size < Chunk.size() ? Size : Chunk.size());
  const std::vector<uint8_t> Given = Chunk;
  tGallery Gallery;
  Gallery.ReadFromBuffer(Chunk.data(), tGallery::CHUNK_SIZE);
  if (Chunk != Given) __builtin_trap();
  CheckCount(Gallery);
  if (Gallery.GetImageCount(true) > tGallery::MAX_SAVED_IMAGES) __builtin_trap();
  s_Sink = Gallery.GetSeriesWithTaggedImages();

  tGallery Other;
  Other.AddImage(1, 0, true);
  Other.AddImage(2, 4, false);
  Other.MergeGallery(&Gallery);
  CheckCount(Other);

  std::vector<uint8_t> Written(tGallery::CHUNK_SIZE, 0xCD);
  Gallery.WriteToBuffer(Written.data(), tGallery::CHUNK_SIZE);
  tGallery Reloaded;
  Reloaded.ReadFromBuffer(Written.data(), tGallery::CHUNK_SIZE);
  CheckCount(Reloaded);
  if (Reloaded.GetImageCount(false) != Gallery.GetImageCount(true)) __builtin_trap();
  for (int32_t i = 0, j = 0; i < Gallery.GetImageCount(false); ++i) {
    const tGallery::tGalleryItem* pItem = Gallery.GetImage(i);
    if (!pItem->bTagged) continue;
    const tGallery::tGalleryItem* pBack = Reloaded.GetImage(j++);
    if (!pBack || pBack->imageId != pItem->imageId || pBack->seriesId != pItem->seriesId) __builtin_trap();
  }
  std::vector<uint8_t> Again(tGallery::CHUNK_SIZE, 0xEE);
  Reloaded.WriteToBuffer(Again.data(), tGallery::CHUNK_SIZE);
  if (Again != Written) __builtin_trap();
  return 0;
}
