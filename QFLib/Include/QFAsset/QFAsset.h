// Assets: named, typed, reference-counted objects made of chunks.
//
// Everything the engine loads by name derives from tQFAsset (or from
// tQFAssetReferenceable, which can share the chunks of another asset of its
// type).  An asset lives in one group (QFAsset/QFAssetGroup.h); its type record
// makes it, and the package reader fills it: StartLoad, the chunks' Load,
// EndLoad, then Finalise at once or, when EndLoad answers false, on the
// graphics thread at the end of the frame (AddToFinaliseList).
//
//   tQFModel* pModel = tQFAssetPool::Find<tQFModel>("models/box");  // one reference
//   ...
//   pModel->Release();        // on the graphics thread: drop it now
//   pModel->SafeRelease();    // from any thread: dropped three frame swaps later
//
// Reference rules.  Lookups give the caller a reference (IncRef).  Release
// marks the asset "release pending" and drops one reference; the asset is
// destroyed when no reference is left, it is release pending, no other asset
// refers to it and none of its chunks is referred to.  DecRef alone never
// destroys an asset: at 0 it stays in its group until a Release.
//
// Threads.  The reference count and the flag byte are atomic, so any thread may
// take and drop references to shared assets.  Everything else about one asset
// (loading, chunks, references between assets, its destruction) belongs to one
// thread at a time.  Threads other than the graphics thread drop their last
// references with SafeRelease.  "AssetMutex" (GetFinaliseMutex) guards the
// safe-release queue and the finalise list.
#pragma once

#include <atomic>
#include <cstdint>

#include "QFAsset/QFAssetName.h"
#include "QFAsset/QFFourCC.h"

class tQFAssetGroup;
class tQFAssetReferenceable;
class tQFAssetEx;
class tQFAssetFile;
class tQFAssetDebugList;
class tQFWorldProcessAPI;
class tQFMutex;
// The development export's table of write functions.
struct tQFAssetWriteFns;

class tQFAsset {
 public:
  // Bits of the flag byte.
  enum : uint8_t {
    FLAG_FINALISED = 0x02,        // complete and usable (IsValid)
    FLAG_SAFE_TO_RELOAD = 0x04,   // the package reader may reload it while it is held
    FLAG_RELEASE_PENDING = 0x08,  // destroyed once nothing holds it (FlaggedForRelease)
    FLAG_SELF_REFERENCE = 0x10,   // made by SelfReference; its parent releases it
    FLAG_IGNORE_RELOADS = 0x20,   // the package reader leaves its data alone
    FLAG_QUEUED = 0x40,           // has entries in the safe-release queue
  };

  // A typed block of an asset's data, owned by the asset's chunk list.  A chunk
  // may refer to a chunk of another asset and then shares its data.
  class tChunk {
   public:
    // Bits of a chunk's flags.
    enum : uint16_t {
      CHUNK_OLD = 0x01,          // not reloaded yet; DeleteOldChunks removes it
      CHUNK_VALID = 0x02,
      CHUNK_REFERENCING = 0x04,  // refers to another chunk (m_pRefParent)
    };
    // Mode bits answered by StartReference.
    enum : uint32_t {
      REF_FIND = 0x01,    // with REF_CREATE: a chunk of the same id and type in
      REF_CREATE = 0x02,  // the referencing asset is found or made
      REF_LINK = 0x04,    // with both: that chunk refers to this one
      REF_FULL = 0x07,
    };

    // The static record of a chunk class.
    class tType {
     public:
      tType(uint32_t ChunkID, const char* pTypeName, bool KeepAfterLoad = false);
      virtual ~tType();
      // The chunk factory: a new chunk of this type for rParent (not yet in
      // its list).
      virtual tChunk* DoCreate(int32_t LocalID, tQFAsset& rParent) = 0;

      // From this record along m_pNext: the chunk type with that id.
      tType* Find(uint32_t ID);
      uint32_t GetID() const { return m_ChunkID; }
      const char* GetName() const { return m_pTypeName; }
      tType* GetNext() const { return m_pNext; }

