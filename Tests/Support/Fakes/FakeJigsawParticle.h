// Fake of the jigsaw's success sparks until they are built (links in place of
// their placeholder): every call is recorded, with its arguments, among the
// slide presentation fake's calls (FakeSlide_State().m_Calls).
#pragma once

#include "Support/Fakes/FakeSlidePresentation.h"
