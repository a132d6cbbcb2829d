// The text-input kit: typing by pointer, buttons and host text, its limits,
// its two resource files, its claims and its drawing.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "Platform/HostReport.h"
#include "Platform/Layout.h"
#include "Platform/MEM.h"
#include "Platform/TextInput.h"

namespace {

using textinput::extend::memo::Manager;

// An allocator that counts its blocks.
int32_t s_Blocks = 0;
// Adds one for each block handed out while CountedFree takes one off, so s_Blocks is the number
// still held. Freeing null would also count and leave the total at -1.
void* CountedAlloc(MEMAllocator*, uint32_t Size) {
  ++s_Blocks;
  return std::malloc(Size);
}
void CountedFree(MEMAllocator*, void* p) {
  --s_Blocks;
  std::free(p);
}
const MEMAllocatorFunc s_Funcs = {CountedAlloc, CountedFree};

struct Observer : textinput::EventObserver {
  int32_t m_OK = 0, m_Cancel = 0, m_OutOfLength = 0;
  void onOK() override { ++m_OK; }
  void onCancel() override { ++m_Cancel; }
  void onOutOfLength() override { ++m_OutOfLength; }
};

struct Sink : textinput::DrawSink {
  int32_t m_Rects = 0;
  std::vector<std::u16string> m_Texts;
  void Rect(float, float, float, float, uint32_t) override { ++m_Rects; }
  // Builds a string from n units, so the recorded text outlives the drawing call and p needs no
  // terminator.
  void Text(float, float, float, const char16_t* p, int32_t n, uint32_t) override { m_Texts.emplace_back(p, n); }
  // A fixed advance of half the height per character, so widths need no font: 4 characters at
  // height 20 measure 40.
  float Measure(const char16_t*, int32_t n, float Height) override { return n * Height * 0.5f; }
};

std::vector<std::string> s_Reports;
void OnReport(const char* pMessage) { s_Reports.emplace_back(pMessage); }

class TextInputKit : public ::testing::Test {
 protected:
  void SetUp() override {
    s_Blocks = 0;
    s_Reports.clear();
    HostSetReportQuiet(true);
    m_PrevHook = HostSetReportHook(OnReport);
    m_pHKB = textinput::input::HKBManager::GetInstance();
    ASSERT_TRUE(m_pHKB->Initialize(m_Work, sizeof(m_Work)));
  }
  // The kit goes first, since it holds pointers to m_Allocator and m_Observer and its blocks must
  // be back before the count is checked. This also runs when the ASSERT in SetUp fails; m_pKit is
  // then still null and the delete does nothing. Clearing the sink keeps a later test from drawing
  // into a Sink that lived on an earlier test's stack.
  void TearDown() override {
    delete m_pKit;
    m_pHKB->Terminate();
    EXPECT_EQ(s_Blocks, 0) << "every claim returned";
    HostSetReportHook(m_PrevHook);
    HostSetReportQuiet(false);
    textinput::SetDrawSink(nullptr);
  }
  // A kit over the accessor (none: built-in rows and look), open.
  Manager* Open(lyt::MultiArcResourceAccessor* pAccessor = nullptr, bool bCapitals = true) {
    m_pKit = new Manager(&m_Allocator, pAccessor, &m_Observer);
    EXPECT_TRUE(m_pKit->create());
    m_pKit->configOnlyQwertyBigTextWithoutLineFeedAndSign();
    m_pKit->limitStringLength(12);
    textinput::MemoSetting Setting{};
    Setting.uQwertyABC = bCapitals ? 1 : 0;
    m_pKit->setSaveData(&Setting);
    m_pKit->reflectSaveData();
    // The same call closes a kit that is open, which is how the tests shut it again.
    m_pKit->changeState(1);
    return m_pKit;
  }
  // Host text reaches the kit in three steps that must keep this order: it is typed at the host,
  // the keyboard manager takes it up in Update, and the kit reads it from the manager.
  void Type(const char* pUtf8) {
    HostTextInputType(pUtf8);
    m_pHKB->Update();
    m_pKit->updateInput(m_pHKB);
  }
  // A press of A with the pointer on the key of that code.
  void Press(char16_t Code) {
    // Finds the key by its code and aims at the middle of its rectangle, so the tests don't depend
    // on the layout's coordinates. The second update releases A, so that the next Press is a new
    // press and not a held button.
    for (int32_t k = 0; k < m_pKit->getKeyCount(); ++k) {
      const Manager::tKey& rKey = m_pKit->getKey(k);
      if (rKey.m_Code != Code) continue;
      const float X = (rKey.m_X0 + rKey.m_X1) / 2, Y = (rKey.m_Y0 + rKey.m_Y1) / 2;
      m_pKit->updateInput(0, X, Y, textinput::BUTTON_A, textinput::BUTTON_A, 0);
      m_pKit->updateInput(0, X, Y, 0, 0, textinput::BUTTON_A);
      return;
    }
    ADD_FAILURE() << "no key " << static_cast<int>(Code);
  }
  std::u16string Text() const { return m_pKit->getWCString(); }

