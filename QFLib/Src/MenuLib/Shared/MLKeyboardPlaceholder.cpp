// Placeholder of the on-screen keyboard until it is built: it never opens,
// keys type nothing, and an edited text keeps room for the longer of its two
// caret texts.
#include "MenuLib/MLKeyboard.h"

namespace {
// The characters of the longer caret text.
constexpr int32_t CARET_NAME_LENGTH = 22;
}  // namespace

void tMLKeyboard::Initialise() {}

void tMLKeyboard::Open(tMLBaseControl*, tMLBaseControl*, tAction, int32_t, void*) {}

void tMLKeyboard::Key(tMLBaseControl*, tMLBaseControl*, tAction, int32_t, void*) {}

int32_t tMLKeyboard::CaretNameLength() { return CARET_NAME_LENGTH; }
