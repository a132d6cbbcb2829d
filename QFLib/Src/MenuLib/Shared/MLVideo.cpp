// The movie control: construction, path, bindings, the shared streams and
// their playing list, the per-frame poll, drawing, copies and the "video"
// element.
#include "MenuLib/MLVideo.h"

#include <cstdio>
#include <cstring>
#include <strings.h>

#include "MenuLib/MLAnim.h"
#include "MenuLib/MLDS.h"
#include "MenuLib/MLStyle.h"
#include "MenuLib/MLXML.h"
#include "MenuLib/MenuLib.h"
#include "QFAsset/QFAssetGroupKeeper.h"
#include "QFAsset/QFAssetPool.h"
#include "QFBitmap/QFBitmap.h"
#include "QFDebug/QFDebug.h"
#include "XQMem/XQMem.h"

namespace {

constexpr uint32_t DEFAULT_COLOUR = 0xFFFFFFFF;
// The frame bitmap: a 32-bit RGBA run-time bitmap.
constexpr int32_t FRAME_BITMAP_FORMAT = 2;

// The attribute of each binding, in the order the reader applies them.
struct tBindingAttribute {
  // The XML attribute name passed to FindAttribute in ParseXML.
  const char* m_pName;
  tMLVideo::tVarName m_Var;
};
// ParseXML walks this table and hands each attribute that is present to SetVideoVariable, so a new
// binding needs a row here as well as a case there. "VideoState" is meant to name a variable: text
// that resolves to none has no literal meaning and ends in the default case, which reports it.
const tBindingAttribute s_BindingAttributes[] = {
    {"VideoSubSet", tMLVideo::VAR_SUBSET}, {"VideoOverride", tMLVideo::VAR_OVERRIDE_ASPECT},
    {"Path", tMLVideo::VAR_VIDEO},         {"VideoCol", tMLVideo::VAR_COLOUR},
    {"VideoState", tMLVideo::VAR_STATE},
};

}  // namespace

// Read by PollOwner on each poll of a stream that is not finished, so it holds or resumes a movie
// without touching the playing list.
bool tMLVideo::m_sbPauseAll = false;

// The head is a sentinel without a video of its own, so walks start at GetNext() and an empty list
// yields null at once.
tMLVideo::tPlayingEntry& tMLVideo::GetRunningVideos() {
  // Built on first use: controls made by other static objects may already
  // use it.
  static tPlayingEntry s_Head;
  return s_Head;
}

// The pointers and binding arrays must be null before the body runs, because Init calls
// ReleaseStream and ClearVariable, which read them and give back whatever they find. Init gets
// false since the base constructor has already been handed the style.
tMLVideo::tMLVideo(const char* pName, tMLStyle* pStyle)
    : tMLBaseControl(pName, pStyle, VIDEO, true),
      m_pStream(nullptr),
      m_pReferences(nullptr),
      m_pBitmap(nullptr),
      m_pVideoBitmapQueue(nullptr),
      m_Loop(true),
      m_Audio(true),
      m_IgnoreStreamDueToError(false),
      m_Aspect(ASPECT_LETTERBOX),
      m_Looped(0),
      m_State(STATE_UNSET),
      m_LastFrameTime(0),
      m_pDS{},
      m_pVariable{},
      m_SubSet{},
      m_OverrideAspect(0.0f),
      m_RGBA(DEFAULT_COLOUR),
      m_VideoPath{} {
  Init(pStyle, false);
}

// Playing-list entries hold a plain pointer to their video, so the entry has to go before the
// object does; ReleaseResources sees to that through ReleaseStream. The data sources of the
// bindings are counted references and are given back afterwards.
tMLVideo::~tMLVideo() {
  // The virtual slot of a destructor is this class's own.
  ReleaseResources();
  for (int32_t v = 0; v < VAR_MAX; ++v) ClearVariable(static_cast<tVarName>(v));
}