      uint32_t m_ChunkID;
      int32_t m_NumOf;
      bool m_KeepAfterLoad;
      const char* m_pTypeName;
      tType* m_pNext;  // next chunk type of the same asset type
    };

    tChunk(int32_t UniqueID, tQFAsset& rParent);

    virtual int32_t SaveExpanded(const tQFAssetWriteFns* pWriteFns, int32_t* pSize);
    virtual void Preview(float& rX, float& rY);
    virtual void DebugSelectChunk(tQFAssetDebugList& rList);
    virtual int32_t DoGetSize();
    // Asked by Reference: which mode bits (REF_…) to use for referring to
    // this chunk from rInAsset; 0 refuses.
    virtual uint32_t StartReference(tQFAsset& rInAsset, tQFAsset& rFromAsset, uint32_t Flags);
    virtual bool EndReference(tQFAsset& rInAsset, uint32_t Flags, tChunk* pRefChunk);
    virtual ~tChunk();
    virtual void Reset();
    virtual tType* GetType() const = 0;
    virtual bool Load(tQFAssetFile& rFile, int32_t DataSize, int32_t Version) = 0;
    virtual void ResetToDefault();

    tChunk* Next() const { return m_pNext; }
    tQFAsset* GetParent() const { return m_pParent; }
    int32_t GetUniqueID() const { return m_UniqueID; }
    uint32_t GetTypeID() const;
    // The chunk this one refers to, or null.
    tChunk* ReferenceOf() const { return m_pRefParent; }
    tChunk* GetReference() const { return m_pRefChild; }
    tChunk* GetRefSibling() const { return m_pRefSibling; }
    uint16_t GetFlags() const { return m_Flags; }
    bool IsValid() const { return (m_Flags & CHUNK_VALID) != 0; }
    void SetValid(bool Valid);
    bool IsOld() const { return (m_Flags & CHUNK_OLD) != 0; }
    void MarkAsOld() { m_Flags |= CHUNK_OLD; }
    void MarkAsCurrent() { m_Flags &= static_cast<uint16_t>(~CHUNK_OLD); }

    // From this chunk along the list: the first with that id and type id.
    tChunk* Find(int32_t ID, uint32_t ChunkTypeID);
    // Makes the chunk of rInAsset with this chunk's id and type refer to this
    // chunk of rFromAsset, as StartReference's mode asks.
    bool Reference(tQFAsset& rInAsset, tQFAsset& rFromAsset, uint32_t Flags);
    // Reset, then lets go of the chunk it refers to; the owner of that chunk
    // is released when this was the chunk's last referrer.
    void StartReset();
    // False while another chunk refers to this one; otherwise StartReset and
    // destroys the chunk (the caller unlinks it from its asset's list).
    bool Release();

   private:
    friend class tQFAsset;
    // Lets go of the chunk it refers to and of the chunks that refer to it,
    // without the release rules (the owner is being destroyed).
    void Detach();
    template <class T>
    friend bool QFAsset_UnlinkReferrer(T& rNode);
    template <class T, class F>
    friend void QFAsset_ForgetReferrers(T& rNode, F pForget);

    tQFAsset* m_pParent;
    int32_t m_UniqueID;
    tChunk* m_pNext;
    tChunk* m_pRefChild;    // first chunk that refers to this one
    tChunk* m_pRefSibling;  // next chunk referring to the same chunk
    tChunk* m_pRefParent;   // the chunk this one refers to
    uint16_t m_Flags;
  };

  // The static record of an asset type: its four-character id, its name, its
  // factory and its chunk types.
  class tType {
   public:
    tType(uint32_t ID, const char* pName);
    virtual ~tType();
    // A new asset of the type with that name, in no group yet.
    virtual tQFAsset* DoCreate(const char* pName) = 0;

