// The console model.
#pragma once

#include <cstdint>

#include "QFModel/QFModel.h"

class tQFLight;

class tWIIModel : public tQFModel {
 public:
  explicit tWIIModel(const char* pName = "Model") : tQFModel(pName), m_Flags(0) {}

  // The type record ("Model", 'MDL\0'), with the model's chunk kinds; it
  // registers itself when the program starts.
  class tType : public tQFAsset::tType {
   public:
    tType();
    tQFAsset* DoCreate(const char* pName) override;
  };
  static tQFAsset::tType* GetAssetType();
  tQFAsset::tType* GetType() const override;

  // The type's start-up, once, in the engine's start-up order.
  static void Initialise();

  // Drawing (the console model's): morph targets and the queued meshes.
  void* GetMorph() override;
  void KeyFrameMorph(int32_t TargetA, int32_t TargetB, float Interpolation) override;
  void ProcessSortBin(void* pParam, int32_t HighOrderSort) override;

  // Console flags.
  enum : uint32_t {
    SKIN = 0x1,
    LIGHTING = 0x2,
    PLOTALWAYS = 0x4,  // passes are drawn without depth test
    NOZWRITE = 0x8,    // passes do not write depth
    SHADOW = 0x10,
  };

  // Shadow quality settings.
  enum tShadowQuality : int32_t {
    SHADOW_QUALITY_LOW = 0,
    SHADOW_QUALITY_MEDIUM = 1,
    SHADOW_QUALITY_HIGH = 2,
    SHADOW_QUALITY_HIGHEST = 3,
  };

  // True when any bit of Flag is set.
  bool FlagIsSet(uint32_t Flag) const;
  // Removes the bits of Remove, then adds those of Add; answers the previous
  // flag word.
  uint32_t ModifyFlags(uint32_t Remove, uint32_t Add);

  // The lights chosen for the model this frame, in order.
  int32_t GetNumLights() const;
  const tQFLight* GetLight(int32_t Index) const;
  // The engine-wide shadow quality.
  static int32_t GetShadowQuality();

 protected:
  // The console flag word (SKIN ... SHADOW).
  uint32_t m_Flags;
};
