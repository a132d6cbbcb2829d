// The content database's images, with their crop rectangles, and videos.
// Load, PostLoad and the index checks keep the contract of "DB/DBRecords.h".
#pragma once

#include <cstdint>

#include "DB/DBPackage.h"

class tDBReader;

class tDBImage {
 public:
  static constexpr int32_t MAX_ASPECT_RATIOS = 32;
  static constexpr int32_t MIN_BYTES = 64;  // 16 words when the name and aspects are empty
  static constexpr int32_t FIXED_WORDS = 13;  // the fields after the name, up to the aspect count
  static constexpr int32_t ASPECT_BYTES = 24;

  struct tAspectRatio {
    float m_X = 0.0f;
    float m_Y = 0.0f;
    float m_Width = 0.0f;
    float m_Height = 0.0f;
    tDBImageAspectRatio m_Type = DB_ASPECT_RATIO_UNSET;
    float GetX() const { return m_X; }
    float GetY() const { return m_Y; }
    float GetWidth() const { return m_Width; }
    float GetHeight() const { return m_Height; }
    tDBImageAspectRatio GetType() const { return m_Type; }
  };

  tDBImage();
  ~tDBImage();
  tDBImage(const tDBImage&) = delete;
  tDBImage& operator=(const tDBImage&) = delete;
  void Load(tDBReader& rFile);

  int32_t GetImageID() const { return m_ImageID; }
  const char* GetAssetFilename() const { return m_pAssetFilename; }
  int16_t GetWidth() const { return m_DimensionsWidth; }
  int16_t GetHeight() const { return m_DimensionsHeight; }
  int32_t GetThumbPositionX() const { return m_ThumbPositionX; }
  int32_t GetThumbPositionY() const { return m_ThumbPositionY; }
  int32_t GetThumbDimensionsWidth() const { return m_ThumbDimensionsWidth; }
  int32_t GetThumbDimensionsHeight() const { return m_ThumbDimensionsHeight; }
  int32_t GetLandPanFocusPositionX() const { return m_LandPanFocusPositionX; }
  int32_t GetLandPanFocusPositionY() const { return m_LandPanFocusPositionY; }
  int32_t GetLandPanFocusDimensionsWidth() const { return m_LandPanFocusDimensionsWidth; }
  int32_t GetLandPanFocusDimensionsHeight() const { return m_LandPanFocusDimensionsHeight; }
  bool GetHasVideo() const { return m_HasVideo; }
  bool GetNonContentImage() const { return m_NonContentImage; }
  int32_t GetNumAspectRatios() const { return m_NumAspectRatios; }
  const tAspectRatio* GetAspectRatio(int32_t n) const;
  // The crop rectangle for a frame of that aspect; all 0 when there is none.
  void GetImageCoords(tDBImageAspectRatio Type, float* pX, float* pY, float* pWidth, float* pHeight) const;
  // "video" + the asset name after a leading "images" (any case) into a
  // buffer of BufferSize bytes; false, the buffer untouched, when the name
  // has no such start or the result does not fit.
  bool GetAssetFilenameForVideo(char* pBuffer, int32_t BufferSize) const;

 private:
  int32_t m_ImageID;
  char* m_pAssetFilename;
  int16_t m_DimensionsWidth;
  int16_t m_DimensionsHeight;
  int32_t m_ThumbPositionX;
  int32_t m_ThumbPositionY;
  int32_t m_ThumbDimensionsWidth;
  int32_t m_ThumbDimensionsHeight;
  int32_t m_LandPanFocusPositionX;
  int32_t m_LandPanFocusPositionY;
  int32_t m_LandPanFocusDimensionsWidth;
  int32_t m_LandPanFocusDimensionsHeight;
  bool m_HasVideo;
  bool m_NonContentImage;
  uint8_t m_NumAspectRatios;
  tAspectRatio* m_pAspectRatios;
};

class tDBVideo {
 public:
  static constexpr int32_t TEXT_SIZE = 256;
  static constexpr int32_t MIN_BYTES = 16;

  tDBVideo();
  void Load(tDBReader& rFile);
  int32_t GetVideoID() const { return m_VideoID; }
  const char* GetName() const { return m_Name; }
  const char* GetFilenameSD() const { return m_FilenameSD; }
  const char* GetFilenameHD() const { return m_FilenameHD; }

 private:
  int32_t m_VideoID;
  char m_Name[TEXT_SIZE];
  char m_FilenameSD[TEXT_SIZE];
  char m_FilenameHD[TEXT_SIZE];
};
