// What a 3D control shows: the models, lights and emitters of its model
// prefix hung under its animation node, and pictures swapped into their
// marked materials by a replacement list, optionally through a UV window.
#include <cstdio>
#include <cstring>
#include <strings.h>

#include "LoadingManager/LoadingManager.h"
#include "MenuLib/MLAnimControlBase.h"
#include "MenuLib/MLControl3.h"
#include "QFAnim/QFAnimTree.h"
#include "QFAsset/QFAssetGroup.h"
#include "QFAsset/QFAssetGroupKeeper.h"
#include "QFAsset/QFAssetIterator.h"
#include "QFAsset/QFAssetName.h"
#include "QFAsset/QFAssetPool.h"
#include "QFBitmap/QFBitmap.h"
#include "QFDebug/QFDebug.h"
#include "QFLight/QFLight.h"
#include "QFMaterial/QFMaterial.h"
#include "QFModel/QFModel.h"
#include "QFParticle/QFParticle.h"
#include "QFWorld/QFWorld.h"
#include "XQMem/XQMem.h"

namespace {

// Set on every node hung under the animation node here, whether it carries a model, a light or an
// emitter.
constexpr uint32_t NODE_FLAGS = 0x10;
// Model flag value 2: a model the prefix does not load.
constexpr uint32_t MODEL_NOT_LOADED = 0x2;
// Reference flags of a private model copy.
constexpr uint32_t REF_OWN_MATERIALS = 1;
// Added to a copy's flags only when the source model has morph targets.
constexpr uint32_t REF_MORPHS = 4;
constexpr int32_t MATERIAL_BLOCK_STEP = 8;
// Ends the name of a material drawn through a UV window, so it differs from the plain material for
// the same picture.
const char* const TRANSFORM_SUFFIX = "_tfrm";
// Takes the place of a full path in a material name; the path itself serves only to find the
// picture.
const char* const FULL_PATH_SUFFIX = "FPath";

bool IsSeparator(char c) { return c == '/' || c == '\\'; }

// Finds or makes a node of that name, out of any parent it still had.
tQFWorldNode_List* NodeFor(const char* pName) {
  // The pool may hand back a node that already exists under this name and still hangs somewhere,
  // so it is unhooked before the caller adds it to a new parent.
  tQFWorldNode_List* pNode = tQFAssetPool::FindOrCreate<tQFWorldNode_List>(pName);
  if (!pNode) return nullptr;
  if (tQFWorldNode_Base* pOld = pNode->GetpParent()) pOld->RemoveChild(pNode);
  return pNode;
}

// Whether the model is a private copy a 3D control made ("<source>_RefNN"):
// such copies live in their source's group until their release has run, and
// a prefix must not load them again (a reload would copy the copies).
bool IsControlCopy(const tQFModel* pModel) {
  // A model made from no other is no copy. Otherwise the name must be the source's name followed
  // by "_Ref", whatever the case: "frog_Ref07" made from "frog" is a copy, "frog_big" is not.
  const tQFAssetReferenceable* pSource = pModel->ReferenceOf();
  if (!pSource) return false;
  const size_t Length = std::strlen(pSource->GetName());
  return strncasecmp(pModel->GetName(), pSource->GetName(), Length) == 0 &&
         strncasecmp(pModel->GetName() + Length, "_Ref", 4) == 0;
}

}  // namespace

// ---------------------------------------------------------------------------
// The model prefix
// ---------------------------------------------------------------------------
void tMLControl3::GetModelPrefixAssetPath(char* pAssetPath) const {
  // Copies the prefix up to and including its last separator: "Menu/Models/Frog" gives the 12
  // characters "Menu/Models/". The result is empty for no prefix, no separator or a folder that is
  // too long. The buffer must hold MAX_PATH + 1 characters.
  pAssetPath[0] = 0;
  if (!m_pModelPrefix) return;
  int32_t Length = 0;
  for (int32_t i = 0; m_pModelPrefix[i]; ++i)
    if (IsSeparator(m_pModelPrefix[i])) Length = i + 1;
  // A folder beyond the path limit names no folder.
  if (Length > MAX_PATH) return;
  std::memcpy(pAssetPath, m_pModelPrefix, static_cast<size_t>(Length));
  pAssetPath[Length] = 0;
}

