// The yes/no dialog's texts and callback numbers, which the game flow and the
// profile screen set before they open the dialog.
#include "QFDebug/QFDebug.h"
#include "QFFont/QFFontEncoding.h"
#include "Screen/ScreenYesNoDialog.h"

// Prepares the dialog before it opens, by filling its fixed text buffers and giving each callback
// asset a small number to pass as the open parameter. Reset comes first, since it also empties the
// button texts.
void tScreenYesNoDialog::Reset(const char* pTitle, const char* pText) {
  for (char* pButton : m_Button) pButton[0] = 0;
  m_Title[0] = 0;
  m_Text[0] = 0;
  if (pTitle) QFFont_EncodeStringNCopy(m_Title, pTitle, TITLE_SIZE);
  if (pText) QFFont_EncodeStringNCopy(m_Text, pText, TEXT_SIZE);
  Refresh();
}

void tScreenYesNoDialog::SetButtonOneText(const char* pText) {
  QFFont_EncodeStringNCopy(m_Button[0], pText ? pText : "", BUTTON_SIZE);
  Refresh();
}

void tScreenYesNoDialog::SetButtonTwoText(const char* pText) {
  QFFont_EncodeStringNCopy(m_Button[1], pText ? pText : "", BUTTON_SIZE);
  Refresh();
}

// The number is the slot plus one: with A in slot 0, a new B gets 2 and A asked again still gets
// 1. A null callback or a full table gives 0.
int32_t tScreenYesNoDialog::CallbackToParam(tMLSelectFunc* pFn) {
  if (!pFn) return 0;
  for (int32_t i = 0; i < MAX_CALLBACKS; ++i)
    if (m_pCallbacks[i] == pFn) return i + 1;
  for (int32_t i = 0; i < MAX_CALLBACKS; ++i) {
    if (!m_pCallbacks[i]) {
      pFn->IncRef();
      m_pCallbacks[i] = pFn;
      return i + 1;
    }
  }
  QFFAIL("6;Too many dialog callbacks: no number is free");
  return 0;
}