  // The manager works in this buffer from SetUp's Initialize until TearDown's Terminate, so it
  // belongs to the fixture and not to a function.
  alignas(32) uint8_t m_Work[textinput::input::HKBManager::WORK_SIZE] = {};
  MEMAllocator m_Allocator = {&s_Funcs, nullptr, 0, 0};
  Observer m_Observer;
  Manager* m_pKit = nullptr;
  textinput::input::HKBManager* m_pHKB = nullptr;
  HostReportHook m_PrevHook = nullptr;
};

TEST_F(TextInputKit, TypedTextComesAsTypedWithinTheLimitAndWholeCharacters) {
  Open();
  EXPECT_TRUE(textinput::IsAnyKitOpen());
  Type("Zo\xC3\xAB");
  EXPECT_EQ(Text(), u"Zo\u00EB");
  // A character outside the basic plane and a control character are dropped.
  Type("\xF0\x9F\x90\xB8\x01");
  EXPECT_EQ(Text(), u"Zo\u00EB");
  // Malformed UTF-8 is skipped, the rest typed.
  Type("\xC3(a");
  EXPECT_EQ(Text(), u"Zo\u00EB(a");
  Type("\b\b");
  EXPECT_EQ(Text(), u"Zo\u00EB");
  // Three characters are already there, so a to i fill the 12 places and only j is refused.
  Type("abcdefghij");
  EXPECT_EQ(Text().size(), 12u);
  EXPECT_EQ(m_Observer.m_OutOfLength, 1) << "the 13th character is refused";
  Type("\r");
  EXPECT_EQ(m_Observer.m_OK, 1);
  m_pKit->changeState(1);
  EXPECT_FALSE(textinput::IsAnyKitOpen());
  // Closed, nothing typed reaches it.
  Type("x");
  EXPECT_EQ(Text().size(), 12u);
}

TEST_F(TextInputKit, KeysUnderThePointerTypeCapitalsUntilShiftAndTheButtonsEdit) {
  Open();
  Press(u'O');
  Press(u'R');
  Press(Manager::KEY_SHIFT);
  // The key is still found by its capital code after shift; only the character it types changes,
  // to "b".
  Press(u'B');
  EXPECT_EQ(Text(), u"ORb");
  EXPECT_EQ(m_pKit->getSaveData()->uQwertyABC, 0) << "the record keeps the shift state";
  Press(Manager::KEY_SPACE);
  Press(u'1');
  EXPECT_EQ(Text(), u"ORb 1");
  // B deletes; left moves the caret, so a key types before the last letter.
  m_pKit->updateInput(0, 0, 0, textinput::BUTTON_B, textinput::BUTTON_B, 0);
  m_pKit->updateInput(0, 0, 0, textinput::BUTTON_LEFT, textinput::BUTTON_LEFT, 0);
  Press(u'X');
  EXPECT_EQ(Text(), u"ORbx ");
  Press(Manager::KEY_DELETE);
  EXPECT_EQ(Text(), u"ORb ");
  // A press off the layout (the largest floats: no pointer) hits nothing.
  m_pKit->updateInput(0, 3.4e38f, 3.4e38f, textinput::BUTTON_A, textinput::BUTTON_A, 0);
  EXPECT_EQ(Text(), u"ORb ");
  EXPECT_EQ(m_pKit->keyAt(0.0f, 300.0f), 0);
  Press(Manager::KEY_CANCEL);
  EXPECT_EQ(m_Observer.m_Cancel, 1);
  // OK still arrives after a cancel: the kit tells the observer and stays open until changeState
  // closes it.
  Press(Manager::KEY_OK);
  EXPECT_EQ(m_Observer.m_OK, 1);
}

TEST_F(TextInputKit, TheLimitAndReflectCutTheText) {
  Open();
  Type("ABCDEFGH");
  m_pKit->limitStringLength(5);
  m_pKit->reflectSaveData();
  EXPECT_EQ(Text(), u"ABCDE");
  m_pKit->limitStringLength(0);
  m_pKit->reflectSaveData();
  EXPECT_EQ(Text(), u"");
  Type("A");
  EXPECT_EQ(Text(), u"");
  // Only the refused "A" counts. Neither cut by reflectSaveData is reported to the observer.
  EXPECT_EQ(m_Observer.m_OutOfLength, 1);
}

TEST_F(TextInputKit, ResourceFilesSetTheRowsAndLookOrAreRefusedWithOneReport) {
  struct tCase {
    const char* m_pName;
    std::string m_Rows;
    std::string m_Look;
    bool m_bRowsRead;
    bool m_bLookRead;
  };
  // Each case pairs a rows file with a look file, and the two are judged separately: an empty look
  // file is accepted while an empty rows file is refused. Colours need exactly eight hex digits,
  // so seven, nine or a "G" fail. The zero-byte strings are built with explicit lengths (15 and
  // 13) because a plain literal would end at the zero.
  const tCase Cases[] = {
      {"good", "# rows\nconfig 5\nrow A B \xC3\x84\r\nrow 1\n", "label_height 20\nkey 11223344\ntext FFFFFFFF\n", true,
       true},
      {"unknown word", "config 5\nrows A\n", "colour 11223344\n", false, false},
      {"config past 11", "config 12\nrow A\n", "label_height 3\n", false, false},
      {"row before config", "row A\n", "key 1122334\n", false, false},
      {"seventeen keys", "config 5\nrow A B C D E F G H I J K L M N O P Q\n", "key 112233445\n", false, false},
      {"seven rows", "config 5\nrow A\nrow A\nrow A\nrow A\nrow A\nrow A\nrow A\n", "key 1122334G\n", false, false},
      {"two-character key", "config 5\nrow AB\n", "text\n", false, false},
      {"zero byte", std::string("config 5\nrow A\0\n", 15), std::string("key 11223344\0", 13), false, false},
      {"config twice", "config 5\nrow A\nconfig 5\nrow B\n", "label_height 99999\n", false, false},
      {"empty", "", "", false, true},
  };
  for (const tCase& rCase : Cases) {
    SCOPED_TRACE(rCase.m_pName);
    s_Reports.clear();
    // The resources point into these strings, so they are mutable copies declared before the
    // objects that use them and destroyed after them.
    std::string Rows = rCase.m_Rows, Look = rCase.m_Look;
    lyt::ArcResourceLink Arc;
    Arc.Set(Rows.data(), static_cast<uint32_t>(Rows.size()), "arc");
    lyt::ResFont Font;
    Font.SetResource(Look.data(), static_cast<uint32_t>(Look.size()));
    lyt::FontRefLink FontLink;
    FontLink.Set("WiiBitmapFontType1.brfnt", &Font);
    lyt::MultiArcResourceAccessor Accessor;
    Accessor.Attach(&Arc);
    Accessor.RegistFont(&FontLink);
    Open(&Accessor);
    // Key 2 is the third key of the first row, which in the good file is the bytes C3 84, U+00C4.
    // Any other code there means the built-in rows are in use.
    const bool bCustomRow = m_pKit->getKey(2).m_Code == 0x00C4;
    EXPECT_EQ(bCustomRow, rCase.m_bRowsRead);
    // The empty look file counts as read but sets no height, so 20 is expected only where both
    // flags are true.
    EXPECT_EQ(m_pKit->getLabelHeight() == 20.0f, rCase.m_bRowsRead && rCase.m_bLookRead);
    // One report for each refused file: none for the good case, one for the empty case and two for
    // the others.
    EXPECT_EQ(static_cast<int32_t>(s_Reports.size()),
              (rCase.m_bRowsRead ? 0 : 1) + (rCase.m_bLookRead ? 0 : 1));
    // The kit must go before this round's accessor, font and strings do. The null keeps TearDown
    // from deleting it a second time.
    delete m_pKit;
    m_pKit = nullptr;
  }
  // No files at all: the built-in rows and look, with a report each.
  s_Reports.clear();
  Open();
  EXPECT_EQ(m_pKit->getKey(0).m_Code, u'1');
  EXPECT_EQ(s_Reports.size(), 2u);
}

TEST_F(TextInputKit, DrawingGoesToTheSinkOnlyWhileOpen) {
  Sink Drawn;
  Open();
  m_pKit->draw();  // no sink: nothing
  textinput::SetDrawSink(&Drawn);
  Type("Hi");
  m_pKit->draw();
  // The count exceeds one rectangle per key, so more than the keys is drawn.
  EXPECT_GT(Drawn.m_Rects, m_pKit->getKeyCount());
  // Fatal on failure, because the next line reads element 0. The typed text is expected there,
  // ahead of any other text.
  ASSERT_FALSE(Drawn.m_Texts.empty());
  EXPECT_EQ(Drawn.m_Texts[0], u"Hi");
  // The sink adds up over all draws, so a closed kit is checked by the total standing still, not
  // by a zero.
  const int32_t Rects = Drawn.m_Rects;
  m_pKit->changeState(1);
  m_pKit->draw();
  EXPECT_EQ(Drawn.m_Rects, Rects);
}

}  // namespace
