// Intrusive doubly linked lists.
//
// The object that is listed carries the links itself, so linking, unlinking
// and releasing a node never claim memory.  There is no list object: a list is
// the chain of its nodes, either with ends (the first node's previous and the
// last node's next are null) or cyclic (a ring; a lone cyclic node points to
// itself both ways).  An owner usually keeps one node as a fixed head whose
// data is not used, so that its list is never empty.
//
//   class tItem : public tQFTypedPrevNext<tItem> { ... };   // the object is the node
//   tQFTypedDLList<tQFAsset*> Node;                          // a node carrying a value
//
//   tItem Head;                       // fixed head
//   pItem->LinkNodeAfter(Head);       // links after the head
//   pItem->UnLinkNodeFwd();           // takes it out again
//
// Nodes released through a list (ReleaseNodeFwd, ReleaseNodeBack, ReleaseList)
// must have been made with the flagged `new` of XQMem: they are destroyed
// through their virtual destructor, which unlinks them, and their block goes
// back to its heap.
//
// Lists take no lock; a list shared by threads is guarded by its owner.
#pragma once

#include <cstdint>

// Three-way comparison of two values (the value searched for or the left
// element first): negative, 0 (equal) or positive.
typedef int32_t (*tQFListCmpFn)(const void* pA, const void* pB);

class tQFPrevNext {
 public:
  tQFPrevNext(tQFPrevNext* pPrev = nullptr, tQFPrevNext* pNext = nullptr, bool Cyclic = false) {
    Init(pPrev, pNext, Cyclic);
  }
  tQFPrevNext(const tQFPrevNext&) = delete;
  tQFPrevNext& operator=(const tQFPrevNext&) = delete;

  // The value that FindNode and Sort compare; null for a plain node.
  virtual void* GetData() const;
  // Joins the two neighbours; the node's own links are left as they were.
  virtual ~tQFPrevNext();

  // Links this node between neighbours (it is not unlinked from a list it was
  // in first):
  //   both given: they must be consecutive; the node goes between them;
  //   only pPrev: after pPrev;  only pNext: before pNext;
  //   neither:    a ring of one with Cyclic, else an unlinked node.
  void Init(tQFPrevNext* pPrev, tQFPrevNext* pNext, bool Cyclic = false);

  tQFPrevNext* GetNext() { return m_pNext; }
  const tQFPrevNext* GetNext() const { return m_pNext; }
  tQFPrevNext* GetPrev() { return m_pPrev; }
  const tQFPrevNext* GetPrev() const { return m_pPrev; }
  // Set one link only; no other node is touched.
  void SetNext(tQFPrevNext* pNext) { m_pNext = pNext; }
  void SetPrev(tQFPrevNext* pPrev) { m_pPrev = pPrev; }

  // Links this node directly after (before) rPos; returns this node.
  tQFPrevNext* LinkNodeAfter(tQFPrevNext& rPos);
  tQFPrevNext* LinkNodeBefore(tQFPrevNext& rPos);
  // Splices the whole list that pList belongs to directly after this node;
  // returns the spliced list's last node, or null when pList is null.
  tQFPrevNext* LinkListAfter(tQFPrevNext* pList);

  // Takes the node out, joining its neighbours, and returns its old next
  // (previous) node; null when that was the node itself.
  tQFPrevNext* UnLinkNodeFwd();
  tQFPrevNext* UnLinkNodeBack();
  // Destroys this node (see above) and returns its old next (previous) node;
  // null when that was the node itself.
  tQFPrevNext* ReleaseNodeFwd();
  tQFPrevNext* ReleaseNodeBack();
  // Destroys every node of this node's list, this node included.
  void ReleaseList();

  // First and last node of the list; on a ring, this node.
  tQFPrevNext* ScanToStart();
  tQFPrevNext* ScanToEnd();