// Brings the control back to its defaults, dropping stream, bitmap and bindings first.
// ReleaseStream runs while the old path is still in place because its debug output names that
// path. m_State keeps its value.
void tMLVideo::Init(tMLStyle* pStyle, bool Recurse) {
  if (Recurse) tMLBaseControl::Init(pStyle);
  ReleaseStream();
  for (int32_t v = 0; v < VAR_MAX; ++v) ClearVariable(static_cast<tVarName>(v));
  m_Loop = true;
  m_Audio = true;
  m_IgnoreStreamDueToError = false;
  m_Aspect = ASPECT_LETTERBOX;
  m_Looped = 0;
  m_LastFrameTime = 0;
  m_SubSet.Set(0.0f, 0.0f, 1.0f, 1.0f);
  m_OverrideAspect = 0.0f;
  m_RGBA = DEFAULT_COLOUR;
  m_VideoPath[0] = '\0';
}

// Accepts null, and returns null for a control of another type, so callers need just one test on
// the result.
tMLVideo* tMLVideo::Cast(tMLBaseControl* pCtrl) {
  return pCtrl && pCtrl->GetCtrlType() == VIDEO ? dynamic_cast<tMLVideo*>(pCtrl) : nullptr;
}

// Makes an empty control without a style; path, colour, bindings and aspect arrive through
// CopyFrom. Draw_Background copes with the missing style.
tMLBaseControl* tMLVideo::CreateCopy(const char* pName) {
  return new (XQMEM_NORMAL, __LINE__, __FILE__) tMLVideo(pName, nullptr);
}

// ---------------------------------------------------------------------------
// Path and bindings
// ---------------------------------------------------------------------------
void tMLVideo::FindPathBitmap() {
  // Looks the path up as an ordinary bitmap, which lets a path name a still picture instead of a
  // movie. The old reference goes back first, and an empty path or a failed search leaves
  // m_pBitmap null, which is the signal for the callers to try a stream.
  if (m_pBitmap) m_pBitmap->DecRef();
  m_pBitmap = nullptr;
  if (!m_VideoPath[0]) return;
  tQFAssetGroupKeeper Keeper(GetGroup());
  m_pBitmap = tQFBitmap::Find(m_VideoPath);
}

void tMLVideo::ShowBitmap(tQFBitmap* pBitmap) {
  // The new reference is taken before the old one is dropped: if both are the same bitmap, the
  // count cannot reach zero in between.
  if (pBitmap) pBitmap->IncRef();
  if (m_pBitmap) m_pBitmap->DecRef();
  m_pBitmap = pBitmap;
}

void tMLVideo::SetVideoPath(const char* pPath) {
  if (!pPath) pPath = "";
  if (std::strlen(pPath) > static_cast<size_t>(MAX_VIDEO_PATH)) {
    // The field holds MAX_VIDEO_PATH characters: a cut path would name another
    // movie, so the control shows none.
    QFFAILF("4;MLVideo control '%s': path of %d characters is longer than %d and is ignored", GetName(),
            static_cast<int32_t>(std::strlen(pPath)), MAX_VIDEO_PATH);
    pPath = "";
  }
  // SetTextFromData may pass the same path in each frame, and returning here keeps the running
  // stream from being restarted. It also keeps m_IgnoreStreamDueToError set, so a movie that
  // failed is not retried until the path changes. Case is ignored, as it is when ClaimStream looks
  // for a stream to share.
  if (strcasecmp(pPath, m_VideoPath) == 0) return;
  ReleaseStream();
  std::snprintf(m_VideoPath, sizeof(m_VideoPath), "%s", pPath);
  m_IgnoreStreamDueToError = false;
  FindPathBitmap();
}

// Only the data source is reference counted here; the variable pointer is used together with it,
// so the two are cleared as a pair.
void tMLVideo::ClearVariable(tVarName Name) {
  if (m_pDS[Name]) m_pDS[Name]->DecRef();
  m_pDS[Name] = nullptr;
  m_pVariable[Name] = nullptr;
}

