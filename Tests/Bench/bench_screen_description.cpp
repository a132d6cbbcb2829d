// Screen description speed, against TinyXML parsing the same bytes in the
// same run:
//   - the rate at which the reader tokenises a 1 MB description whose
//     elements it skips (they stand between "commentstart" and "commentend"
//     inside the screen's root control); target: at least TinyXML's rate;
//   - the time to build a screen of 5,000 controls from one description;
//     target: at most 5 × TinyXML's parse of that file.
// The reader reads its file through the file layer from the disc folder (the
// file sits in the host's page cache after the first run); TinyXML parses
// the bytes already in memory.  Reports are silenced, as in the fuzz targets.
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "MenuLib/MLBaseControl.h"
#include "MenuLib/MLScreen.h"
#include "MenuLib/MLStyle.h"
#include "MenuLib/MLXML.h"
#include "Platform/DVD.h"
#include "QFAsset/QFAssetGroup.h"
#include "QFAsset/QFAssetIterator.h"
#include "QFAsset/QFAssetPool.h"
#include "QFText/QFText.h"
#include "QFXml/QFXml.h"
#include "Support/FuzzFileLayer.h"
#include "Support/MenuScreens.h"
#include "Support/TempFolder.h"
#include "XQMem/XQMem.h"

namespace {

double Seconds(std::chrono::steady_clock::time_point Since) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - Since).count();
}

std::string Control(int32_t i) {
  char Line[160];
  std::snprintf(Line, sizeof(Line),
                "  <basectrl Id='c%d' Style='s' Pos='%d,%d' Size='120,24' Text='Item %d'/>\n", i, (i % 40) * 12,
                (i / 40) % 400, i);
  return Line;
}

// A description of a root control holding Count controls; with Skipped they
// stand between "commentstart" and "commentend", so the reader only
// tokenises them.
std::string Description(int32_t Count, bool Skipped, size_t AtLeast = 0) {
  std::string Text = "<MenuLib>\n<basectrl Id='croot' Style='s'>\n";
  if (Skipped) Text += "<commentstart/>\n";
  for (int32_t i = 0; i < Count || Text.size() < AtLeast; ++i) Text += Control(i);
  if (Skipped) Text += "<commentend/>\n";
  Text += "</basectrl>\n</MenuLib>\n";
  return Text;
}

struct tFixture {
  TempFolder m_Root{"orbian-bench-screen"};
  tQFText m_Text{0, 0};
  tFixture() {
    FuzzFileLayer_Start(m_Root);
    tQFAssetPool::SetGroup(tQFAssetPool::GetRoot());
    tQFAssetPool::CreateGroup("//benchscreen", true);
    tQFAssetPool::SetGroup("//benchscreen");
    new (XQMEM_NORMAL, __LINE__, __FILE__) tMLStyle("s", nullptr, true, 0, 0);
    tMLScreen::m_spMainTxt = &m_Text;
    tQFAssetPool::SetGroup(tQFAssetPool::GetRoot());
    HostDVDSetFolders(m_Root / "disc", m_Root / "out");
  }
  void Write(const char* pName, const std::string& Text) const {
    m_Root.WriteBytes(std::string("disc/Screens/") + pName + ".xml", reinterpret_cast<const uint8_t*>(Text.data()),
                      Text.size());
  }
  // Loads the screen Name in a group of its own and answers the load's time;
  // the screen and its group go afterwards (not timed).
  double Load(const char* pName, int32_t* pControls) const {
    tQFAssetPool::SetGroup(tQFAssetPool::GetRoot());
    tQFAssetGroup* pRun = tQFAssetPool::CreateGroup("//benchscreen/run", true);
    tQFAssetPool::SetSecondarySearchGroup(tQFAssetPool::GetGroup("//benchscreen"));
    tMLScreen* pScreen = new (XQMEM_NORMAL, __LINE__, __FILE__) tMLScreen(pName, false, true);
    const auto Start = std::chrono::steady_clock::now();
    pScreen->Load(false);
    const double Time = Seconds(Start);
    if (pControls) {
      *pControls = 0;
      tQFAssetIterator<tMLBaseControl> Controls(pRun, true);
      while (Controls.GetNext()) ++*pControls;
    }
    MenuScreens_ReleaseAll(pRun);
    tQFAssetPool::SetGroup(tQFAssetPool::GetRoot());
    tQFAssetPool::SetSecondarySearchGroup(nullptr);
    tQFAssetPool::DeleteGroup("//benchscreen/run", false);
    return Time;
  }
};

double TinyXML(const std::string& Text) {
  const auto Start = std::chrono::steady_clock::now();
  TiXmlDocument Document;
  Document.Parse(Text.c_str(), nullptr, TIXML_ENCODING_LEGACY);
  const double Time = Seconds(Start);
  if (Document.Error()) std::printf("TinyXML: %s\n", Document.ErrorDesc());
  return Time;
}

}  // namespace

// bench_screen_description [ROUNDS]: the best of ROUNDS (5) runs of each.
int main(int argc, char** argv) {
  const int32_t ROUNDS = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
  tFixture Fixture;
  const std::string Skipped = Description(0, true, 1 << 20);
  const std::string Built = Description(5000, false);
  Fixture.Write("skipped", Skipped);
  Fixture.Write("built", Built);

  double Best[4] = {1e9, 1e9, 1e9, 1e9};
  int32_t SkippedControls = -1, BuiltControls = -1;
  for (int32_t r = 0; r < ROUNDS; ++r) {
    Best[0] = std::min(Best[0], Fixture.Load("skipped", &SkippedControls));
    Best[1] = std::min(Best[1], TinyXML(Skipped));
    Best[2] = std::min(Best[2], Fixture.Load("built", &BuiltControls));
    Best[3] = std::min(Best[3], TinyXML(Built));
  }
  const double MB = static_cast<double>(Skipped.size()) / (1024.0 * 1024.0);
  std::printf("screen descriptions (best of %d)\n", ROUNDS);
  std::printf("  %.2f MB of skipped elements: reader %.1f MB/s, TinyXML %.1f MB/s, ratio %.2f of TinyXML's rate "
              "(target >= 1) (%d controls made)\n",
              MB, MB / Best[0], MB / Best[1], Best[1] / Best[0], SkippedControls);
  std::printf("  screen of 5,000 controls (%zu bytes): built in %.3f ms, TinyXML parse %.3f ms, ratio %.2f "
              "(target <= 5) (%d controls made)\n",
              Built.size(), Best[2] * 1e3, Best[3] * 1e3, Best[2] / Best[3], BuiltControls);
  return 0;
}