    // DoCreate, then tQFAssetPool::RegisterAsset into the group pPath names
    // (the current group when null).  No reference is taken.
    tQFAsset* Create(const char* pAssetName, const char* pPath);
    // From this record along the registered list: the type with that id.
    tType* Find(uint32_t ID);
    // Adds a chunk type at the front of the type's list (once).
    void RegisterChunkType(tChunk::tType* pChunk);
    tChunk::tType* FindChunkType(uint32_t ID);
    tChunk::tType* GetChunkTypes() { return m_pChunkTypes; }
    uint32_t GetID() const { return m_ID; }
    const char* GetName() const { return m_pTypeName; }
    tType* GetNext() const { return m_pNext; }

   private:
    friend class tQFAssetPool;
    uint32_t m_ID;
    const char* m_pTypeName;
    tChunk::tType* m_pChunkTypes;  // newest first
    tType* m_pNext;                // next registered type
  };

  // The name is the last component of pName.  Count and flags start at 0.
  explicit tQFAsset(const char* pName);
  tQFAsset(const tQFAsset&) = delete;
  tQFAsset& operator=(const tQFAsset&) = delete;

  // --- Virtual operations (base behaviour in the comments) ---
  virtual tQFWorldProcessAPI* GetProcessAPI();   // null
  virtual void EndAssetBrowser();                // nothing
  virtual tQFAssetEx* GetAssetEx();              // null
  virtual tQFAssetReferenceable* GetAssetReferenceable();  // null
  virtual int32_t SaveExpanded(const tQFAssetWriteFns* pWriteFns, int32_t* pSize);  // -1
  virtual void Preview(float& rX, float& rY);    // nothing
  virtual void DebugSelectAsset(tQFAssetDebugList& rList);  // nothing
  // Drops the asset's loaded data.
  virtual void Reset();
  // Bytes held by the asset's own data (0).
  virtual int32_t DoGetSize();
  // Reads the asset's own data of a package record (true, reads nothing).
  virtual bool StartLoad(tQFAssetFile& rFile, int32_t DataSize, int32_t Version);
  // True finalises at once; false leaves finalising to the graphics thread.
  virtual bool EndLoad(bool ChunkFailed);
  // Last step of a load: sets the finalised bit.
  virtual void Finalise();
  virtual tType* GetType() const = 0;
  // Destroying an asset takes it out of its group, the safe-release queue and
  // the finalise list, and destroys the chunks it still has.
  virtual ~tQFAsset();
  // Destroys the asset when the release rules allow; true when it did.
  virtual bool DoRelease(tChunk* pReleasedChunk);
  // Reset (derived types also let go of what they refer to).
  virtual void StartReset();

  // --- References ---
  void IncRef() { m_References.fetch_add(1, std::memory_order_relaxed); }
  // Drops one reference; at 0 or less, removes the asset's queue entries and
  // answers DoRelease (which destroys only a release-pending asset).
  bool DecRef();
  // Marks the asset release pending, then DecRef.
  bool Release();
  // Drops one reference three frame swaps from now, on the graphics thread.
  void SafeRelease();
  // Removes every queue entry of the asset (when it is queued).
  void RemoveFromSafeRelease();
  // The frame-swap callback: one pass of the safe-release queue.
  static int32_t DoQueuedSafeReleases(void* pSystemData, void* pUserData);

  // --- Finalising ---
  // Queues the asset to be finalised at the end of the frame.
  static void AddToFinaliseList(tQFAsset* pAsset);
  // On the graphics thread: finalises the queued assets, oldest first.  False
  // off the graphics thread, or while another thread holds "AssetMutex" (the
  // list then waits for the next frame) unless bWaitForMutex, when it waits
  // for the mutex instead (a headless frame end, whose loads must finish in
  // the same frame every run).
  static bool FlushFinaliseList(bool bWaitForMutex = false);
  // "AssetMutex": the safe-release queue and the finalise list.
  static tQFMutex& GetFinaliseMutex();