// Text that names a variable becomes a live binding, which SetTextFromData reads later (or Poll
// writes, for the state). Other text is taken as a literal and applied at once. The previous
// binding is dropped in both cases.
void tMLVideo::SetVideoVariable(tVarName Name, const char* pText) {
  if (Name < 0 || Name >= VAR_MAX) return;
  ClearVariable(Name);
  if (!pText) pText = "";
  if (FindVar(pText, &m_pDS[Name], &m_pVariable[Name])) {
    // Poll writes the state only when it changes, so the variable is given the current value now;
    // otherwise it could keep a stale one for as long as the state stays the same.
    if (Name == VAR_STATE) m_pVariable[Name]->SetInteger(m_pDS[Name]->GetValues(), static_cast<int32_t>(m_State));
    return;
  }
  m_pDS[Name] = nullptr;
  m_pVariable[Name] = nullptr;
  switch (Name) {
    case VAR_SUBSET: {
      float Box[4];
      // The four numbers are fractions of the picture: "0,0,0.5,1" selects its left half. With
      // fewer than four readable numbers the previous sub-set stays.
      if (std::sscanf(pText, "%f,%f,%f,%f", &Box[0], &Box[1], &Box[2], &Box[3]) == 4)
        m_SubSet.Set(Box[0], Box[1], Box[2], Box[3]);
      break;
    }
    case VAR_OVERRIDE_ASPECT:
      std::sscanf(pText, "%f", &m_OverrideAspect);
      break;
    case VAR_VIDEO:
      SetVideoPath(pText);
      break;
    case VAR_COLOUR: {
      unsigned int Colour = 0;
      // The text is hexadecimal, so "80FF00FF" gives 0x80FF00FF. Unreadable text leaves the colour
      // alone.
      if (std::sscanf(pText, "%x", &Colour) == 1) m_RGBA = Colour;
      break;
    }
    default:
      QFFAILF("4;Unhandled case");
      break;
  }
}

uint32_t tMLVideo::GetDuration() const { return m_pStream ? m_pStream->GetLength() : 0; }

bool tMLVideo::IsStreamOpening() const { return m_pStream && m_pStream->GetState() == tQFFMV::WAITING; }

void tMLVideo::SetTextFromData(bool UpdateThisControl) {
  // The flag asks for one update: it is cleared here, and the forced update is passed on to the
  // base class as well.
  if (m_Flags & FLAG_TEXT_PENDING) {
    m_Flags &= ~FLAG_TEXT_PENDING;
    UpdateThisControl = true;
  }
  if (UpdateThisControl || GetUpdateTextPerFrame()) {
    // Null text from the variable counts as an empty path in SetVideoPath. VAR_STATE is absent
    // from this group because its value flows the other way, from Poll to the variable.
    if (m_pVariable[VAR_VIDEO] && m_pDS[VAR_VIDEO])
      SetVideoPath(m_pVariable[VAR_VIDEO]->GetString(m_pDS[VAR_VIDEO]->GetValues()));
    if (m_pVariable[VAR_COLOUR] && m_pDS[VAR_COLOUR])
      m_RGBA = static_cast<uint32_t>(m_pVariable[VAR_COLOUR]->GetInteger(m_pDS[VAR_COLOUR]->GetValues()));
    if (m_pVariable[VAR_SUBSET] && m_pDS[VAR_SUBSET])
      if (const tQF2DBox* pBox = m_pVariable[VAR_SUBSET]->GetQF2DBox(m_pDS[VAR_SUBSET]->GetValues()))
        m_SubSet = *pBox;
    if (m_pVariable[VAR_OVERRIDE_ASPECT] && m_pDS[VAR_OVERRIDE_ASPECT])
      m_OverrideAspect = m_pVariable[VAR_OVERRIDE_ASPECT]->GetFloat(m_pDS[VAR_OVERRIDE_ASPECT]->GetValues());
  }
  tMLBaseControl::SetTextFromData(UpdateThisControl);
}

// ---------------------------------------------------------------------------
// Streams and the playing list
// ---------------------------------------------------------------------------
bool tMLVideo::AddPlayingVideo(tMLVideo* pVideo) {
  tPlayingEntry* pEntry = new (XQMEM_NORMAL, __LINE__, __FILE__) tPlayingEntry;
  if (!pEntry) return false;
  pEntry->m_Data = pVideo;
  // Linking directly behind the head keeps the list ordered from newest to oldest.
  // RemovePlayingVideo depends on that order when it picks the heir.
  pEntry->LinkNodeAfter(GetRunningVideos());
  return true;
}

