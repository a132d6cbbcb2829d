// Releasing every screen that a description load made in a group of its own:
// the screen tree of the group first, then each screen still left in it (a
// screen found again by a later "loadscreen" holds a count of its own),
// stopping at the first one already marked for release.
#pragma once

class tQFAssetGroup;

void MenuScreens_ReleaseAll(tQFAssetGroup* pGroup);