  // Stable bubble sort of the list by pCmpFn (GetData of two neighbours);
  // returns the new first node.  Quadratic: for short lists.
  tQFPrevNext* Sort(tQFListCmpFn pCmpFn);
  // The first node, this node first, then forward, then backward from this
  // node, for which CmpFn(Data, node's GetData) is 0; null when none.
  tQFPrevNext* FindNode(tQFListCmpFn CmpFn, const void* Data);

 protected:
  tQFPrevNext* m_pNext;
  tQFPrevNext* m_pPrev;

 private:
  // The walk forward from this node comes back to it.
  bool IsOnRing() const;
  // Joins the neighbours and clears both links.
  void Detach();
};

// Typed access for a class T that is itself the node (T derives from
// tQFTypedPrevNext<T>): the operations of tQFPrevNext with T* in place of
// tQFPrevNext*.
template <class T>
class tQFTypedPrevNext : public tQFPrevNext {
 public:
  tQFTypedPrevNext(T* pPrev = nullptr, T* pNext = nullptr, bool Cyclic = false)
      : tQFPrevNext(Base(pPrev), Base(pNext), Cyclic) {}

  void Init(T* pPrev, T* pNext, bool Cyclic = false) { tQFPrevNext::Init(Base(pPrev), Base(pNext), Cyclic); }

  T* GetNext() { return Typed(m_pNext); }
  const T* GetNext() const { return Typed(m_pNext); }
  T* GetPrev() { return Typed(m_pPrev); }
  const T* GetPrev() const { return Typed(m_pPrev); }
  void SetNext(T* pNext) { m_pNext = Base(pNext); }
  void SetPrev(T* pPrev) { m_pPrev = Base(pPrev); }

  T* LinkNodeAfter(T& rPos) { return Typed(tQFPrevNext::LinkNodeAfter(*Base(&rPos))); }
  T* LinkNodeBefore(T& rPos) { return Typed(tQFPrevNext::LinkNodeBefore(*Base(&rPos))); }
  T* LinkListAfter(T* pList) { return Typed(tQFPrevNext::LinkListAfter(Base(pList))); }
  T* UnLinkNodeFwd() { return Typed(tQFPrevNext::UnLinkNodeFwd()); }
  T* UnLinkNodeBack() { return Typed(tQFPrevNext::UnLinkNodeBack()); }
  T* ReleaseNodeFwd() { return Typed(tQFPrevNext::ReleaseNodeFwd()); }
  T* ReleaseNodeBack() { return Typed(tQFPrevNext::ReleaseNodeBack()); }
  T* ScanToStart() { return Typed(tQFPrevNext::ScanToStart()); }
  T* ScanToEnd() { return Typed(tQFPrevNext::ScanToEnd()); }
  T* Sort(tQFListCmpFn pCmpFn) { return Typed(tQFPrevNext::Sort(pCmpFn)); }
  T* FindNode(tQFListCmpFn CmpFn, const void* Data) { return Typed(tQFPrevNext::FindNode(CmpFn, Data)); }

 private:
  // Every node of such a list is a T, so the conversions are exact.
  static tQFPrevNext* Base(T* p) { return p; }
  static T* Typed(tQFPrevNext* p) { return static_cast<T*>(p); }
  static const T* Typed(const tQFPrevNext* p) { return static_cast<const T*>(p); }
};

// A node carrying one value, as a rule a pointer to an object that is not a
// node.  GetData answers the address of the value, so compare functions
// receive a pointer to the stored value.
template <class T>
class tQFTypedDLList : public tQFTypedPrevNext<tQFTypedDLList<T>> {
 public:
  tQFTypedDLList(tQFTypedDLList* pPrev = nullptr, tQFTypedDLList* pNext = nullptr, bool Cyclic = false)
      : tQFTypedPrevNext<tQFTypedDLList<T>>(pPrev, pNext, Cyclic), m_Data() {}

  void* GetData() const override { return const_cast<T*>(&m_Data); }

  T m_Data;
};
