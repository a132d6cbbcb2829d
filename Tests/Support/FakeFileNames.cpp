// Stand-in for the file module's name helper until that module exists.
// Linked only into tests.
#include <cstring>

// "name.ext" when the name holds no '.', else a copy of the name.
void QFFile_AddExtension(const char* pFilename, const char* pExtension, char* pResult) {
  std::strcpy(pResult, pFilename);
  if (std::strchr(pFilename, '.')) return;
  std::strcat(pResult, ".");
  std::strcat(pResult, pExtension);
}
