// A fact file as the fact sheet shows it: the content record, the series it
// is shown for and its first picture, loading as a one-item media set.
//
//   tFactFile* pFile = new (XQMEM_NORMAL, __LINE__, __FILE__) tFactFile();
//   pFile->Initialise(pDBFactFile, SeriesID);        // asks for the first picture
//   tMenuLib::Get()->GoTo("//menulib/main/fact_sheet", tFactFile::ToParam(pFile), false);
//   ...
//   pFile->Release();                                 // the set goes, the number too
//   QFDelete(pFile);
//
// A screen parameter is a 32-bit number, never an address: ToParam enters a
// live fact file in a table of MAX_LIVE and answers its number (from 1), and
// ParamToFactFile answers null for any number that names no live entry.
// Main thread only.
#pragma once

#include <cstdint>

class tDBFactFile;
class tFEMediaItem;
class tFEMediaItemSet;

class tFactFile {
 public:
  // How many fact files can hold a screen-parameter number at once.
  static constexpr int32_t MAX_LIVE = 8;

  tFactFile() = default;
  ~tFactFile();
  tFactFile(const tFactFile&) = delete;
  tFactFile& operator=(const tFactFile&) = delete;

  // Binds the record and starts loading its first picture (a record without
  // pictures gets no set).  A null or invalid record is reported and nothing
  // more is done; a fact file that holds a set releases it first.
  void Initialise(const tDBFactFile* pFactFile);
  // The same, shown for that series.
  void Initialise(const tDBFactFile* pFactFile, int32_t SeriesID);
  // Releases the set and clears the record; leaves the parameter table.
  void Release();

  const tDBFactFile* GetFactFile() const { return m_pFactFile; }
  int32_t GetSeriesID() const { return m_SeriesID; }
  tFEMediaItemSet* GetMediaSet() const { return m_pMediaSet; }
  tFEMediaItem* GetMediaItem() const { return m_pMediaItem; }

  // The fact file's number as a screen parameter: the same number for the
  // same object, 0 for null, and 0 (reported) when the table is full.
  static int32_t ToParam(tFactFile* pFactFile);
  // The live fact file of a number, or null.
  static tFactFile* ParamToFactFile(int32_t Param);

 private:
  void ReleaseSet();
  void LeaveParamTable();

  tFEMediaItemSet* m_pMediaSet = nullptr;
  tFEMediaItem* m_pMediaItem = nullptr;
  const tDBFactFile* m_pFactFile = nullptr;
  int32_t m_SeriesID = -1;
  bool m_bIsloaded = false;
};
