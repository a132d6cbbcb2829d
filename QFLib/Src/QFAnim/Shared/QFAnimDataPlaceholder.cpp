// Placeholder of the animation data until the module exists: an animation
// has no frames, skeleton, locator track or events; a display frame builds
// nothing, shows every node (visibility 255) and weighs no morph targets;
// no tree or group is ever found.
#include "QFAnim/QFAnim.h"
#include "QFAnim/QFAnimTree.h"
#include "QFAnim/QFDisplayFrame.h"

// Gives the identity transform whatever the time passed in: no offset, a unit quaternion with its
// 1 in the last component, and scale 1 on three axes. Zeros in the quaternion or the scale would
// not be neutral.
void msnodedata::GetPRS(float, tQFRotTransScale& rOut) const {
  rOut.m_Position = qfvector(0.0f, 0.0f, 0.0f, 0.0f);
  rOut.m_Rotation = qfquat{0.0f, 0.0f, 0.0f, 1.0f};
  rOut.m_Scale = qfvector(1.0f, 1.0f, 1.0f, 0.0f);
}

int32_t tQFAnimSkel::NumRoots() const { return 0; }
int32_t tQFAnimSkel::NumNodes() const { return 0; }
const msnode* tQFAnimSkel::RootNode(int32_t) const { return nullptr; }
uint16_t tQFAnimSkel::RootOffset(int32_t) const { return 0; }
int32_t tQFAnimSkel::RootSize(int32_t) const { return 0; }

// Returns -1 because 0 would read as the first event's index.
int32_t tQFAnimEventTrack::GetEventIndex(float, float) const { return -1; }

int32_t tQFAnim::NumFrames() const { return 0; }
// With a rate of zero, 1 / Fps() is infinite, so a caller must test the rate or the frame count
// before dividing.
float tQFAnim::Fps() const { return 0.0f; }
uint32_t tQFAnim::Flags() const { return 0; }
int32_t tQFAnim::ID() const { return -1; }
float tQFAnim::Event1Frame() const { return -1.0f; }
float tQFAnim::Event2Frame() const { return -1.0f; }
const tQFAnimSkel* tQFAnim::Skeleton() const { return nullptr; }
int32_t tQFAnim::NumNodes() const { return 0; }
int32_t tQFAnim::NumRoots() const { return 0; }
const msnodedata* tQFAnim::GetCLocAnim() const { return nullptr; }
int32_t tQFAnim::GetNumEventTracks() const { return 0; }
const tQFAnimEventTrack* tQFAnim::GetEventTrack(int32_t) const { return nullptr; }
// Hands the frame back unadvanced and never writes the reference argument, so the caller must set
// that variable before the call.
float tQFAnim::NextFrame(float Frame, float, uint32_t&) const { return Frame; }

// One static instance shared by all users, constructed during static initialisation.
tQFDisplayFrame tQFDisplayFrame::m_WorkingFrame;
tQFDisplayFrame::tQFDisplayFrame() : m_pMorph(nullptr), m_bFlip(false) {}
tQFDisplayFrame::~tQFDisplayFrame() {}
void tQFDisplayFrame::Initialise(int32_t, int32_t) {}
void tQFDisplayFrame::Release() {}
void tQFDisplayFrame::Build(const tQFAnim*, float, const uint32_t*) {}
void tQFDisplayFrame::Blend(tQFDisplayFrame*, tQFDisplayFrame*, tQFDisplayFrame*, float, const float*, const void*) {}
void tQFDisplayFrame::SetPosition(const qfvector&, const qfvector&) {}
void tQFDisplayFrame::SetPosition(const qfvector&, const qfquat&) {}
void tQFDisplayFrame::SetPosition(const msmatrix&) {}
// Writes no matrices: whatever the caller's array held before the call is still there afterwards.
void tQFDisplayFrame::BuildMatrixStack(msmatrix**, const float*) {}
uint8_t tQFDisplayFrame::Visibility(int32_t) const { return 255; }

tQFAnimGroup::tQFAnimGroup() {}
tQFAnimGroup::~tQFAnimGroup() {}
// The second argument is ignored, so a failed search returns null without an assert and the caller
// has to test the result.
tQFAnimGroup* tQFAnimGroup::Get(const char*, bool) { return nullptr; }
int32_t tQFAnimGroup::NumAnims() { return 0; }
tQFAnim* tQFAnimGroup::GetAnim(int32_t) { return nullptr; }
tQFAnimTree* tQFAnimTree::Find(const char*) { return nullptr; }