// Gives the control a stream, either borrowed from a listed video with the same path or newly
// opened. On success the control is on the playing list, and from then on ProcessPlayingVideos
// polls it. On failure m_pStream stays null.
void tMLVideo::ClaimStream() {
  if (std::strstr(m_VideoPath, "gallery")) {
    QFDebug_Printf("MLVideo hack: Assuming \"%s\" isn't a video\n", m_VideoPath);
    // Reuses the error flag to block the stream; SetVideoPath lifts it when the path changes.
    m_IgnoreStreamDueToError = true;
  }
  if (!m_VideoPath[0] || m_IgnoreStreamDueToError) return;

  for (tPlayingEntry* p = GetRunningVideos().GetNext(); p; p = p->GetNext()) {
    tMLVideo* pOther = p->m_Data;
    if (pOther == this || !pOther->m_pStream || strcasecmp(pOther->m_VideoPath, m_VideoPath) != 0) continue;
    // A borrower has m_pReferences set, an owner has it null; Poll tells the two apart by this.
    // The borrower gets the stream as it was opened, so its own loop and audio settings have no
    // effect on it.
    m_pReferences = pOther;
    m_pStream = pOther->m_pStream;
    // A borrower missing from the list would not be found as an heir and would keep its pointer
    // after the owner deletes the stream, so the borrowing is undone when no entry can be made.
    if (!AddPlayingVideo(this)) {
      m_pReferences = nullptr;
      m_pStream = nullptr;
      return;
    }
    QFDebug_Printf("Referencing stream %s\n", m_VideoPath);
    return;
  }

  QFDebug_Printf("Starting stream %s\n", m_VideoPath);
  m_pStream = tQFFMV::OpenStream(m_VideoPath, m_Loop ? tQFFMV::LOOPED : tQFFMV::NORMAL, m_Audio != 0, 0);
  // A stream that cannot be made (memory exhausted) leaves the control off
  // the list; the next drawing tries again.
  if (!m_pStream) return;
  if (!AddPlayingVideo(this)) {
    m_pStream->AsyncDelete();
    m_pStream = nullptr;
  }
}

// Takes a video off the list and, if others use its stream, hands the stream to the oldest of
// them. True means the stream lives on and the caller must not delete it. Example: A opens a
// movie, then B and C borrow it, so the list is C, B, A. When A leaves, B becomes the owner and C
// refers to B.
bool tMLVideo::RemovePlayingVideo(tMLVideo* pVideo) {
  tQFFMV::tStream* pStream = pVideo->m_pStream;
  tPlayingEntry* pOwn = nullptr;
  tMLVideo* pHeir = nullptr;
  for (tPlayingEntry* p = GetRunningVideos().GetNext(); p; p = p->GetNext()) {
    if (p->m_Data == pVideo) {
      if (pOwn) QFFAILF("4;Found >1 matching video node!");
      pOwn = p;
    } else if (pStream && p->m_Data->m_pStream == pStream) {
      pHeir = p->m_Data;  // the last one met is the oldest
    }
  }

  if (pHeir) {
    QFDebug_Printf("Reducing reference on stream %s\n", pVideo->m_VideoPath);
    if (pHeir->m_pVideoBitmapQueue) {
      // The heir already owns the stream and its picture (a borrower is
      // leaving): it keeps them, and the leaver's frame bitmap goes.
      QFFAILF("4;Other video using the same stream already has m_pVideoBitmapQueue set");
      if (pVideo->m_pVideoBitmapQueue) pVideo->m_pVideoBitmapQueue->Release();
      pVideo->m_pVideoBitmapQueue = nullptr;
    } else {
      // The leaver's references move to the heir without a count change, so the leaver's pointers
      // are nulled; otherwise ReleaseStream would give the same references back a second time.
      if (pHeir->m_pBitmap) pHeir->m_pBitmap->DecRef();
      pHeir->m_pBitmap = pVideo->m_pBitmap;
      pHeir->m_pVideoBitmapQueue = pVideo->m_pVideoBitmapQueue;
      pVideo->m_pBitmap = nullptr;
      pVideo->m_pVideoBitmapQueue = nullptr;
    }
    // A null reference makes the heir the owner: its next poll runs PollOwner and fetches the
    // frames.
    pHeir->m_pReferences = nullptr;
    // The other sharers may still refer to the leaver, whose pointer is about to become useless,
    // so all of them are pointed at the heir. The leaver is still listed and is changed too, but
    // ReleaseStream clears its fields right after.
    for (tPlayingEntry* p = GetRunningVideos().GetNext(); p; p = p->GetNext()) {
      tMLVideo* pOther = p->m_Data;
      if (pOther == pHeir || pOther->m_pStream != pStream) continue;
      pOther->m_pReferences = pHeir;
      if (pOther->m_pVideoBitmapQueue) {
        QFFAILF("4;Video has m_pVideoBitmapQueue set");
        pOther->m_pVideoBitmapQueue = nullptr;
      }
    }
  }

  // Left until last because the walks above go through this entry. It is null when the video was
  // not playing, for example when Init runs from the constructor.
  if (pOwn) pOwn->ReleaseNodeFwd();
  return pHeir != nullptr;
}

