// The menu backgrounds and their curtain (see BackgroundManager.h).
#include "Main/BackgroundManager.h"

#include <cstdio>

#include "MenuLib/MLScreen.h"
#include "MenuLib/MenuLib.h"
#include "QFDebug/QFDebug.h"
#include "QFModel/QFModel.h"

namespace {

tBackgroundManager* g_pBackgroundManager = nullptr;

constexpr const char* CURTAIN_MODEL = "//Backgrounds/series_shared/curtain";
constexpr const char* SHARED_SCREEN = "//MenuLib/Main/series_shared";
constexpr const char* SCREEN_FORMAT = "//MenuLib/Main/%s";

// The background screen of each series, under "//MenuLib/Main/".
constexpr const char* SERIES_BACKGROUNDS[tBackgroundManager::NUM_SERIES] = {
    "background_series_01", "background_series_02", "background_series_03", "background_series_04",
    "background_series_05", "background_home",      "background_globe",
};

}  // namespace

tBackgroundManager* tBackgroundManager::CreateBackgroundManager() {
  if (!g_pBackgroundManager)
    g_pBackgroundManager = new (CLAIM_FLAGS, __LINE__, __FILE__) tBackgroundManager();
  return g_pBackgroundManager;
}

tBackgroundManager* tBackgroundManager::GetBackgroundManager() { return g_pBackgroundManager; }

void tBackgroundManager::DestroyBackgroundManager() {
  QFDelete(g_pBackgroundManager);
  g_pBackgroundManager = nullptr;
}

tBackgroundManager::tBackgroundManager()
    : m_pBackground(nullptr),
      m_BackgroundSeriesID(SERIES_HOME),
      m_GoToBackGroundSeriesID(SERIES_HOME),
      m_Fade(0.0f),
      m_pCurtainModel(tQFModel::Find(CURTAIN_MODEL)),
      m_pCurtainWeights(nullptr),
      m_NumCurtainWeights(0),
      m_bReportedNoCurtain(false) {
  if (m_pCurtainModel) {
    const int32_t Targets = m_pCurtainModel->GetNumMorphTargets();
    QFASSERT(Targets < NUM_CURTAIN_WEIGHTS, "More morphs in curtain model than expected.");
    // A model with more targets than series still gets a weight for each of
    // them (the ones past the series at 0): Morph reads one per target.
    m_NumCurtainWeights = Targets > NUM_CURTAIN_WEIGHTS ? Targets : NUM_CURTAIN_WEIGHTS;
    m_pCurtainWeights = QFNewArray<float>(static_cast<size_t>(m_NumCurtainWeights), XQMEM_ZERO_FILL, __LINE__, __FILE__);
    if (!m_pCurtainWeights) {
      // Without room for the weights the curtain is not morphed.
      m_pCurtainModel->DecRef();
      m_pCurtainModel = nullptr;
      m_NumCurtainWeights = 0;
    }
  }
}

tBackgroundManager::~tBackgroundManager() {
  if (m_pBackground) m_pBackground->DecRef();
  if (m_pCurtainModel) m_pCurtainModel->DecRef();
  QFDeleteArray(m_pCurtainWeights);
}

int32_t tBackgroundManager::GetBackgroundSeriesID() { return m_BackgroundSeriesID; }

void tBackgroundManager::Poll(int32_t Milliseconds) {
  if (m_GoToBackGroundSeriesID != m_BackgroundSeriesID && m_Fade >= 1.0f)
    SetBackgroundForSeries(m_GoToBackGroundSeriesID);
  // With no other series asked for, the curtain opens.
  float Step = static_cast<float>(Milliseconds) / CURTAIN_MS;
  if (m_GoToBackGroundSeriesID == m_BackgroundSeriesID) Step = -Step;
  m_Fade += Step;
  if (!(m_Fade > 0.0f)) m_Fade = 0.0f;  // NaN counts as open
  if (m_Fade > 1.0f) m_Fade = 1.0f;
  MorphCurtain();
}

void tBackgroundManager::MorphCurtain() {
  if (!m_pCurtainModel) {
    // The curtain's timing runs without it (a disc without the model).
#if !ORBIAN_RELEASE_BUILD
    if (!m_bReportedNoCurtain) QFDebug_Printf("Backgrounds: no curtain model %s, nothing is morphed\n", CURTAIN_MODEL);
#endif
    m_bReportedNoCurtain = true;
    return;
  }
  for (int32_t i = 0; i < m_NumCurtainWeights; ++i) m_pCurtainWeights[i] = 0.0f;
  if (m_BackgroundSeriesID >= 0 && m_BackgroundSeriesID < NUM_CURTAIN_WEIGHTS)
    m_pCurtainWeights[m_BackgroundSeriesID] = 1.0f - m_Fade;
  m_pCurtainModel->Morph(m_pCurtainWeights);
}

void tBackgroundManager::SetBackgroundForSeries(int32_t Series) {
  m_GoToBackGroundSeriesID = Series;
  if (!(m_Fade == 1.0f || Series == SERIES_GLOBE || m_BackgroundSeriesID == SERIES_GLOBE)) return;
  const bool bValid = Series >= 0 && Series < NUM_SERIES;
  QFASSERT(bValid, "Unexpected series index");

  tMenuLib* pLib = tMenuLib::Get();
  if (tMLScreen* pShared = tMLScreen::Find(SHARED_SCREEN, false)) {
    const int32_t Index = pLib->GetScreenIndex(pShared);
    if (Series == SERIES_GLOBE) {
      if (Index >= 0) pLib->RemoveScreen(Index, nullptr);
    } else if (Index < 0) {
      pLib->InsertScreen(pShared, SHARED_POSITION, false);
    }
    pShared->DecRef();
  } else {
    QFFAILF("Background %s not found", SHARED_SCREEN);
  }

  if (bValid) {
    SetBackground(SERIES_BACKGROUNDS[Series]);
    m_BackgroundSeriesID = Series;
  } else {
    // The home background stands in; asking for it too lets the curtain
    // open again instead of closing on the bad index every frame.
    m_BackgroundSeriesID = SERIES_HOME;
    m_GoToBackGroundSeriesID = SERIES_HOME;
  }
}

void tBackgroundManager::SetBackground(const char* pName) {
  char Path[128];
  std::snprintf(Path, sizeof(Path), SCREEN_FORMAT, pName ? pName : "");
  tMLScreen* pScreen = tMLScreen::Find(Path, false);
  if (!pScreen) {
    QFFAILF("Background %s not found", Path);
    return;
  }
  if (pScreen == m_pBackground) {
    pScreen->DecRef();
    return;
  }
  tMenuLib* pLib = tMenuLib::Get();
  if (m_pBackground) {
    pLib->RemoveScreen(m_pBackground, nullptr);
    m_pBackground->DecRef();
  }
  pLib->InsertScreen(pScreen, BACKGROUND_POSITION, false);
  m_pBackground = pScreen;  // keeps the lookup's reference
}
