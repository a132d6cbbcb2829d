// The file layouts of the sound definition file ("Vantrel/WII.QFF") and of
// sound blocks (".EID"), shared by the engine's reader and the tools' writer.
//
// Every field is a 32-bit word in the file's byte order, which the first four
// bytes tell: the magic reads forwards (big-endian) or backwards (little-
// endian).  Offsets count from the file's first byte; names and string values
// are zero-terminated texts anywhere in the file.
//
//   definition file: header (16) | type records (16 each) ... variable blocks
//   variable block:  header (16) | variable records (16 each)
//   sound block:     header (20) | effect records (20 each) ... variable blocks
#pragma once

#include <cstdint>

// A four-character id as the engine compares it: 'V','O','L',0 is 0x564F4C00.
constexpr uint32_t QFSnd_FourCC(char A, char B, char C, char D) {
  return (uint32_t(uint8_t(A)) << 24) | (uint32_t(uint8_t(B)) << 16) | (uint32_t(uint8_t(C)) << 8) | uint8_t(D);
}

constexpr uint32_t QFSND_MAGIC_QFF = QFSnd_FourCC('Q', 'F', 'F', 0);
constexpr uint32_t QFSND_MAGIC_EID = QFSnd_FourCC('E', 'I', 'D', 0);
constexpr uint32_t QFSND_TAG_TYPE = QFSnd_FourCC('T', 'Y', 'P', 'E');
constexpr uint32_t QFSND_TAG_VARS = QFSnd_FourCC('V', 'A', 'R', 'S');
constexpr int32_t QFSND_VERSION = 1;
static_assert(QFSND_MAGIC_QFF == 0x51464600 && QFSND_MAGIC_EID == 0x45494400);
static_assert(QFSND_TAG_TYPE == 0x54595045 && QFSND_TAG_VARS == 0x56415253);

// Module ids (a type's id names the module that plays it).
constexpr uint32_t QFSND_ID_MCS = QFSnd_FourCC('M', 'C', 'S', 0);  // sample streams
constexpr uint32_t QFSND_ID_OGG = QFSnd_FourCC('O', 'G', 'G', 0);  // Ogg Vorbis
// Attribute ids the modules receive.
constexpr uint32_t QFSND_ATTR_VOL = QFSnd_FourCC('V', 'O', 'L', 0);
constexpr uint32_t QFSND_ATTR_MIND = QFSnd_FourCC('M', 'I', 'N', 'D');
constexpr uint32_t QFSND_ATTR_MAXD = QFSnd_FourCC('M', 'A', 'X', 'D');
constexpr uint32_t QFSND_ATTR_RMOT = QFSnd_FourCC('R', 'M', 'O', 'T');
constexpr uint32_t QFSND_ATTR_FREQ = QFSnd_FourCC('F', 'R', 'E', 'Q');
static_assert(QFSND_ATTR_VOL == 0x564F4C00);

// Variable flags.
constexpr uint32_t QFSND_VAR_READONLY = 0x04;
constexpr uint32_t QFSND_VAR_TOMODULE = 0x10;  // sent to the module whenever it changes
constexpr uint32_t QFSND_VAR_STRING = 0x20;
constexpr uint32_t QFSND_VAR_DEPEND_A = 0x40;  // carried, no behaviour
constexpr uint32_t QFSND_VAR_DEPEND_B = 0x80;
// Set by the loader only: an effect's variable that overrides the type slot
// held in the top 8 bits.
constexpr uint32_t QFSND_VAR_OVERRIDE = 0x100;
constexpr uint32_t QFSND_VAR_SLOT_SHIFT = 24;
// What a file may set: the loader's bits are cleared on reading.
constexpr uint32_t QFSND_VAR_FILE_MASK = ~(QFSND_VAR_OVERRIDE | (0xFFu << QFSND_VAR_SLOT_SHIFT));

// A handle holds at most this many variable values.
constexpr int32_t QFSND_MAX_SLOTS = 31;
// The five variables every type begins with, in this order (their slots).
enum : int32_t { QFSND_SLOT_VOL = 0, QFSND_SLOT_VOLCHAN, QFSND_SLOT_VOLSCALE, QFSND_SLOT_MINDIST, QFSND_SLOT_MAXDIST };

// Record layouts: sizes and field offsets in bytes.
namespace QFSndFile {
// Definition file header.
constexpr int32_t QFF_MAGIC = 0, QFF_VERSION = 4, QFF_PADDING = 8, QFF_NUMTYPES = 12, QFF_HEADER = 16;
// Type record.
constexpr int32_t TYPE_TAG = 0, TYPE_ID = 4, TYPE_MODULE = 8, TYPE_VARS = 12, TYPE_RECORD = 16;
// Variable block header.
constexpr int32_t VARS_TAG = 0, VARS_COUNT = 4, VARS_PADDING = 8, VARS_HEADER = 16;
// Variable record.
constexpr int32_t VAR_NAME = 0, VAR_FLAGS = 4, VAR_ID = 8, VAR_VALUE = 12, VAR_RECORD = 16;
// Sound block header.
constexpr int32_t EID_MAGIC = 0, EID_VERSION = 4, EID_NEXT = 8, EID_SOUND = 12, EID_NUMEFFECTS = 16, EID_HEADER = 20;
// Effect record.
constexpr int32_t EFFECT_MODEFFECT = 0, EFFECT_NAME = 4, EFFECT_TYPE = 8, EFFECT_VARS = 12, EFFECT_CURHANDLE = 16,
                  EFFECT_RECORD = 20;
static_assert(QFF_HEADER == QFF_NUMTYPES + 4 && TYPE_RECORD == TYPE_VARS + 4 && VARS_HEADER == VARS_PADDING + 8 &&
              VAR_RECORD == VAR_VALUE + 4 && EID_HEADER == EID_NUMEFFECTS + 4 && EFFECT_RECORD == EFFECT_CURHANDLE + 4);
}  // namespace QFSndFile
