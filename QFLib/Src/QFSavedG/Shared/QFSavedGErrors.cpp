// The save-data layer's error tables: detailed errors, their simple codes and
// debug lines, and the translations from platform results and simple codes.
#include "QFSavedG/QFSavedG.h"

namespace {

// One detailed error's coarse code and its debug text. A null text, as in the success row, prints
// nothing.
struct tErrorRow {
  QFSavedG_Error m_Simple;
  const char* m_pDebugLine;
};

// Indexed by QFSavedG_ErrorEx.
constexpr tErrorRow s_ErrorTable[] = {
    {QFSavedG_NoError, nullptr},
    {QFSavedG_Failure, "QFSavedG: Unknown Failure\n"},
    {QFSavedG_Failure, "QFSavedG: WRONGDEVICE\n"},
    {QFSavedG_NoCard, "QFSavedG: NOCARD\n"},
    {QFSavedG_NoFile, "QFSavedG: NOFILE\n"},
    {QFSavedG_FileInvalid, "QFSavedG: IOERROR\n"},
    {QFSavedG_CardNotFormatted, "QFSavedG: BROKEN\n"},
    {QFSavedG_FileInvalid, "QFSavedG: EXIST\n"},
    {QFSavedG_InsufficientNodes, "QFSavedG: NOENT\n"},
    {QFSavedG_InsufficientSpace, "QFSavedG: INSSPACE\n"},
    {QFSavedG_FileInvalid, "QFSavedG: NOPERM\n"},
    {QFSavedG_InsufficientSpace, "LIMIT\n"},
    {QFSavedG_Failure, "QFSavedG: FATAL_ERROR\n"},
    {QFSavedG_Failure, "QFSavedG: UNKNOWN_ERROR\n"},
};
constexpr int32_t s_ErrorCount = static_cast<int32_t>(sizeof(s_ErrorTable) / sizeof(s_ErrorTable[0]));
// The assert checks the number of rows but not their order, so a new detailed error needs its row
// at the position of its enum value.
static_assert(s_ErrorCount == QFSavedG_ErrorEx_Unknown + 1, "one row per detailed error");

}  // namespace

// Several detailed errors share one simple code: the IOERROR, EXIST and NOPERM rows all give
// FileInvalid. A caller who must tell them apart needs the detailed code.
QFSavedG_Error QFSavedG_SimpleError(QFSavedG_ErrorEx ErrorEx) {
  if (ErrorEx < 0 || ErrorEx >= s_ErrorCount) return QFSavedG_Failure;  // treated as Failure
  return s_ErrorTable[ErrorEx].m_Simple;
}

const char* QFSavedG_ErrorDebugLine(QFSavedG_ErrorEx ErrorEx) {
  // A value outside the table borrows the Failure row's text, in step with QFSavedG_SimpleError,
  // so it still prints something.
  if (ErrorEx < 0 || ErrorEx >= s_ErrorCount) return s_ErrorTable[QFSavedG_ErrorEx_Failure].m_pDebugLine;
  return s_ErrorTable[ErrorEx].m_pDebugLine;
}

// Only 0 counts as success here. Byte counts and seek positions are positive and would fall to the
// default as a Failure, so the caller has to turn them into 0 first.
QFSavedG_ErrorEx QFSavedG_ErrorFromNAND(int32_t Result) {
  switch (Result) {
    case 0:
      return QFSavedG_ErrorEx_Success;
    case -1:
      return QFSavedG_ErrorEx_NoPerm;
    case -4:
      return QFSavedG_ErrorEx_Broken;
    case -5:
    case -15:
      return QFSavedG_ErrorEx_IOError;
    case -6:
      return QFSavedG_ErrorEx_Exist;
    case -8:
    case -14:
    case -128:
      return QFSavedG_ErrorEx_FatalError;
    case -9:
      return QFSavedG_ErrorEx_InsSpace;
    case -10:
      return QFSavedG_ErrorEx_Limit;
    case -11:
      return QFSavedG_ErrorEx_NoEnt;
    case -12:
      return QFSavedG_ErrorEx_NoFile;
    case -64:
      return QFSavedG_ErrorEx_Unknown;
    default:  // -2, -3, -7, -13 and anything else
      return QFSavedG_ErrorEx_Failure;
  }
}

// The simple code is the index into the table, apart from InsufficientNodes, which lies beyond its
// end and is tested first. The mapping is no exact inverse of QFSavedG_SimpleError: codes 6 and 8
// both become FatalError. On false, rErrorEx is left untouched.
bool QFSavedG_ErrorFromSimple(uint32_t Error, QFSavedG_ErrorEx& rErrorEx) {
  static constexpr QFSavedG_ErrorEx s_FromSimple[] = {
      QFSavedG_ErrorEx_Success,  QFSavedG_ErrorEx_NoCard,     QFSavedG_ErrorEx_Broken,
      QFSavedG_ErrorEx_NoFile,   QFSavedG_ErrorEx_IOError,    QFSavedG_ErrorEx_InsSpace,
      QFSavedG_ErrorEx_FatalError, QFSavedG_ErrorEx_Failure,  QFSavedG_ErrorEx_FatalError,
  };
  if (Error == QFSavedG_InsufficientNodes) {
    rErrorEx = QFSavedG_ErrorEx_NoEnt;
    return true;
  }
  if (Error >= sizeof(s_FromSimple) / sizeof(s_FromSimple[0])) return false;  // 9 and above 10
  rErrorEx = s_FromSimple[Error];
  return true;
}
