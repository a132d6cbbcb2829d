// Placeholder of the content service's release until the release build's
// downloaded content exists: there is never a package to close.
#include "QFSys/QFLive.h"

void tQFContent::Release() {}
