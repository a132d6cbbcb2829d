// The globe's labels: place names and overlay annotations drawn over the
// globe by the episode locator.  All come from one label file read once at
// start-up ("globe\globe_text.csv") into a general set and one set per
// geographical overlay; the globe manager answers which labels of the shown
// set are visible now and at which matrix each is drawn.
//
//   tGlobeText::Instance()->Initialise();                   // start-up, loading thread
//   tGlobeText* pText = tGlobeText::Instance();
//   for (int32_t n = 0; n < pText->GetNumStrings(tGlobeFilterText::OVERLAY_RIVERS); ++n)
//     ... pText->GetString(tGlobeFilterText::OVERLAY_RIVERS, n) ...   // a text id of "text/frontend"
//
// The file: a heading line, then one label a line, "key,display text,scale,
// latitude,longitude,rotation,min zoom,max zoom,justify" (angles in degrees,
// held in radians; zoom in per cent of zoom-in; justify "Left", "Center" or
// "Right", compared on each name's length).  The key's beginning names its
// set; the last of the seven prefixes that matches wins.
//
// Outside input: the file is read only within its bytes (it ends at its end
// or at a zero byte), numbers in the "C" locale whatever the process locale.
// A line of more than 255 characters, a key of more than 31 or one with no
// known prefix, and a label whose scale or angles are not finite are skipped
// with a report naming the line; fields that do not read keep the label's
// defaults; at most 400 labels are kept.  A missing or empty file gives
// empty sets.
//
// Threads: the sets are written only by Initialise, on the loading thread
// during the start-up, before the main thread reads them.
#pragma once

#include <cstdint>

class tGlobeString {
 public:
  enum tTextJustification : int32_t {
    TEXT_JUSTIFY_LEFT = 0,
    TEXT_JUSTIFY_CENTER = 1,
    TEXT_JUSTIFY_RIGHT = 2,
  };
  static constexpr int32_t TEXT_SIZE = 32;

  tGlobeString();

  // Copies the key (cut to 31 characters).
  void SetString(const char* pText);
  const char* GetString() const { return m_szText; }
  void SetScale(float f) { m_fScale = f; }
  float GetScale() const { return m_fScale; }
  void SetLongitude(float f) { m_fLongitude = f; }
  float GetLongitude() const { return m_fLongitude; }
  void SetLatitude(float f) { m_fLatitude = f; }
  float GetLatitude() const { return m_fLatitude; }
  void SetRotation(float f) { m_fRotation = f; }
  float GetRotation() const { return m_fRotation; }
  void SetMinZoom(int32_t n) { m_nMinZoom = n; }
  int32_t GetMinZoom() const { return m_nMinZoom; }
  void SetMaxZoom(int32_t n) { m_nMaxZoom = n; }
  int32_t GetMaxZoom() const { return m_nMaxZoom; }
  void SetJustify(tTextJustification e) { m_eJustify = e; }
  tTextJustification GetJustify() const { return m_eJustify; }
  void SetCol(int32_t n) { m_nCol = n; }
  int32_t GetCol() const { return m_nCol; }
  void SetSize(int32_t n) { m_nSize = n; }
  int32_t GetSize() const { return m_nSize; }
  void SetXOffset(int32_t n) { m_nXOffset = n; }
  int32_t GetXOffset() const { return m_nXOffset; }
  void SetYOffset(int32_t n) { m_nYOffset = n; }
  int32_t GetYOffset() const { return m_nYOffset; }

 private:
  char m_szText[TEXT_SIZE];
  float m_fScale;
  float m_fLongitude;
  float m_fLatitude;
  float m_fRotation;
  int32_t m_nMinZoom;
  int32_t m_nMaxZoom;
  tTextJustification m_eJustify;
  // Not read from the file; carried for the locator.
  int32_t m_nCol;
  int32_t m_nSize;
  int32_t m_nXOffset;
  int32_t m_nYOffset;
};

class tGlobeFilterText {
 public:
  enum tGeoOverlays : int32_t {
    OVERLAY_RAINFALL = 0,
    OVERLAY_TEMPERATURE = 1,
    OVERLAY_RIVERS = 2,
    OVERLAY_TECTONIC = 3,
    OVERLAY_MOUNTAINS = 4,
    OVERLAY_POLITICAL = 5,
    NUM_GEOGRAPHICAL_OVERLAYS = 6,
    GLOBE_TEXT = 7,
  };

  tGlobeFilterText() = default;
  ~tGlobeFilterText() { Release(); }
  tGlobeFilterText(const tGlobeFilterText&) = delete;
  tGlobeFilterText& operator=(const tGlobeFilterText&) = delete;

  // Copies, in order, the labels of pStrings whose type in pTypes is Key;
  // nothing changes without strings, types or a positive count.
  void Load(const tGlobeString* pStrings, const tGeoOverlays* pTypes, int32_t Count, tGeoOverlays Key);
  void Release();

  int32_t GetNumStrings() const { return m_nNumStrings; }
  // Label n, or null outside the set.
  tGlobeString* GetGlobeString(int32_t n) const;
  // The fields of label n; null or 0 outside the set.
  const char* GetString(int32_t n) const;
  float GetScale(int32_t n) const;
  float GetLongitude(int32_t n) const;
  float GetLatitude(int32_t n) const;
  float GetRotation(int32_t n) const;
  int32_t GetMinZoom(int32_t n) const;
  int32_t GetMaxZoom(int32_t n) const;

 private:
  int32_t m_nNumStrings = 0;
  tGlobeString* m_GlobeStrings = nullptr;
};

class tGlobeText {
 public:
  static constexpr const char* FILE_NAME = "globe\\globe_text.csv";
  static constexpr int32_t MAX_STRINGS = 400;
  static constexpr int32_t MAX_LINE = 255;
  static constexpr int32_t NUM_PREFIXES = 7;
  static constexpr int32_t NUM_HEADINGS = 9;
  static constexpr int32_t NUM_JUSTIFY = 3;
  static const char aszTextHeadings[NUM_HEADINGS][32];
  static const char aszTextPrefixes[NUM_PREFIXES][128];
  static const char aszJustifyText[NUM_JUSTIFY][32];

  // The labels, made on first use.
  static tGlobeText* Instance();
  // Reads the label file (pFileName: another file of the same form) into
  // the sets, replacing what they held.
  void Initialise();
  void Initialise(const char* pFileName);
  // The same from text in memory (Size bytes, or up to a zero byte).
  void Parse(const char* pText, int32_t Size);
  // Empties every set.
  void Release();

  // The set of a set value: 7 and -1 the general set, 0-5 an overlay set,
  // any other none.
  const tGlobeFilterText* GetSet(int32_t Set) const;
  int32_t GetNumStrings(int32_t Set) const;
  tGlobeString* GetGlobeString(int32_t Set, int32_t n) const;
  const char* GetString(int32_t Set, int32_t n) const;
  float GetScale(int32_t Set, int32_t n) const;
  float GetLongitude(int32_t Set, int32_t n) const;
  float GetLatitude(int32_t Set, int32_t n) const;
  float GetRotation(int32_t Set, int32_t n) const;
  int32_t GetMinZoom(int32_t Set, int32_t n) const;
  int32_t GetMaxZoom(int32_t Set, int32_t n) const;

 private:
  tGlobeText() = default;

  tGlobeFilterText m_GlobeText;
  tGlobeFilterText m_FilterText[tGlobeFilterText::NUM_GEOGRAPHICAL_OVERLAYS];
};
