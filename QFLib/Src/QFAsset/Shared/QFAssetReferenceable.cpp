// Referenceable assets: an asset made a reference of another shares its chunks.
#include "QFAsset/QFAsset.h"
#include "QFAsset/QFAssetPool.h"
#include "QFAsset/Shared/QFAssetLinks.h"
#include "QFDebug/QFDebug.h"

tQFAssetReferenceable::tQFAssetReferenceable(const char* pName)
    : tQFAsset(pName), m_RefFlags(0), m_pRefChild(nullptr), m_pRefSibling(nullptr), m_pRefParent(nullptr) {}

tQFAssetReferenceable::~tQFAssetReferenceable() {
  // Normally both links are gone by now (StartReset, and DoRelease refuses
  // while referrers remain); an asset destroyed otherwise must not leave
  // either side pointing at it.
  if (m_pRefParent) {
    tQFAssetReferenceable* pParent = m_pRefParent;
    if (!QFAsset_UnlinkReferrer(*this)) pParent->DoRelease(nullptr);
  }
  QFAsset_ForgetReferrers(*this, [](tQFAssetReferenceable&) {});
}

bool tQFAssetReferenceable::StartReference(tQFAsset&, uint32_t) { return false; }

bool tQFAssetReferenceable::EndReference(tQFAsset&, uint32_t, bool ErrorOccured) { return !ErrorOccured; }

bool tQFAssetReferenceable::LoadReferenceData(tQFAssetFile&, int32_t) { return true; }

void tQFAssetReferenceable::StartReset() {
  Reset();
  if (!m_pRefParent) return;
  tQFAssetReferenceable* pParent = m_pRefParent;
  // A parent waiting only for its referrers goes now.
  if (!QFAsset_UnlinkReferrer(*this)) pParent->DoRelease(nullptr);
}

bool tQFAssetReferenceable::DoRelease(tChunk* pReleasedChunk) {
  if (GetReferenceCount() <= 0 && FlaggedForRelease() && m_pRefChild) {
    tQFAssetReferenceable* pChild = m_pRefChild;
    if ((pChild->GetFlags() & FLAG_SELF_REFERENCE) && !pChild->m_pRefSibling) {
      // A self reference that is already being released (this call comes from
      // its chunks letting go) lets go of this asset itself when it unlinks;
      // releasing it again would drop a reference it no longer has.
      if (pChild->GetReferenceCount() <= 0 && pChild->FlaggedForRelease()) return false;
      // The temporary reference keeps this asset alive while its self
      // reference lets go of it.
      IncRef();
      if (pChild->Release() && m_pRefChild == pChild) m_pRefChild = nullptr;
      DropTemporaryReference();
    }
    if (m_pRefChild) {
      QFFAIL("DoRelease Failed, refcount == 0 - Unreleased dependency");
      return false;
    }
  }
  return tQFAsset::DoRelease(pReleasedChunk);
}

bool tQFAssetReferenceable::Reference(tQFAssetReferenceable& rFromAsset, uint32_t Flags) {
  if (m_pRefChild) {
    QFFAIL("You can not make this asset a refernece since other assets refer to it.");
    return false;
  }
  if (m_pRefParent == &rFromAsset) return true;
  // Referring to itself would link its chunks to themselves.
  if (&rFromAsset == this) {
    QFFAIL("An asset can not be made a reference of itself.");
    return false;
  }
  StartReset();
  QFASSERTL(Flags <= 0xFF, ASSERT_FATAL, "Bit overflow in flags - 8 bit max");
  m_RefFlags = static_cast<uint8_t>(Flags);
  if (!StartReference(rFromAsset, Flags)) return false;

  MarkChunksAsOld();
  bool bFailed = false;
  for (tChunk* p = rFromAsset.GetChunks(); p; p = p->Next()) {
    if (!p->Reference(*this, rFromAsset, Flags)) {
      QFFAIL("Failed to reference chunk");
      bFailed = true;
      break;
    }
  }
  DeleteOldChunks();
  if (!EndReference(rFromAsset, Flags, bFailed)) return false;

  m_pRefSibling = rFromAsset.m_pRefChild;
  rFromAsset.m_pRefChild = this;
  m_pRefParent = &rFromAsset;
  SetFlagBits(FLAG_FINALISED);
  return true;
}

tQFAssetReferenceable* tQFAssetReferenceable::SelfReference(const char* pName, uint32_t Flags) {
  tQFAssetReferenceable* pReference = tQFAssetPool::Reference(pName, GetTypeID(), *this, Flags);
  if (pReference) pReference->SetFlagBits(FLAG_SELF_REFERENCE);
  return pReference;
}
