// Post-processing chains: a picture drawn into an input render target runs
// through a fixed sequence of stages, each a full-target quad drawn with its
// own material into its own render target; the last stage's picture is drawn
// to the current target (Render) or handed on as a bitmap
// (OutputRenderTarget).
//
//   tQFPostProcess Chain;
//   Chain.Init(640, 480, 2, nullptr);            // input target from the pool
//   Chain.AddStage(pBlurX, 320, 240);            // each stage: a material and a pool target
//   Chain.AddStage(pBlurY, 320, 240);
//   ...
//   Chain.BeginInput(0x000000FF);                // draw into the input target, cleared
//   ... the frame's drawing ...
//   Chain.EndInput();                            // copied into it; drawing back on the screen
//   Chain.Process();                             // every stage in order
//   Chain.Render();                              // the last stage at the screen's size
//   ...
//   Chain.Release();                             // every target back to the pool
//
// Render targets come from one class-wide pool of sixteen RGBA8 bitmaps
// ("//PostProcess/PostProcessRenderTarget0" to "15"), made on the first take
// and freed when the last is given back; sides are cut down to multiples of
// A stage's material draws itself on a rectangle centred on the 640 ×
// 480 screen's centre, so a stage's target (or the screen) is filled by a
// material that maps its texture once over the rectangle.
//
// The development build reports misuse (a chain used before Init, a stage
// without a material, an index out of range, the pool empty) and goes on;
// nothing reads outside the stage array in either build.  Main (graphics)
// thread only; the pool has no lock.
#pragma once

#include <cstdint>

class tQFBitmap;
class tQFMaterial;

class tQFPostProcessStage {
 public:
  tQFPostProcessStage() : m_pMaterial(nullptr), m_pRenderTarget(nullptr) {}

  // Not owned.
  tQFMaterial* Material() const { return m_pMaterial; }
  // A pool target.
  tQFBitmap* RenderTarget() const { return m_pRenderTarget; }

  // Draws the material into the stage's target (cleared first) and copies
  // the picture into it; nothing without a target, and nothing (reported)
  // without a material.
  void Process();
  // Draws the material at the screen record's size into the current target.
  void Plot();

 private:
  friend class tQFPostProcess;

  tQFMaterial* m_pMaterial;
  tQFBitmap* m_pRenderTarget;
};

class tQFPostProcess {
 public:
  // The largest number of pool targets taken at once.
  static constexpr int32_t POOL_SIZE = 16;
  // Pool targets' sides are multiples of this.
  static constexpr int32_t TARGET_GRANULE = 16;

  // An empty chain: no stages, no input target.
  tQFPostProcess();
  // Gives back what the chain holds (Release).
  virtual ~tQFPostProcess();
  tQFPostProcess(const tQFPostProcess&) = delete;
  tQFPostProcess& operator=(const tQFPostProcess&) = delete;

  // Room for NumStages stages, none in use; the input target is pInput (the
  // caller's, never given back to the pool) or a pool target of Width ×
  // Height.  A chain that holds stages is released first (reported).
  virtual void Init(uint16_t Width, uint16_t Height, uint16_t NumStages, tQFBitmap* pInput);

  // Puts the next stage in use with the material and a pool target of
  // Width × Height; null (nothing counted) when every stage is in use or no
  // target can be taken.
  tQFPostProcessStage* AddStage(tQFMaterial* pMaterial, uint16_t Width, uint16_t Height);

  // Draws into the input target from here on, cleared to Colour (0xRRGGBBAA)
  // in all four buffers; without an input target (reported) the screen is
  // cleared and drawing stays there.
  void BeginInput(uint32_t Colour);
  // Copies the drawing into the input target and draws on the screen again.
  void EndInput();
  // Every stage in use, in order.
  void Process();
  // The last stage's material at the screen record's size, into whatever
  // target is current; nothing with no stage in use.
  void Render();
  // The last stage's target; null with no stage in use.
  tQFBitmap* OutputRenderTarget();
  // The stage at Index.  An index not below the stages in use is reported;
  // one past the stage array (or with none) answers null.
  tQFPostProcessStage* Stage(int32_t Index);
  // Gives back every target the chain took and deletes the stages; the
  // chain is empty again (no stage in use, none to use).
  void Release();

  // A pool target of Width × Height cut down to multiples of 16, in the
  // lowest free slot; null when the pool is full (reported) or a side is
  // below 16 (no target could hold a picture).
  static tQFBitmap* CreateRenderTargetFromPool(uint16_t Width, uint16_t Height);
  // Gives a pool target back (the bitmap is released); a bitmap from outside
  // the pool is left alone, null is reported.
  static void ReleaseRenderTargetFromPool(tQFBitmap* pBitmap);

  // What the chain holds, for its users and tests.
  uint16_t GetNumStages() const { return m_NumStages; }
  uint16_t GetMaxStages() const { return m_MaxStages; }
  uint32_t GetFlags() const { return m_Flags; }
  tQFBitmap* GetInputRenderTarget() const { return m_pInputRenderTarget; }
  // The pool: whether it exists, and the bitmap in a slot (null outside it).
  static bool PoolExists() { return s_ppRenderTargetPool != nullptr; }
  static tQFBitmap* PoolSlot(int32_t Slot);

 private:
  tQFPostProcessStage* m_pStages;
  uint16_t m_NumStages;
  uint16_t m_MaxStages;
  uint32_t m_Flags;
  tQFBitmap* m_pInputRenderTarget;

  static tQFBitmap** s_ppRenderTargetPool;
};
