#include "Support/FuzzFileLayer.h"

#include "Platform/DVD.h"
#include "QFDebug/QFDebug.h"
#include "QFFile/QFFile.h"

namespace {
void QuietReport(const char*, int32_t, const char*, const char*, int32_t*, tAssertLevel) {}
void QuietPrint(const char*) {}
}  // namespace

void FuzzFileLayer_Start(const TempFolder& Root) {
  QFDebug_SetReportHook(QuietReport);
  QFDebug_SetPrintHook(QuietPrint);
  Root.MakeFolder("disc");
  Root.MakeFolder("out");
  HostDVDSetFolders(Root / "disc", Root / "out");
  QFFile_Initialise();
}