  // --- Chunks ---
  tChunk* FindChunk(int32_t ID, uint32_t ChunkType, bool CreateIfNotFound);
  tChunk* CreateChunk(uint32_t ChunkTypeID, int32_t LocalID);
  tChunk* GetChunks() const { return m_pChunks; }
  tChunk* GetLastChunk() const { return m_pLastChunk; }
  void MarkChunksAsOld();
  // Releases every old chunk (a chunk that another refers to stays).
  void DeleteOldChunks();
  void DeleteChunk(tChunk* pChunkToDelete);
  int32_t GetSize();

  // --- Names, paths and state ---
  const char* GetName() const { return m_Name.GetName(); }
  const tQFAssetName& GetAName() const { return m_Name; }
  tQFAssetGroup* GetGroup() const { return m_pGroup; }
  uint32_t GetTypeID() const;
  int32_t GetReferenceCount() const { return m_References.load(std::memory_order_relaxed); }
  uint8_t GetFlags() const { return m_Flags.load(std::memory_order_relaxed); }
  // Stores the flag byte; the queued bit belongs to the safe-release queue and
  // keeps its state.
  void SetFlags(uint8_t Flags);
  bool IsValid() const { return (GetFlags() & FLAG_FINALISED) != 0; }
  bool FlaggedForRelease() const { return (GetFlags() & FLAG_RELEASE_PENDING) != 0; }
  bool SafeToReload() const { return (GetFlags() & FLAG_SAFE_TO_RELOAD) != 0; }
  void SetSafeToReload(bool Safe);
  bool IgnoreReloads() const { return (GetFlags() & FLAG_IGNORE_RELOADS) != 0; }

  // Writes the group's path and the name into pPath (at most Size bytes,
  // zero-terminated when Size is above 0; nothing with a null pPath) and
  // answers the size the group's GetPath counts plus the name's length.
  int32_t GetPath(char* pPath, int32_t Size, const tQFAssetGroup* pRelative = nullptr) const;
  // Name, or name with the trailing digits replaced by 2, 3, ..., that no
  // asset of that type uses in the calling thread's current group.  The text
  // lives in a 32-byte buffer of the calling thread until its next call.
  static const char* GetUniqueName(const tQFAssetName& Name, uint32_t Type);

  // --- Bucket chains (the group calls these under its lock) ---
  // Links this asset into the chain starting at pAssetList in descending name
  // order and answers the chain's new head.
  tQFAsset* InsertAsset(tQFAsset* pAssetList, tQFAssetGroup* pGroup);
  // On a chain head: the first asset named Name whose type id is Type (any
  // type for 0), or null.
  tQFAsset* Find(const tQFAssetName& Name, uint32_t Type);
  tQFAsset* GetPrevInChain() const { return m_pPrev; }
  tQFAsset* GetNextInChain() const { return m_pNext; }

 protected:
  void SetFlagBits(uint8_t Bits) { m_Flags.fetch_or(Bits, std::memory_order_acq_rel); }
  void ClearFlagBits(uint8_t Bits) { m_Flags.fetch_and(static_cast<uint8_t>(~Bits), std::memory_order_acq_rel); }
  // Drops a reference taken for the moment without the release rules.
  void DropTemporaryReference() { m_References.fetch_sub(1, std::memory_order_relaxed); }

 private:
  friend class tQFAssetGroup;
  friend class tQFAssetSafeRelease;

  // Takes the asset out of its chain and its group (which may then delete
  // itself).  With bOnlyWhenUnheld the asset stays when a lookup has taken a
  // reference since the release was decided; answers whether it came out.
  bool UnlinkFromGroup(bool bOnlyWhenUnheld);
  // Releases the chunks as DoRelease does; true when none is left.
  bool ReleaseChunks(tChunk* pReleasedChunk);
  // Destroys every chunk without the reference rules (destruction only).
  void DestroyChunks();
  // Appends a new chunk.
  void AppendChunk(tChunk* pChunk);
  // Links pPrev (null: the list's head) to pNext in place of a released chunk.
  void UnlinkChunk(tChunk* pPrev, tChunk* pNext);