// Undoes what SetModelPrefix and AddAssetsHelper hung under the animation node. The search starts
// again from the first child after each removal, because the walk's position is kept inside the
// node whose list has just changed. Children without an asset are passed over, so the loop ends
// once only those are left.
void tMLControl3::ReleaseLoadedNodes() {
  if (!m_pAnimNode) return;
  for (;;) {
    tQFWorldNode_Base* pFound = nullptr;
    for (tQFWorldNode_Base* p = m_pAnimNode->GetFirst(); p; p = m_pAnimNode->GetNext()) {
      tQFWorldProcessAPI* pAPI = p->GetQFWorldProcessAPI();
      if (pAPI && pAPI->GetAsset()) {
        pFound = p;
        break;
      }
    }
    if (!pFound) break;
    tQFWorldNode_List* pNode = static_cast<tQFWorldNode_List*>(pFound);
    // The asset is read before the node is emptied, and its reference is given back only after the
    // node has let go of it. A private copy is released outright, while a shared asset only loses
    // the reference taken when it was hung.
    tQFAsset* pAsset = pNode->GetQFWorldProcessAPI()->GetAsset();
    m_pAnimNode->RemoveChild(pNode);
    pNode->SetQFWorldProcessAPI(nullptr, true);
    tQFAssetReferenceable* pRef = pAsset->GetAssetReferenceable();
    if (pRef && pRef->ReferenceOf())
      pAsset->SafeRelease();
    else
      pAsset->DecRef();
    pNode->SafeRelease();
  }
}

// Hangs one asset under the animation node if its name starts with the first PrefixLen characters
// of Name, case included. The reference is taken only once a node exists, so an early return
// leaves the count unchanged; ReleaseLoadedNodes gives it back.
void tMLControl3::AddAssetsHelper(tQFAsset* pAsset, tQFWorldProcessAPI* pAPI, int32_t PrefixLen,
                                  const tQFAssetName& Name) {
  if (!pAsset || !pAPI || !m_pAnimNode) return;
  if (std::strncmp(pAsset->GetName(), Name.GetName(), static_cast<size_t>(PrefixLen)) != 0) return;
  tQFWorldNode_List* pNode = NodeFor(pAsset->GetName());
  if (!pNode) return;
  pAsset->IncRef();
  pNode->SetQFWorldProcessAPI(pAPI, true);
  pNode->SetFlags(NODE_FLAGS);
  if (const msmatrix* pStack = pAPI->GetStack()) pNode->GetLocator().SetMatrix(pStack, 0);
  m_pAnimNode->AddChildAtEnd(pNode);
}

// Counts the assets of type T in the group, collects their pointers, and only then makes nodes, so
// that the iterator has finished before the pool changes. If the array cannot be claimed, nothing
// of this type is added.
template <class T>
void tMLControl3::AddAssets(tQFAssetGroup* pGroup, int32_t PrefixLen, const tQFAssetName& Name) {
  // Collected first: the nodes made below join the same pool.
  int32_t Count = 0;
  {
    tQFAssetIterator<T> It(pGroup, false);
    while (It.GetNext()) ++Count;
  }
  if (Count == 0) return;
  tQFAsset** ppAssets = static_cast<tQFAsset**>(
      tXQMem::Claim(static_cast<int32_t>(sizeof(tQFAsset*)) * Count, XQMEM_NORMAL, __LINE__, __FILE__));
  if (!ppAssets) return;
  int32_t n = 0;
  tQFAssetIterator<T> It(pGroup, false);
  while (T* p = It.GetNext()) {
    // Keeps the second pass inside the array, should it meet more assets than the first one
    // counted.
    if (n == Count) break;
    ppAssets[n++] = p;
  }
  for (int32_t i = 0; i < n; ++i) AddAssetsHelper(ppAssets[i], ppAssets[i]->GetProcessAPI(), PrefixLen, Name);
  tXQMem::Release(ppAssets);
}

