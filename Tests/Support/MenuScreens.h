// Releasing every screen that a description load made in a group of its own:
// the screen tree of the group first, then each screen still left in it (a
// screen found again by a later "loadscreen" holds a count of its own),
// stopping at the first one already marked for release.
#pragma once

class tQFAssetGroup;

void MenuScreens_ReleaseAll(tQFAssetGroup* pGroup);

class tMenuLib;
// Closing what the screen history opened, dropping its entries, then closing
// every screen still open in the library.
void MenuScreens_CloseAll(tMenuLib* pLib);

class tMLScreen;
class tMLBaseControl;
// A stand-in screen made in code in the asset group of that path, with a
// root control (*ppRoot, the caller's to delete after releasing the screen),
// marked as a screen whose description was read, so the history can show
// it.  The thread's group is the root group again afterwards.
tMLScreen* MenuScreens_MakeStandIn(const char* pGroup, const char* pName, tMLBaseControl** ppRoot);
