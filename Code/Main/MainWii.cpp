// The console half of the game's start-up (see MainWii.h).
#include "Main/MainWii.h"

#include "QFCallBack/QFCallBack.h"
#include "QFFile/QFFile.h"
#include "QFFont/QFFont.h"
#include "QFScreen/MSScreen.h"
#include "QFScreen/MSScreenHomeMenu.h"
#include "QFSys/QFSys.h"
#include "XQMem/XQMem.h"

// The built-in default font and its glyph package: generated from the sample
// disc's copies of this build's default font, 32-byte aligned.
extern const uint8_t s_DefaultFntData[];
extern const uint32_t s_DefaultFntData_Size;
extern const uint8_t s_DefaultAstData[];
extern const uint32_t s_DefaultAstData_Size;

namespace {

// The disc-error texts, in the screen module's order: [0] no disc, [1] wrong
// disc, [2] the disc cannot be read, [3] fatal error.  Byte strings in
// Latin-1: the screen module turns the high characters into the font's own
// codes when it draws them.  A hex escape swallows every hex digit after it,
// so an accented letter followed by one of a-f ends its string piece.
const char* s_DiskErrorEnglishGB[tMainWii::NUM_DISK_ERROR_TEXTS] = {
    "Please insert the Orbian disc.",
    "Please insert the Orbian disc.",
    "The disc could not be read.\n"
    "Please read the console's Operations Manual for more information.",
    "An error has occurred.\n"
    "Press the Eject Button, remove the disc and turn the power off. "
    "Please read the console's Operations Manual for more information.",
};

const char* s_DiskErrorEnglishUS[tMainWii::NUM_DISK_ERROR_TEXTS] = {
    "Please insert the Orbian Disc.",
    "Please insert the Orbian Disc.",
    "The Disc could not be read.\n"
    "Please refer to the console's Operations Manual for more information.",
    "An error has occurred.\n"
    "Press the EJECT Button, remove the Disc and turn the power off. "
    "Please refer to the console's Operations Manual for more information.",
};

const char* s_DiskErrorGerman[tMainWii::NUM_DISK_ERROR_TEXTS] = {
    "Bitte lege die Orbian-Disc ein.",
    "Bitte lege die Orbian-Disc ein.",
    "Die Disc kann nicht gelesen werden.\n"
    "Weitere Informationen findest du in der Bedienungsanleitung der Konsole.",
    "Ein Fehler ist aufgetreten.\n"
    "Dr\xFC"
    "cke den Auswurfknopf, entnimm die Disc und schalte die Konsole aus. "
    "Weitere Informationen findest du in der Bedienungsanleitung der Konsole.",
};

const char* s_DiskErrorFrench[tMainWii::NUM_DISK_ERROR_TEXTS] = {
    "Veuillez ins\xE9rer le disque Orbian.",
    "Veuillez ins\xE9rer le disque Orbian.",
    "Impossible de lire le disque.\n"
    "Veuillez consulter le mode d'emploi de la console pour plus d'informations.",
    "Une erreur est survenue.\n"
    "Appuyez sur le bouton d'\xE9"
    "jection, retirez le disque et \xE9teignez la console. "
    "Veuillez consulter le mode d'emploi de la console pour plus d'informations.",
};

const char* s_DiskErrorSpanish[tMainWii::NUM_DISK_ERROR_TEXTS] = {
    "Inserta el disco de Orbian.",
    "Inserta el disco de Orbian.",
    "No se puede leer el disco.\n"
    "Consulta el manual de instrucciones de la consola para m\xE1s informaci\xF3n.",
    "Se ha producido un error.\n"
    "Pulsa el bot\xF3n de expulsi\xF3n, retira el disco y apaga la consola. "
    "Consulta el manual de instrucciones de la consola para m\xE1s informaci\xF3n.",
};

// Italian's wrong-disc text differs from its no-disc text only by the final
// full stop.
const char* s_DiskErrorItalian[tMainWii::NUM_DISK_ERROR_TEXTS] = {
    "Inserisci il disco di Orbian.",
    "Inserisci il disco di Orbian",
    "Impossibile leggere il disco.\n"
    "Per ulteriori informazioni consulta il manuale di istruzioni della console.",
    "Si \xE8 verificato un errore.\n"
    "Premi il pulsante di espulsione, rimuovi il disco e spegni la console. "
    "Per ulteriori informazioni consulta il manuale di istruzioni della console.",
};

const char* const* s_ppDiskErrorMessages = nullptr;

// The memory paths of the built-in font and package.
char s_DefaultFntPath[QFFILE_MEMPATH_LENGTH];
char s_DefaultAstPath[QFFILE_MEMPATH_LENGTH];

// The default font's file names, served from the built-in data while the
// font module starts.  The release build's default font is the one it sets;
// the development build keeps the font module's own.
#if ORBIAN_RELEASE_BUILD
constexpr const char* DEFAULT_FONT = "fonts\\header_480";
constexpr float DEFAULT_FONT_SCALE = 0.5f;
const char* s_RemapPairs[] = {"fonts\\header_480.fnt", s_DefaultFntPath, "fonts\\header_480.ast", s_DefaultAstPath,
                              nullptr, nullptr};
#else
const char* s_RemapPairs[] = {"vantrel\\def_font.fnt", s_DefaultFntPath, "vantrel\\def_font.ast", s_DefaultAstPath,
                              nullptr, nullptr};
#endif

#if ORBIAN_RELEASE_BUILD
// The heap bits of the Home menu's claims: heap 0.
constexpr int32_t HOME_MENU_HEAP = XQMem_Heap(0);
static_assert(HOME_MENU_HEAP == 0x10);
#endif

// Characters the font module's arrays hold after the console glue starts it.
constexpr int32_t GLUE_FONT_CHARACTERS = 512;

// The English wording by territory: no locality is set when the early hook
// runs, so the console's territory decides.
const char* const* EnglishTable() {
  return QFSys_GetTerritory() == QFSYS_AMERICA ? s_DiskErrorEnglishUS : s_DiskErrorEnglishGB;
}

}  // namespace