// May be called with nothing claimed: without a stream there is no heir, and the null checks skip
// the rest. The path stays, so a later drawing can claim the movie again.
void tMLVideo::ReleaseStream() {
  if (!RemovePlayingVideo(this)) {
    if (m_pStream) {
      QFDebug_Printf("Deleting stream %s\n", m_VideoPath);
      m_pStream->AsyncDelete();
    }
    // The frame bitmap can be held twice, once as m_pVideoBitmapQueue from its creation and once
    // as m_pBitmap through ShowBitmap, so each hold is given back separately.
    if (m_pVideoBitmapQueue) m_pVideoBitmapQueue->Release();
  }
  if (m_pBitmap) m_pBitmap->DecRef();
  m_pBitmap = nullptr;
  m_pStream = nullptr;
  m_pVideoBitmapQueue = nullptr;
  m_LastFrameTime = 0;
  m_Looped = 0;
  m_pReferences = nullptr;
}

void tMLVideo::ProcessPlayingVideos() {
  // No entry is held across a poll: the one after it may be gone when the
  // poll returns.  The playing list is a handful of videos.
  static uint32_t s_Pass = 0;
  if (++s_Pass == 0) ++s_Pass;  // 0 is a new video's: never a pass
  for (;;) {
    // The search starts from the head each time and skips videos already marked with this pass. If
    // polling the first of three videos removes the second, the next search simply arrives at the
    // third.
    tPlayingEntry* p = GetRunningVideos().GetNext();
    while (p && p->m_Data->m_PollPass == s_Pass) p = p->GetNext();
    if (!p) break;
    // Marked before the poll, since the poll may take the video off the list. The mark lives in
    // the video and not in its entry, so leaving and rejoining does not earn a second poll in the
    // same pass.
    p->m_Data->m_PollPass = s_Pass;
    p->m_Data->Poll();
  }
}

void tMLVideo::PollOwner() {
  // Created on the first poll after the stream has stopped waiting, with the size taken from the
  // stream. If that fails, the next poll tries again.
  if (!m_pVideoBitmapQueue) {
    tQFAssetGroupKeeper Keeper(GetGroup());
    m_pVideoBitmapQueue = tQFBitmap::CreateBitmap(GetName(), m_pStream->GetWidth(), m_pStream->GetHeight(),
                                                  tQFBitmap::BITMAP_MOVIE, FRAME_BITMAP_FORMAT, nullptr, nullptr);
    if (!m_pVideoBitmapQueue) {
      QFFAILF("MLVideo control '%s' failed to create bitmap.", GetName());
      return;
    }
  }
  // A finished stream is left alone, so the last copied picture remains on show.
  if (m_pStream->Finished()) return;
  // The two bitmaps are equal only once a frame has been shown, so a movie that starts unchecked
  // or under m_sbPauseAll still gets its first picture before it is held. After that the pause
  // state is renewed at each poll, which also resumes it.
  if (m_pVideoBitmapQueue == m_pBitmap) m_pStream->Pause(m_sbPauseAll || !GetChecked());
  if (void* pFrame = m_pStream->GetNextFrame()) {
    m_pStream->CopyFrameToBitmap(pFrame, m_pVideoBitmapQueue);
    // Needed for the first frame; later frames are copied into the bitmap already on show.
    if (m_pVideoBitmapQueue != m_pBitmap) ShowBitmap(m_pVideoBitmapQueue);
  }
}

