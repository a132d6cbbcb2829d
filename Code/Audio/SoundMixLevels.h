// The per-effect volume table of the game's sounds, read once from
// "Sound/MixConfig.xml".
//
//   <MixLevels>
//     <BusMixLevels><Bus name="SNDCHANNEL_SFX" level="80"/></BusMixLevels>
//     <SoundBlock name="UI_GENERIC">
//       <Effect name="UI_GENERIC_NEXT_VERT" level="50"/>   <!-- 0.5 -->
//     </SoundBlock>
//   </MixLevels>
//
//   Levels.LoadMixXML();                                      // loading thread
//   float Volume = Levels.GetMixLevel("UI_GENERIC_NEXT_VERT#");   // 0.5
//
// A block's name is a prefix of the effects it groups; a line serves every
// effect name it begins with (a trailing '#' of the asked name is not
// compared).  Blocks and lines are kept newest first, so the last matching
// block and line of the file win.  Only the order of attributes counts, not
// their names.  Until a file has loaded every effect plays at 1.0.
//
// "AudioXMLMutex" guards the lists: the load holds it throughout, a lookup
// only tries it and answers 1.0 while the load runs.
#pragma once

#include <tinyxml.h>

#include <cstdint>

class tQFMutex;

class tSoundMixLevels {
 public:
  // Names hold at most 63 characters and their terminator.
  static constexpr int32_t NAME_SIZE = 64;
  static constexpr int32_t NUM_BUSES = 4;

  class tSoundMixLevels_Element {
   public:
    tSoundMixLevels_Element();
    const char* GetName() const { return m_Name; }
    tSoundMixLevels_Element* GetNext() const { return m_pNext; }
    // False (the name left as it was) for a name of NAME_SIZE characters or more.
    bool SetName(const char* pName);
    void SetNext(tSoundMixLevels_Element* pNext) { m_pNext = pNext; }
    float GetAudioLevel() const { return m_fLevel; }
    void SetAudioLevel(float fLevel) { m_fLevel = fLevel; }

   private:
    char m_Name[NAME_SIZE];
    tSoundMixLevels_Element* m_pNext;
    float m_fLevel;
  };

  class tSoundMixLevels_Block {
   public:
    tSoundMixLevels_Block();
    const char* GetName() const { return m_Name; }
    tSoundMixLevels_Block* GetNext() const { return m_pNext; }
    bool SetName(const char* pName);
    void SetNext(tSoundMixLevels_Block* pNext) { m_pNext = pNext; }
    tSoundMixLevels_Element* GetTopElement() const { return m_pElements; }
    void SetTopElement(tSoundMixLevels_Element* pElement) { m_pElements = pElement; }
    void IncEffectsInBlock() { ++m_nEffectsInBlock; }
    int32_t GetEffectsInBlock() const { return m_nEffectsInBlock; }

   private:
    char m_Name[NAME_SIZE];
    tSoundMixLevels_Element* m_pElements;
    tSoundMixLevels_Block* m_pNext;
    int32_t m_nEffectsInBlock;
  };

  // Builds nothing but its fields (a static object of the sound manager).
  tSoundMixLevels();
  // Frees every block, its elements and the document.
  ~tSoundMixLevels();

  // Reads "Sound/MixConfig.xml" (loading thread).  A file that cannot be
  // read or parsed, or has no root element, leaves the table uninitialised.
  void LoadMixXML();
  // The volume of the effect: 1.0 while loading, uninitialised or without a
  // matching line, 0.0 for a null or empty name.
  float GetMixLevel(const char* pName);

  bool IsInitialised() const { return m_bInitialised; }
  tSoundMixLevels_Block* GetTopBlock() const { return m_pAudioLevelBlocks; }
  int32_t GetNumRootChildren() const { return m_nAudiolevelBlocks; }
  float GetBusLevel(int32_t Bus) const { return Bus >= 0 && Bus < NUM_BUSES ? m_fSoundBusLevels[Bus] : 0.0f; }
  // "AudioXMLMutex", made on first use.
  static tQFMutex* GetMutex();
  // Back to the state of construction (a test hook; the run never needs it).
  void Clear();

 private:
  void ReadBusLevels(const TiXmlElement* pSection);
  void ReadBlock(const TiXmlElement* pSection);

  bool m_bInitialised;
  TiXmlDocument m_XMLDoc;
  TiXmlElement* m_pRootElement;
  tSoundMixLevels_Block* m_pAudioLevelBlocks;
  int32_t m_nAudiolevelBlocks;
  float m_fSoundBusLevels[NUM_BUSES];
};