// Unloads what the old prefix showed, then loads the models, the lights if wanted, and the
// emitters whose names start with the new one. An unchanged prefix returns at once unless
// ForceUpdate is set. In a forced call pPrefix must not be the stored string, which is freed
// before pPrefix is read.
void tMLControl3::SetModelPrefix(const char* pPrefix, bool ForceUpdate) {
  if (!ForceUpdate && pPrefix && m_pModelPrefix && std::strcmp(pPrefix, m_pModelPrefix) == 0) return;
  if (m_pModelPrefix) tXQMem::Release(m_pModelPrefix);
  m_pModelPrefix = nullptr;
  ReleaseLoadedNodes();
  // The materials made for replaced pictures go after the nodes, so the models that use them are
  // let go first.
  m_Materials.SafeRelease();
  m_NumFirstModels = 0;
  // These pointers hold no references of their own, so they are cleared together with the nodes
  // that did.
  for (tQFModel*& rModel : m_pFirstModels) rModel = nullptr;
  // A null or empty prefix ends here and leaves the control without loaded models.
  if (!pPrefix || !*pPrefix) return;

  const size_t Length = std::strlen(pPrefix);
  m_pModelPrefix = static_cast<char*>(tXQMem::Claim(static_cast<int32_t>(Length + 1), XQMEM_NORMAL, __LINE__, __FILE__));
  if (!m_pModelPrefix) return;
  std::memcpy(m_pModelPrefix, pPrefix, Length + 1);

  char Folder[MAX_PATH + 1];
  GetModelPrefixAssetPath(Folder);
  int32_t FolderLength = 0;
  for (size_t i = 0; i < Length; ++i)
    if (IsSeparator(pPrefix[i])) FolderLength = static_cast<int32_t>(i + 1);
  tQFAssetGroup* pGroup = GetGroup();
  if (FolderLength > MAX_PATH) {
    QFFAILF("7;Control3 '%s' model prefix folder is longer than %d characters", GetName(), MAX_PATH);
    return;
  }
  // The name is given the address of pGroup and can change it: the control's own group is the
  // starting value, and the group searched below is whatever stands there afterwards.
  const tQFAssetName Name(pPrefix, &pGroup, false);
  if (!pGroup) {
    QFFAILF("7;Control3 '%s' model prefix '%s' names no asset group", GetName(), pPrefix);
    return;
  }
  // How many references a model may have and still be shown directly. At a count of 1 it is used
  // as it is when there is a loading manager (1 > 1 fails), but copied when there is none (1 > 0).
  const int32_t Threshold = g_pLoadingManager ? 1 : 0;
  const int32_t PrefixLen = static_cast<int32_t>(std::strlen(Name.GetName()));
  const bool Gallery = std::strstr(GetName(), "]gallery") != nullptr;

  // The matching models, collected before copies join the group.
  int32_t Count = 0;
  {
    tQFAssetIterator<tQFModel> It(pGroup, false);
    while (tQFModel* p = It.GetNext())
      if (std::strncmp(p->GetName(), Name.GetName(), static_cast<size_t>(PrefixLen)) == 0 && !IsControlCopy(p))
        ++Count;
  }
  // With no match or a failed claim NumModels stays 0, and the lights and emitters are still
  // looked for.
  tQFModel** ppModels = Count ? static_cast<tQFModel**>(tXQMem::Claim(
                                    static_cast<int32_t>(sizeof(tQFModel*)) * Count, XQMEM_NORMAL, __LINE__, __FILE__))
                              : nullptr;
  int32_t NumModels = 0;
  if (ppModels) {
    tQFAssetIterator<tQFModel> It(pGroup, false);
    while (tQFModel* p = It.GetNext())
      if (NumModels < Count && std::strncmp(p->GetName(), Name.GetName(), static_cast<size_t>(PrefixLen)) == 0 &&
          !IsControlCopy(p))
        ppModels[NumModels++] = p;
  }
  {
    tQFAssetGroupKeeper Keep;
    for (int32_t i = 0; i < NumModels; ++i) {
      tQFModel* pModel = ppModels[i];
      if (pModel->GetModelFlags() & MODEL_NOT_LOADED) continue;
      tQFModel* pUse = pModel;
      // A replacement list forces a copy even of an unused model, because ReplaceTextureString
      // changes the materials of the model it finds, and anyone sharing that model would see the
      // change.
      if (pModel->GetReferenceCount() > Threshold || m_pReplaceTextureString) {
        uint32_t Flags = (Gallery || m_pReplaceTextureString) ? REF_OWN_MATERIALS : 0;
        if (pModel->GetNumMorphTargets() > 0) Flags |= REF_MORPHS;
        // Cut to the asset name limit.
        char RefName[64];
        // The suffix is what IsControlCopy looks for. The number is shared by the copies made here
        // and padded to two digits: 7 gives "frog_Ref07", 100 gives "frog_Ref100".
        std::snprintf(RefName, sizeof(RefName), "%.31s_Ref%02d", pModel->GetName(), static_cast<int>(s_SequenceNum));
        RefName[tQFAssetName::MAX_LENGTH] = 0;
        ++s_SequenceNum;
        // The source's group is current while the copy is made; the control's own group, if it has
        // one, is set again below before the node is made.
        tQFAssetPool::SetGroup(pGroup);
        pUse = tQFAssetPool::Reference<tQFModel>(RefName, *pModel, Flags);
        if (!pUse) continue;
      } else {
        pModel->IncRef();
      }
      if (m_NumFirstModels < MAX_FIRST_MODELS) m_pFirstModels[m_NumFirstModels++] = pUse;
      if (GetGroup()) tQFAssetPool::SetGroup(GetGroup());
      tQFWorldNode_List* pNode = NodeFor(pUse->GetName());
      if (!pNode) {
        // Without a node nothing would ever give this reference back, so it is dropped here.
        pUse->DecRef();
        continue;
      }
      pNode->SetQFWorldProcessAPI(pUse, true);
      pNode->SetFlags(NODE_FLAGS);
      // The placing comes from the source model, even where the node shows a copy.
      if (const msmatrix* pStack = pModel->GetLoadedStack()) pNode->GetLocator().SetMatrix(pStack, 0);
      if (m_pAnimNode) m_pAnimNode->AddChildAtEnd(pNode);
    }
  }
  if (ppModels) tXQMem::Release(ppModels);

  // Starts the models' animation from the first trigger that has animation groups and animates
  // models. The loop stops at that trigger even if it yields no animation. This comes after the
  // models are hung, since the controller is set up on their parent node.
  for (int32_t i = 0; i < m_NumTriggers; ++i) {
    const tTrigger& rTrigger = m_Triggers[i];
    if (!rTrigger.m_pAnimGroups || !rTrigger.GetAnimateModels()) continue;
    if (m_pAnimCtrl_Models) {
      if (tQFAnim* pAnim = rTrigger.m_pAnimGroups->GetAnim(rTrigger.m_nAnimIndex)) {
        m_pAnimCtrl_Models->Release();
        m_pAnimCtrl_Models->InitialiseAnimation(pAnim, m_pAnimNode, false);
      }
    }
    break;
  }

  {
    tQFAssetGroupKeeper Keep;
    if (GetGroup()) tQFAssetPool::SetGroup(GetGroup());
    if (m_IncludeLights) AddAssets<tQFLight>(pGroup, PrefixLen, Name);
    AddAssets<tQFPointEmitter>(pGroup, PrefixLen, Name);
    AddAssets<tQFSpriteEmitter>(pGroup, PrefixLen, Name);
    AddAssets<tQFModelEmitter>(pGroup, PrefixLen, Name);
  }

  // Must follow the loading above, because it works on the models already hung under the animation
  // node.
  if (m_pReplaceTextureString)
    ReplaceTextureString(m_pReplaceTextureString, nullptr, m_TransformUVs ? &m_UVTransform : nullptr);
}