void tMLVideo::Poll() {
  if (!m_pStream) return;
  // Kept in a local because the failure branch drops the stream, yet the state is still published
  // below.
  const uint32_t State = static_cast<uint32_t>(m_pStream->GetState());
  if (State == tQFFMV::FAIL) {
    QFFAILF("MLVideo control '%s' stream '%s' failed to start", GetName(), m_VideoPath);
    // Set so that the next drawing does not open the same failing movie again. Other videos
    // sharing the stream are still listed and meet the failure in their own polls.
    m_IgnoreStreamDueToError = true;
    ReleaseStream();
  } else if (State != tQFFMV::WAITING) {
    const uint32_t Time = m_pStream->GetTime();
    // Time running backwards means the movie started over. With times 0, 40, 80 and then 0, the
    // last is below 80 and the repeat flag is set; it stays set until ReleaseStream clears it.
    if (Time < m_LastFrameTime)
      m_Looped = STATE_REPEATED;
    else
      m_LastFrameTime = Time;
    if (m_pReferences) {
      // A borrower copies no frames: it shows the bitmap of the video it refers to and takes its
      // own reference to it.
      if (m_pReferences->m_pBitmap != m_pBitmap) ShowBitmap(m_pReferences->m_pBitmap);
    } else {
      PollOwner();
    }
  }
  if (m_pVariable[VAR_STATE] && m_pDS[VAR_STATE]) {
    // The bound variable receives the stream state combined with the repeat flag, and is written
    // only when that value differs from the last one.
    const uint32_t Value = m_Looped | State;
    if (Value != m_State) {
      m_State = Value;
      m_pVariable[VAR_STATE]->SetInteger(m_pDS[VAR_STATE]->GetValues(), static_cast<int32_t>(Value));
    }
  }
}