void tMainWii::Initialise() {
#if ORBIAN_RELEASE_BUILD
  // The Home menu's file buffers go to the main heap (the driver's own
  // default is the second arena); set first, before the engine's start-up
  // loads the menu's files.
  MSScreenHomeMenu_SetHeap(HOME_MENU_HEAP);
#endif
  const char* const* ppTable = nullptr;
  switch (QFSys_GetLanguage()) {
    case QFSYS_GERMAN:
      ppTable = s_DiskErrorGerman;
      break;
    case QFSYS_FRENCH:
      ppTable = s_DiskErrorFrench;
      break;
    case QFSYS_SPANISH:
      ppTable = s_DiskErrorSpanish;
      break;
    case QFSYS_ITALIAN:
      ppTable = s_DiskErrorItalian;
      break;
    default:
      ppTable = EnglishTable();
      break;
  }
  s_ppDiskErrorMessages = ppTable;
  MSScreen_SetDiskErrorMessages(const_cast<const char**>(ppTable));
  g_QFCB_MountExtendedFileSystems.AddFn(OnFileSystemMounted, nullptr);
}

int32_t tMainWii::OnFileSystemMounted(void*, void*) {
#if ORBIAN_RELEASE_BUILD
  QFFont_SetDefault(DEFAULT_FONT, DEFAULT_FONT_SCALE);
#endif
  // The paths register the program's ranges with the memory file systems,
  // which serve only ranges they know.
  QFFile_CreateMemPath(s_DefaultFntData, static_cast<int32_t>(s_DefaultFntData_Size), s_DefaultFntPath);
  QFFile_CreateMemPath(s_DefaultAstData, static_cast<int32_t>(s_DefaultAstData_Size), s_DefaultAstPath);
  QFFile_SetupNameRemapping(s_RemapPairs, false);
  QFFont_Initialise(GLUE_FONT_CHARACTERS);
  QFFile_SetupNameRemapping(nullptr, false);
#if ORBIAN_RELEASE_BUILD
  MSScreenHomeMenu_SetActivateCallback(StopWiiHomeMenuOpenCallback, nullptr);
#endif
  return 0;
}

bool tMainWii::StopWiiHomeMenuOpenCallback(void*) { return false; }

const char* const* tMainWii::GetDiskErrorMessages() { return s_ppDiskErrorMessages; }

const char* const* tMainWii::GetDefaultFontRemapping() { return s_RemapPairs; }