  tQFAssetGroup* m_pGroup;
  tQFAsset* m_pPrev;
  tQFAsset* m_pNext;
  tQFAssetName m_Name;
  tChunk* m_pChunks;
  tChunk* m_pLastChunk;
  std::atomic<int16_t> m_References;
  std::atomic<uint8_t> m_Flags;
  // Entries in the safe-release queue and nodes on the finalise list; guarded
  // by "AssetMutex".
  uint32_t m_QueueEntries;
  uint32_t m_FinaliseEntries;
};

// An asset that can be made a reference (an instance) of another asset of its
// type: it then shares that asset's chunks as far as the chunk types allow.
class tQFAssetReferenceable : public tQFAsset {
 public:
  explicit tQFAssetReferenceable(const char* pName);

  tQFAssetReferenceable* GetAssetReferenceable() override { return this; }
  ~tQFAssetReferenceable() override;
  bool DoRelease(tChunk* pReleasedChunk) override;
  // Reset, then lets go of the parent; the parent is released when this was
  // its last referrer.
  void StartReset() override;
  // Prepares to refer to rFromAsset (false: this type cannot be referenced).
  virtual bool StartReference(tQFAsset& rFromAsset, uint32_t Flags);
  virtual bool EndReference(tQFAsset& rFromAsset, uint32_t Flags, bool ErrorOccured);
  // Reads the extra data of a package reference record (true, reads nothing).
  virtual bool LoadReferenceData(tQFAssetFile& rFile, int32_t Version);

  // Makes this asset a reference of rFromAsset with the given flags (8 bits).
  bool Reference(tQFAssetReferenceable& rFromAsset, uint32_t Flags);
  // A reference of this asset for its own use (tQFAssetPool::Reference),
  // marked as a self reference: this asset releases it with itself.
  tQFAssetReferenceable* SelfReference(const char* pName, uint32_t Flags);

  tQFAssetReferenceable* ReferenceOf() const { return m_pRefParent; }
  tQFAssetReferenceable* GetReference() const { return m_pRefChild; }
  tQFAssetReferenceable* GetRefSibling() const { return m_pRefSibling; }
  uint8_t GetRefFlags() const { return m_RefFlags; }

 private:
  template <class T>
  friend bool QFAsset_UnlinkReferrer(T& rNode);
  template <class T, class F>
  friend void QFAsset_ForgetReferrers(T& rNode, F pForget);

  uint8_t m_RefFlags;
  tQFAssetReferenceable* m_pRefChild;
  tQFAssetReferenceable* m_pRefSibling;
  tQFAssetReferenceable* m_pRefParent;
};

// Walks the chunks of an asset, all of them or those of one chunk type.
class tQFAssetChunkIteratorBase {
 public:
  explicit tQFAssetChunkIteratorBase(tQFAsset* pAsset) : m_pAsset(pAsset), m_pNext(nullptr), m_ChunkTypeID(0) {
    GoToStart();
  }
  tQFAssetChunkIteratorBase(tQFAsset* pAsset, uint32_t ChunkTypeID)
      : m_pAsset(pAsset), m_pNext(nullptr), m_ChunkTypeID(ChunkTypeID) {
    GoToStart();
  }
  void GoToStart();
  // The chunk the iterator stands on (null at the end); moves to the next one.
  tQFAsset::tChunk* GetNext();

 protected:
  tQFAsset* m_pAsset;
  tQFAsset::tChunk* m_pNext;
  uint32_t m_ChunkTypeID;  // 0: every chunk

 private:
  tQFAsset::tChunk* Skip(tQFAsset::tChunk* pChunk) const;
};

// Chunks of the class T (filtered on T::TypeID).
template <class T>
class tQFAssetChunkIterator : public tQFAssetChunkIteratorBase {
 public:
  explicit tQFAssetChunkIterator(tQFAsset* pAsset) : tQFAssetChunkIteratorBase(pAsset, T::TypeID) {}
  T* GetNext() { return static_cast<T*>(tQFAssetChunkIteratorBase::GetNext()); }
};