// ---------------------------------------------------------------------------
// Texture replacement
// ---------------------------------------------------------------------------
void tMLControl3::SetReplaceTextureString(const char* pString, tQF2DBox* pUVTransform) {
  // A null list counts as an empty one and case is ignored, so "Red,Blue" after "red,blue" changes
  // nothing. Of pUVTransform only its presence counts here; the window itself is read from
  // m_UVTransform.
  const char* pText = pString ? pString : "";
  const char* pStored = m_pReplaceTextureString ? m_pReplaceTextureString : "";
  const bool WantWindow = pUVTransform != nullptr;
  if (strcasecmp(pText, pStored) == 0 && m_TransformUVs == WantWindow) return;
  m_TransformUVs = WantWindow;
  // The caller may pass the stored string itself just to switch the window on or off; freeing it
  // then would destroy the text still needed.
  if (pString != m_pReplaceTextureString) {
    if (m_pReplaceTextureString) tXQMem::Release(m_pReplaceTextureString);
    m_pReplaceTextureString = nullptr;
    if (pString) {
      const size_t Length = std::strlen(pString);
      m_pReplaceTextureString =
          static_cast<char*>(tXQMem::Claim(static_cast<int32_t>(Length + 1), XQMEM_NORMAL, __LINE__, __FILE__));
      if (m_pReplaceTextureString) std::memcpy(m_pReplaceTextureString, pString, Length + 1);
    }
  }
  // The reload is forced because the prefix has not changed. Without a prefix the list is only
  // stored, and SetModelPrefix applies it when models are loaded.
  if (m_pReplaceTextureString && m_pModelPrefix) {
    // The reload frees the stored prefix before reading it.
    const size_t Length = std::strlen(m_pModelPrefix);
    char* pCopy = static_cast<char*>(tXQMem::Claim(static_cast<int32_t>(Length + 1), XQMEM_NORMAL, __LINE__, __FILE__));
    if (!pCopy) return;
    std::memcpy(pCopy, m_pModelPrefix, Length + 1);
    SetModelPrefix(pCopy, true);
    tXQMem::Release(pCopy);
  }
}

