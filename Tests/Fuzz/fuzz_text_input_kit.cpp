// The text-input kit's two files and its input: the input is the key-rows
// file, a 0xFF byte, the look file, a 0xFF byte, then the bytes that drive
// 300 frames (pointer positions, button bits, typed UTF-8 strings, opening
// and closing), with the kit drawn into a checking sink.  The text never
// passes 12 characters, nor 48 bytes in the engine's encoding.
#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

#include "Platform/HostReport.h"
#include "Platform/Layout.h"
#include "Platform/MEM.h"
#include "Platform/TextInput.h"
#include "QFFont/QFFontEncoding.h"

namespace {

using textinput::extend::memo::Manager;

// The size is passed straight on and the allocator argument is ignored; the same plain operator
// new and operator delete pair serves whatever is claimed through kFuncs.
void* Alloc(MEMAllocator*, uint32_t Size) { return ::operator new(Size); }
void Free(MEMAllocator*, void* p) { ::operator delete(p); }
const MEMAllocatorFunc kFuncs = {Alloc, Free};

struct CheckingSink : textinput::DrawSink {
  void Rect(float, float, float, float, uint32_t) override {}
  void Text(float, float, float, const char16_t* p, int32_t n, uint32_t) override {
    // A count outside 0 to 64 stops the run before any unit is touched.
    if (n < 0 || n > 64) __builtin_trap();
    for (int32_t i = 0; i < n; ++i) (void)p[i];
  }
  // Width depends only on the count, half the height per unit, so 12 units at height 20 measure
  // 120.
  float Measure(const char16_t*, int32_t n, float Height) override { return static_cast<float>(n) * Height * 0.5f; }
};

struct Bytes {
  const uint8_t* p;
  size_t n, at = 0;
  // Wraps to the first byte when the data runs out, so a short input still drives all 300 frames;
  // with no data at all it gives 0 and avoids a modulo by zero.
  uint8_t Next() { return n ? p[at++ % n] : 0; }
  // Bytes 250 to 255 pick one of the six special values; the others map to steps of 5, from -625
  // for byte 0 through 0 for byte 125 to 620 for byte 249.
  float Position() {
    static const float kSpecial[] = {NAN, INFINITY, -INFINITY, 3.4e38f, -3.4e38f, 0.0f};
    const uint8_t b = Next();
    if (b >= 250) return kSpecial[b - 250];
    return (static_cast<float>(b) - 125.0f) * 5.0f;
  }
};

void CheckText(const Manager& rKit) {
  const char16_t* pText = rKit.getWCString();
  int32_t Units = 0;
  while (pText[Units]) ++Units;
  if (Units > 12) __builtin_trap();
  // Room for the 48 bytes allowed plus the terminator.
  char Encoded[49];
  QFFont_EncodeString(Encoded, reinterpret_cast<const uint16_t*>(pText), sizeof(Encoded));
  if (std::strlen(Encoded) > 48) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static CheckingSink s_Sink;
  // Runs once per process, which is why the sink is static too: later inputs still draw into it.
  static bool started = (HostSetReportQuiet(true), textinput::SetDrawSink(&s_Sink), true);
  (void)started;
  if (size > (1u << 16)) return 0;
  // The two files, each a copy of exactly its own bytes.
  std::vector<std::vector<char>> files;
  size_t at = 0;
  while (files.size() < 2) {
    // Without a 0xFF the file takes everything left, and what follows it is empty. The bytes 41 FF
    // 42 FF 07 give the files 41 and 42, and 07 drives the frames.
    const void* end = at < size ? std::memchr(data + at, 0xFF, size - at) : nullptr;
    const size_t stop = end ? static_cast<size_t>(static_cast<const uint8_t*>(end) - data) : size;
    files.emplace_back(data + at, data + stop);
    at = stop < size ? stop + 1 : size;
  }
  Bytes drive{data + at, size - at};

  // What the kit is given by address is declared before it, and so is destroyed after it.
  MEMAllocator allocator = {&kFuncs, nullptr, 0, 0};
  lyt::ArcResourceLink arc;
  arc.Set(files[0].data(), static_cast<uint32_t>(files[0].size()), "arc");
  lyt::ResFont font;
  font.SetResource(files[1].data(), static_cast<uint32_t>(files[1].size()));
  lyt::FontRefLink link;
  link.Set("WiiBitmapFontType1.brfnt", &font);
  lyt::MultiArcResourceAccessor accessor;
  accessor.Attach(&arc);
  accessor.RegistFont(&link);
  static uint8_t s_Work[textinput::input::HKBManager::WORK_SIZE];
  textinput::input::HKBManager* pHKB = textinput::input::HKBManager::GetInstance();
  pHKB->Initialize(s_Work, sizeof(s_Work));
  textinput::EventObserver observer;
  Manager kit(&allocator, &accessor, &observer);
  if (!kit.create()) return 0;
  textinput::SetWideLayout(drive.Next() & 1);
  kit.configOnlyQwertyBigTextWithoutLineFeedAndSign();
  kit.limitStringLength(12);
  kit.changeState(1);
  for (int frame = 0; frame < 300; ++frame) {
    const uint8_t op = drive.Next();
    // Puts back the limit that the previous frame may have lowered.
    kit.limitStringLength(12);
    pHKB->Update();
    kit.calc();
    const uint32_t buttons = static_cast<uint32_t>(drive.Next()) << 4 | drive.Next();
    kit.updateInput(0, drive.Position(), drive.Position(), buttons, buttons, buttons >> 1);
    if (op & 1) {
      char typed[8];
      // At most 7, leaving the last element for the terminator.
      const size_t length = drive.Next() % sizeof(typed);
      for (size_t i = 0; i < length; ++i) typed[i] = static_cast<char>(drive.Next());
      typed[length] = 0;
      HostTextInputType(typed);
    }
    kit.updateInput(pHKB);
    // The new limit is 0 to 12, so the bound in CheckText holds whichever is in force.
    if (op & 2) kit.limitStringLength(drive.Next() % 13);
    if (op & 4) kit.reflectSaveData();
    if ((op & 0x38) == 0x38) kit.changeState(1);
    // Bit 0x80 picks a configuration and 0x40 decides which: 0xC0 is numeric, 0x80 default, and
    // neither happens without 0x80.
    if ((op & 0xC0) == 0xC0) kit.configNumeric();
    if ((op & 0xC0) == 0x80) kit.configDefault();
    kit.draw();
    CheckText(kit);
  }
  pHKB->Terminate();
  return 0;
}