// ---------------------------------------------------------------------------
// Drawing
// ---------------------------------------------------------------------------
void tMLVideo::Draw_Background(const tMLAnimTransition& rTransition, tMLState State, float Fraction) {
  // Streams are claimed on demand. The path is first tried as a bitmap, and only if none exists is
  // a stream claimed. Nothing is drawn until a later call finds a bitmap, either from the path or
  // from the first polled frame.
  if (!m_pBitmap && m_VideoPath[0]) FindPathBitmap();
  if (!m_pBitmap) {
    if (!m_pStream) ClaimStream();
    return;
  }
  const tMLAnimTransition::tCombined& r = rTransition.m_Combined;
  const uint32_t StyleColour = m_pStyle ? m_pStyle->GetBGColour(State, m_StateSet, Fraction, r.m_Modulate, true)
                                        : r.m_Modulate;
  const uint32_t Colour = tMLStyle::Modulate(StyleColour, m_RGBA);

  const float SpriteW = m_pBitmap->GetSpriteWidth();
  const float SpriteH = m_pBitmap->GetSpriteHeight();
  // Turns the sub-set's fractions into texels: on a sprite 640 wide, 0.25 to 0.75 becomes 160 to
  // 480.
  const float L = m_SubSet.TopLeft.X * SpriteW;
  const float T = m_SubSet.TopLeft.Y * SpriteH;
  const float R = m_SubSet.BotRight.X * SpriteW;
  const float Bo = m_SubSet.BotRight.Y * SpriteH;
  const float Ws = R - L;
  const float Hs = Bo - T;
  const tQF2DBox& B = r.m_Box;
  const float BoxW = B.BotRight.X - B.TopLeft.X;
  const float BoxH = B.BotRight.Y - B.TopLeft.Y;
  // A sub-set or a box without width or height has no aspect: dividing by it
  // would place the picture at infinite or undefined coordinates.
  if (Ws == 0.0f || Hs == 0.0f || BoxW == 0.0f || BoxH == 0.0f) return;
  // While a stream is held its aspect is the fixed STREAM_ASPECT, whatever the sub-set; a still
  // picture uses the proportions of its selected texels.
  const float AspectVideo = m_pStream ? STREAM_ASPECT : Ws / Hs;
  // With an override, Aspect works out to the override itself. The multiplier is kept apart
  // because cropping has to divide it out again to get back to texels.
  const float Multiplier = m_OverrideAspect != 0.0f ? m_OverrideAspect / AspectVideo : 1.0f;
  const float Aspect = AspectVideo * Multiplier;
  const float AspectBox = BoxW / BoxH;

  tQFBitmap::tSubSet Sub{L, T, R, Bo, Colour, Colour, Colour, Colour};
  tQF2DBox Box = B;
  switch (m_Aspect) {
    case ASPECT_SQUASH:
      break;
    case ASPECT_CROP:
      // Cropping narrows the source and fills the whole box. A still of 200 by 100 texels in a
      // square box has aspect 2 against 1, so W is 100 and texels 50 to 150 are drawn.
      if (Aspect > AspectBox) {
        const float W = Hs * AspectBox / Multiplier;
        Sub.m_LeftTexel = L + (Ws - W) * 0.5f;
        Sub.m_RightTexel = Sub.m_LeftTexel + W;
      } else {
        const float H = Ws * Multiplier / AspectBox;
        Sub.m_TopTexel = T + (Hs - H) * 0.5f;
        Sub.m_BottomTexel = Sub.m_TopTexel + H;
      }
      break;
    case ASPECT_LETTERBOX:
      // Letterboxing keeps the whole source and shrinks the target. The same 200 by 100 still in a
      // 100 by 100 box gets H = 50 and is drawn from 25 to 75 below the top of the box.
      if (Aspect > AspectBox) {
        const float H = BoxW / Aspect;
        Box.TopLeft.Y = B.TopLeft.Y + (BoxH - H) * 0.5f;
        Box.BotRight.Y = Box.TopLeft.Y + H;
      } else {
        const float W = BoxH * Aspect;
        Box.TopLeft.X = B.TopLeft.X + (BoxW - W) * 0.5f;
        Box.BotRight.X = Box.TopLeft.X + W;
      }
      break;
    case ASPECT_DONTSCALE: {
      const float Texel = tMenuLib::Get()->GetTexelSize();
      if (Multiplier != 1.0f) QFFAILF("4;ASPECT_DONTSCALE should not be used with an overidden aspect ratio");
      // Written as a negated test so that NaN is refused along with zero and negative sizes; Texel
      // is a divisor below.
      if (!(Texel > 0.0f)) return;
      // Each axis is settled on its own: too large is cropped, otherwise centred. With Texel 0.5
      // and a box 100 wide, 400 texels would need 200, so texels 100 to 300 are drawn; 100 texels
      // need 50 and sit from 25 to 75.
      if (Ws * Texel > BoxW) {
        Sub.m_LeftTexel = L + (Ws - BoxW / Texel) * 0.5f;
        Sub.m_RightTexel = Sub.m_LeftTexel + BoxW / Texel;
      } else {
        Box.TopLeft.X = B.TopLeft.X + (BoxW - Ws * Texel) * 0.5f;
        Box.BotRight.X = Box.TopLeft.X + Ws * Texel;
      }
      if (Hs * Texel > BoxH) {
        Sub.m_TopTexel = T + (Hs - BoxH / Texel) * 0.5f;
        Sub.m_BottomTexel = Sub.m_TopTexel + BoxH / Texel;
      } else {
        Box.TopLeft.Y = B.TopLeft.Y + (BoxH - Hs * Texel) * 0.5f;
        Box.BotRight.Y = Box.TopLeft.Y + Hs * Texel;
      }
      break;
    }
    default:
      return;
  }
  m_pBitmap->PlotSubSet(&Sub, &Box, tQFBitmap::PLOTMODULATEALPHA);
}

// ---------------------------------------------------------------------------
// Resources and copies
// ---------------------------------------------------------------------------
void tMLVideo::ReleaseResources() {
  // Path and bindings survive, so ClaimResources or the next drawing can bring the picture back.
  ReleaseStream();
  tMLBaseControl::ReleaseResources();
}

void tMLVideo::ClaimResources() {
  // The same order as in Draw_Background, bitmap before stream, so that the movie can start
  // opening before the first drawing.
  if (!m_pBitmap && m_VideoPath[0]) FindPathBitmap();
  if (!m_pBitmap && !m_pStream) ClaimStream();
  tMLBaseControl::ClaimResources();
}