// Builds the new name for a material marked "!N": the text before the mark plus entry N of the
// comma-separated list. "sign!2" with "red,blue" gives "signblue", and with "red,*blue" gives
// "*signblue". On false pNewName holds the old name, cut to the limit. rNewBitmap is set only for
// an entry that is a full path and is found.
bool tMLControl3::ReplaceMaterialName(char* pNewName, const char* pName, const char* pReplaceTextureString,
                                      tQFBitmap*& rNewBitmap) {
  // A material name is at most MAX_MATERIAL_NAME characters.
  size_t NameLength = std::strlen(pName);
  if (NameLength > static_cast<size_t>(MAX_MATERIAL_NAME)) NameLength = MAX_MATERIAL_NAME;
  std::memcpy(pNewName, pName, NameLength);
  pNewName[NameLength] = 0;
  const char* pMark = static_cast<const char*>(std::memchr(pName, '!', NameLength));
  if (!pMark || !pReplaceTextureString) return false;
  // N, read without overflow: 1 .. the entries of the list.
  int32_t N = 0;
  const char* p = pMark + 1;
  if (*p < '0' || *p > '9') return false;
  // Further digits are skipped once N passes 100000, so N never exceeds 100000 * 10 + 9 = 1000009.
  for (; *p >= '0' && *p <= '9'; ++p)
    if (N <= 100000) N = N * 10 + (*p - '0');
  if (N < 1) return false;
  const char* pEntry = pReplaceTextureString;
  // Steps over N - 1 commas; a list with fewer entries replaces nothing.
  for (int32_t i = 1; i < N; ++i) {
    pEntry = std::strchr(pEntry, ',');
    if (!pEntry) return false;
    ++pEntry;
  }
  const char* pEnd = std::strchr(pEntry, ',');
  size_t EntryLength = pEnd ? static_cast<size_t>(pEnd - pEntry) : std::strlen(pEntry);
  if (EntryLength > static_cast<size_t>(MAX_ENTRY)) EntryLength = MAX_ENTRY;
  char Entry[MAX_ENTRY + 1];
  std::memcpy(Entry, pEntry, EntryLength);
  Entry[EntryLength] = 0;
  // An empty entry, such as the second in "a,,c", leaves its material alone.
  if (!Entry[0]) return false;
  const char* pUse = Entry;
  const bool Star = *pUse == '*';
  if (Star) ++pUse;
  const size_t Keep = static_cast<size_t>(pMark - pName);
  // Two leading separators mark a full path, which is looked up here. If that fails the result is
  // still true, and the caller searches for the picture by the new name.
  if (IsSeparator(pUse[0]) && IsSeparator(pUse[1])) {
    std::snprintf(pNewName + Keep, MAX_ENTRY + 1, "%s", FULL_PATH_SUFFIX);
    if (tQFBitmap* pBitmap = tQFBitmap::Find(pUse)) {
      // The pool keeps the picture; the search's reference goes back.
      pBitmap->DecRef();
      rNewBitmap = pBitmap;
    } else {
      QFFAILF("7;Failed to find texture replace bitmap %s", pUse);
    }
  } else {
    std::snprintf(pNewName + Keep, MAX_ENTRY + 1, "%s", pUse);
  }
  // The star moves to the very front, where the caller tests for it, and is not doubled if the
  // kept part already starts with one.
  if (Star && pNewName[0] != '*') {
    const size_t Length = std::strlen(pNewName);
    std::memmove(pNewName + 1, pNewName, Length + 1);
    pNewName[0] = '*';
  }
  return true;
}

