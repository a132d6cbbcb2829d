// Pictures and videos.
#include <cstring>
#include <strings.h>

#include "DB/DBMemory.h"
#include "DB/DBRecords.h"
#include "QFDebug/QFDebug.h"

tDBImage::tDBImage()
    : m_ImageID(0),
      m_pAssetFilename(nullptr),
      m_DimensionsWidth(0),
      m_DimensionsHeight(0),
      m_ThumbPositionX(0),
      m_ThumbPositionY(0),
      m_ThumbDimensionsWidth(0),
      m_ThumbDimensionsHeight(0),
      m_LandPanFocusPositionX(0),
      m_LandPanFocusPositionY(0),
      m_LandPanFocusDimensionsWidth(0),
      m_LandPanFocusDimensionsHeight(0),
      m_HasVideo(false),
      m_NonContentImage(false),
      m_NumAspectRatios(0),
      m_pAspectRatios(nullptr) {}

// The file name and the crop rectangles lie in the package's store.
tDBImage::~tDBImage() = default;

void tDBImage::Load(tDBReader& rFile) {
  m_ImageID = rFile.Word();
  m_pAssetFilename = DBMem::ReadText(rFile);
  tDBReader::tFields Head = rFile.Fields(FIXED_WORDS);
  m_DimensionsWidth = static_cast<int16_t>(Head.Word());
  m_DimensionsHeight = static_cast<int16_t>(Head.Word());
  m_ThumbPositionX = Head.Word();
  m_ThumbPositionY = Head.Word();
  m_ThumbDimensionsWidth = Head.Word();
  m_ThumbDimensionsHeight = Head.Word();
  m_LandPanFocusPositionX = Head.Word();
  m_LandPanFocusPositionY = Head.Word();
  m_LandPanFocusDimensionsWidth = Head.Word();
  m_LandPanFocusDimensionsHeight = Head.Word();
  m_HasVideo = Head.Bool();
  m_NonContentImage = Head.Bool();

  // As many entries are read as the file holds, at most 32 are kept, and a
  // count of 0 or less reads none: the count then cannot make the rest of
  // the file be read from the wrong place or overrun the array.
  const int32_t Count = Head.Word();
  QFASSERT(Count >= 0 && Count <= MAX_ASPECT_RATIOS, "Invalid number of aspect ratios.");
  if (Count > 0 && rFile.CheckCount(Count, ASPECT_BYTES)) {
    const int32_t Kept = Count < MAX_ASPECT_RATIOS ? Count : MAX_ASPECT_RATIOS;
    m_pAspectRatios = DBMem::NewArray<tAspectRatio>(rFile, Kept);
    if (!m_pAspectRatios) return;
    for (int32_t i = 0; i < Count; ++i) {
      tDBReader::tFields Entry = rFile.Fields(ASPECT_BYTES / 4);
      tAspectRatio Aspect;
      Entry.Reserved();
      Aspect.m_Type = static_cast<tDBImageAspectRatio>(Entry.Word());
      Aspect.m_X = Entry.Float();
      Aspect.m_Y = Entry.Float();
      Aspect.m_Width = Entry.Float();
      Aspect.m_Height = Entry.Float();
      if (i < Kept) m_pAspectRatios[i] = Aspect;
    }
    m_NumAspectRatios = static_cast<uint8_t>(Kept);
  }
}

const tDBImage::tAspectRatio* tDBImage::GetAspectRatio(int32_t n) const {
  if (n < 0 || n >= m_NumAspectRatios) {
    QFFAILF("Invalid aspect ratio index %d", n);
    return nullptr;
  }
  return &m_pAspectRatios[n];
}

void tDBImage::GetImageCoords(tDBImageAspectRatio Type, float* pX, float* pY, float* pWidth, float* pHeight) const {
  *pX = *pY = *pWidth = *pHeight = 0.0f;
  for (int32_t i = 0; i < m_NumAspectRatios; ++i) {
    const tAspectRatio& r = m_pAspectRatios[i];
    if (r.m_Type == Type) {
      *pX = r.m_X;
      *pY = r.m_Y;
      *pWidth = r.m_Width;
      *pHeight = r.m_Height;
      return;
    }
  }
}

bool tDBImage::GetAssetFilenameForVideo(char* pBuffer, int32_t BufferSize) const {
  QFASSERT(m_HasVideo, "Attempting to get video path for an image that has no video");
  static constexpr char PREFIX[] = "images";
  static constexpr size_t PREFIX_LENGTH = sizeof(PREFIX) - 1;
  if (!m_pAssetFilename || strncasecmp(m_pAssetFilename, PREFIX, PREFIX_LENGTH) != 0) return false;
  const char* pRest = m_pAssetFilename + PREFIX_LENGTH;
  const size_t Needed = 5 + std::strlen(pRest) + 1;  // "video", the rest and the terminator
  if (!pBuffer || BufferSize <= 0 || Needed > static_cast<size_t>(BufferSize)) return false;
  std::memcpy(pBuffer, "video", 5);
  std::memcpy(pBuffer + 5, pRest, Needed - 5);
  return true;
}

// --- Videos ----------------------------------------------------------------

tDBVideo::tDBVideo() : m_VideoID(0), m_Name{}, m_FilenameSD{}, m_FilenameHD{} {}

void tDBVideo::Load(tDBReader& rFile) {
  m_VideoID = rFile.Word();
  // The fields hold 255 bytes and a terminator; longer texts are cut.
  DBMem::ReadFixedText(rFile, m_Name, TEXT_SIZE);
  DBMem::ReadFixedText(rFile, m_FilenameSD, TEXT_SIZE);
  DBMem::ReadFixedText(rFile, m_FilenameHD, TEXT_SIZE);
}