void tMLVideo::CopyFrom(tMLBaseControl* pSrc) {
  tMLBaseControl::CopyFrom(pSrc);
  tMLVideo* pOther = Cast(pSrc);
  // The base part is copied even from a control that is not a video. Copying from itself must stop
  // here, because the loop below would clear the very bindings it is about to read.
  if (!pOther || pOther == this) return;
  m_RGBA = pOther->m_RGBA;
  m_SubSet = pOther->m_SubSet;
  for (int32_t v = 0; v < VAR_MAX; ++v) {
    ClearVariable(static_cast<tVarName>(v));
    m_pDS[v] = pOther->m_pDS[v];
    m_pVariable[v] = pOther->m_pVariable[v];
    // Both controls now use the data source, and each gives back its own reference in
    // ClearVariable.
    if (m_pDS[v]) m_pDS[v]->IncRef();
  }
  m_Aspect = pOther->m_Aspect;
  m_OverrideAspect = pOther->m_OverrideAspect;
  // The text is copied without a lookup; a fresh copy finds its bitmap or stream when it is first
  // drawn or claims its resources.
  std::memcpy(m_VideoPath, pOther->m_VideoPath, sizeof(m_VideoPath));
}

// ---------------------------------------------------------------------------
// The "video" element
// ---------------------------------------------------------------------------
tMLBaseControl* tMLVideo::ParseXML(tMLXML* pXML, char*, tMLBaseControl* pParent) {
  // On any failure the parent is returned in place of a new control.
  const char* pId = pXML->FindAttribute("Id");
  const char* pStyleName = pXML->FindAttribute("Style");
  if (!pId) {
    QFFAILF("7;<Video> tag must contain an id attribute on line %d of %s", pXML->GetLineNumber(), pXML->GetPath());
    return pParent;
  }
  if (!pStyleName) {
    QFFAILF("7;<Video> tag '%s' must contain a style attribute on line %d of %s", pId, pXML->GetLineNumber(),
            pXML->GetPath());
    return pParent;
  }
  tMLStyle* pStyle = tMLStyle::Find(pStyleName, false);
  if (!pStyle) pStyle = pXML->GetPlaceHolderStyle(pStyleName);
  if (!pStyle) {
    // A control without a style has nothing to draw with: none is made.
    QFFAILF("7;Style '%s' not found for <Video> '%s' on line %d of %s", pStyleName, pId, pXML->GetLineNumber(),
            pXML->GetPath());
    return pParent;
  }

  tMLVideo* pVideo = nullptr;
  if (tMLBaseControl* pFound = tMLBaseControl::Find(pId, false)) {
    // The control's group keeps it; the search's reference goes back.
    pFound->DecRef();
    pVideo = Cast(pFound);
    if (!pVideo) {
      // Its fields are not a video's: it cannot be set up as one.
      QFFAILF("7;Control '%s' already exists but is not a <Video> on line %d of %s", pFound->GetName(),
              pXML->GetLineNumber(), pXML->GetPath());
      // This exit bypasses the common release below, so the style reference is given back here.
      pStyle->DecRef();
      return pParent;
    }
    // An existing control is set up again with the new style rather than replaced, so pointers to
    // it stay valid.
    pVideo->tMLBaseControl::Init(pStyle);
  } else {
    pVideo = new (XQMEM_NORMAL, __LINE__, __FILE__) tMLVideo(pId, pStyle);
  }
  pStyle->DecRef();
  if (!pVideo) return pParent;

  pXML->ParseDefaultAttributes(pVideo, pParent);
  // Any other name, "letterbox" included, leaves the aspect as it is, which for a new control is
  // the letterbox default.
  if (const char* pAspect = pXML->FindAttribute("Aspect")) {
    if (strcasecmp(pAspect, "crop") == 0)
      pVideo->SetVideoAspect(ASPECT_CROP);
    else if (strcasecmp(pAspect, "squash") == 0)
      pVideo->SetVideoAspect(ASPECT_SQUASH);
    else if (strcasecmp(pAspect, "dontscale") == 0)
      pVideo->SetVideoAspect(ASPECT_DONTSCALE);
  }
  // Absent attributes are skipped and leave their fields unchanged.
  for (const tBindingAttribute& rBinding : s_BindingAttributes)
    if (const char* p = pXML->FindAttribute(rBinding.m_pName)) pVideo->SetVideoVariable(rBinding.m_Var, p);
  return pVideo;
}