namespace {

// Sets a material's UV window from the control's window and scales.
void ApplyWindow(tQFMaterial* pMaterial, const tQF2DBox& rBox, float ScaleU, float ScaleV) {
  // The window is passed as left, top, width and height. With U from 0.25 to 0.75 and ScaleU 0.5,
  // the left is 0.125 and the width 0.25.
  pMaterial->SetTransformUVParam(0, rBox.TopLeft.X * ScaleU, rBox.TopLeft.Y * ScaleV,
                                 (rBox.BotRight.X - rBox.TopLeft.X) * ScaleU,
                                 (rBox.BotRight.Y - rBox.TopLeft.Y) * ScaleV, nullptr);
}

}  // namespace

// Gives each marked mesh material of the hung models a replacement made from its source.
// pExplicitBitmap, if given, is used in place of any picture the list names, but the material must
// still carry a mark with a valid entry. pUVTransform only asks for a window; its contents are not
// read.
void tMLControl3::ReplaceTextureString(const char* pReplaceTextureString, tQFBitmap* pExplicitBitmap,
                                       tQF2DBox* pUVTransform) {
  if (!m_pAnimNode) return;
  char Folder[MAX_PATH + 1];
  GetModelPrefixAssetPath(Folder);
  m_Materials.SetAssetBlock(MATERIAL_BLOCK_STEP, GetGroup(), "", MATERIAL_BLOCK_STEP);

  for (tQFWorldNode_Base* pChild = m_pAnimNode->GetFirst(); pChild; pChild = m_pAnimNode->GetNext()) {
    tQFWorldProcessAPI* pAPI = pChild->GetQFWorldProcessAPI();
    tQFAsset* pAsset = pAPI ? pAPI->GetAsset() : nullptr;
    // Lights and emitters hang under the same node and have no meshes to change.
    if (!pAsset || pAsset->GetTypeID() != tQFModel::TypeID) continue;
    tQFModel* pModel = static_cast<tQFModel*>(pAsset);
    for (int32_t Lod = 0; Lod < pModel->GetNumLODs(); ++Lod) {
      for (int32_t Mesh = 0; Mesh < pModel->GetNumMeshes(Lod); ++Mesh) {
        tQFMaterial* pMat = pModel->GetMaterial(Lod, Mesh);
        if (!pMat) continue;
        // Works from the source material, since one already replaced bears a new name without the
        // mark.
        tQFMaterial* pOrig = pMat->ReferenceOf() ? static_cast<tQFMaterial*>(pMat->ReferenceOf()) : pMat;
        tQFBitmap* pBitmap = nullptr;
        char NewName[NEW_NAME_SIZE];
        if (!ReplaceMaterialName(NewName, pOrig->GetName(), pReplaceTextureString, pBitmap)) continue;
        const char* pBare = NewName[0] == '*' ? NewName + 1 : NewName;

        tQFAssetGroupKeeper Keep(GetGroup());
        if (pExplicitBitmap) {
          pBitmap = pExplicitBitmap;
        } else if (!pBitmap) {
          tQFAssetGroupKeeper KeepControlGroup;
          // A prefix with a folder is searched in that folder's group only; without one, the group
          // already current is used.
          if (!Folder[0] || tQFAssetPool::SetGroup(Folder)) {
            if (tQFBitmap* pFound = tQFBitmap::Find(pBare)) {
              pFound->DecRef();
              pBitmap = pFound;
            }
          }
          if (!pBitmap) QFFAILF("7;Failed to find texture replace bitmap '%s' in '%s'", pBare, Folder);
        }
        // A star in the entry turns down the window the caller asked for.
        bool Window = pUVTransform && NewName[0] != '*';
        if (!pBitmap && !Window) continue;
        // A picture that fills only part of its bitmap needs the window even when none was asked
        // for or a star refused it, or the unused border would be drawn too.
        if (pBitmap && (pBitmap->GetWidth() != pBitmap->GetSpriteWidth() ||
                        pBitmap->GetHeight() != pBitmap->GetSpriteHeight()))
          Window = true;

        char MaterialName[MAX_MATERIAL_NAME + 1];
        // The base name is cut short enough that the five characters of the suffix still fit
        // whole.
        if (Window)
          std::snprintf(MaterialName, sizeof(MaterialName), "%.*s%s",
                        MAX_MATERIAL_NAME - static_cast<int>(std::strlen(TRANSFORM_SUFFIX)), pBare, TRANSFORM_SUFFIX);
        else
          std::snprintf(MaterialName, sizeof(MaterialName), "%.31s", pBare);
        tQFMaterial* pNew = nullptr;
        // With an explicit picture the material is looked up by its plain name and used again;
        // otherwise each mesh gets a new material under a unique name.
        if (pExplicitBitmap) pNew = tQFAssetPool::Find<tQFMaterial>(MaterialName);
        if (!pNew) {
          const char* pUnique =
              pExplicitBitmap ? MaterialName : tQFAsset::GetUniqueName(tQFAssetName(MaterialName), tQFMaterial::TypeID);
          pNew = tQFAssetPool::Reference<tQFMaterial>(pUnique, *pOrig, 1);
        }
        if (!pNew) continue;
        // Kept here so that SetModelPrefix can release the replacements when it unloads the
        // models.
        m_Materials.AddAsset(pNew);

        // The source's placeholder picture bears the material's own name.
        const int32_t NewEffects = pNew->GetNumEffects();
        const int32_t SourceEffects = pOrig->GetNumEffects();
        QFASSERTF(NewEffects == SourceEffects, "7;Material '%s' has %d effects, its source %d", MaterialName,
                  NewEffects, SourceEffects);
        // The smaller count keeps the index valid in both materials, should they differ.
        const int32_t Effects = NewEffects < SourceEffects ? NewEffects : SourceEffects;
        tQFBitmap* pFirstSeen = nullptr;
        for (int32_t e = 0; e < Effects; ++e) {
          tQFMaterial::tEffect* pNewEffect = pNew->GetEffect(e);
          tQFMaterial::tEffect* pSourceEffect = pOrig->GetEffect(e);
          if (!pNewEffect || !pSourceEffect) continue;
          const int32_t NewMaps = pNewEffect->GetNumMaps();
          const int32_t SourceMaps = pSourceEffect->GetNumMaps();
          QFASSERTF(NewMaps == SourceMaps, "7;Material '%s' effect %d has %d maps, its source %d", MaterialName, e,
                    NewMaps, SourceMaps);
          const int32_t Maps = NewMaps < SourceMaps ? NewMaps : SourceMaps;
          for (int32_t s = 0; s < Maps; ++s) {
            tQFBitmap* pSlot = pSourceEffect->GetBitmap(s);
            if (!pSlot) continue;
            // Remembered for its size only, in case a window is wanted but no picture was found.
            if (!pFirstSeen) pFirstSeen = pSlot;
            // Only the first matching slot of each effect gets the new picture; its other maps
            // stay.
            if (std::strcmp(pSlot->GetName(), pOrig->GetName()) != 0) continue;
            if (pBitmap && !pNew->ChangeBitmap(e, s, pBitmap)) QFFAILF("7;Failed to change bitmap");
            break;
          }
        }
        if (Window) {
          // Without any picture the scales stay as they were.
          const tQFBitmap* pSizes = pBitmap ? pBitmap : pFirstSeen;
          if (pSizes && pSizes->GetWidth() > 0 && pSizes->GetHeight() > 0) {
            // The share of the bitmap that the picture fills: 240 units of 256 give 0.9375. It is
            // kept in the control so that UpdateUVs can set the windows again without the picture.
            m_ScaleU = static_cast<float>(pSizes->GetSpriteWidth()) / static_cast<float>(pSizes->GetWidth());
            m_ScaleV = static_cast<float>(pSizes->GetSpriteHeight()) / static_cast<float>(pSizes->GetHeight());
          }
          // This also marks the material for UpdateUVs, which skips those without a UV transform.
          pNew->SetTransformUV(true, nullptr, 1);
          ApplyWindow(pNew, m_UVTransform, m_ScaleU, m_ScaleV);
        }
        pModel->ChangeMaterial(Lod, Mesh, pNew);
      }
    }
  }
}

// Applies the current m_UVTransform to the windowed materials of the hung models, with the scales
// ReplaceTextureString last stored. It makes no materials and loads nothing, so a window can be
// moved without a reload.
void tMLControl3::UpdateUVs() {
  if (!m_pAnimNode) return;
  for (tQFWorldNode_Base* pChild = m_pAnimNode->GetFirst(); pChild; pChild = m_pAnimNode->GetNext()) {
    tQFWorldProcessAPI* pAPI = pChild->GetQFWorldProcessAPI();
    tQFAsset* pAsset = pAPI ? pAPI->GetAsset() : nullptr;
    if (!pAsset || pAsset->GetTypeID() != tQFModel::TypeID) continue;
    tQFModel* pModel = static_cast<tQFModel*>(pAsset);
    for (int32_t Lod = 0; Lod < pModel->GetNumLODs(); ++Lod)
      for (int32_t Mesh = 0; Mesh < pModel->GetNumMeshes(Lod); ++Mesh)
        if (tQFMaterial* pMat = pModel->GetMaterial(Lod, Mesh))
          if (pMat->GetTransformUV()) ApplyWindow(pMat, m_UVTransform, m_ScaleU, m_ScaleV);
  }
}
