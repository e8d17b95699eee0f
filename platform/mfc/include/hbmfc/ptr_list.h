// CPtrList: a doubly linked list of pointers whose nodes come from blocks
// of a chosen size. Kept out of <afxcoll.h>, which every program includes;
// <afxtempl.h> brings it with the typed list.
#pragma once

#include <afx.h>

class AFX_CLASS_EXPORT CPtrList : public CObject {
  DECLARE_DYNAMIC(CPtrList)

 public:
  // nBlockSize nodes are allocated at a time; below 1 counts as 1.
  explicit CPtrList(INT_PTR nBlockSize = 10);
  ~CPtrList() override;
  CPtrList(const CPtrList&) = delete;
  CPtrList& operator=(const CPtrList&) = delete;

  INT_PTR GetCount() const { return m_nCount; }
  INT_PTR GetSize() const { return m_nCount; }
  BOOL IsEmpty() const { return m_nCount == 0; }

  // The head and tail elements of a list that is not empty.
  void*& GetHead();
  void* GetHead() const;
  void*& GetTail();
  void* GetTail() const;

  POSITION AddHead(void* newElement);
  POSITION AddTail(void* newElement);
  // Both unlink the element of a list that is not empty and answer it.
  void* RemoveHead();
  void* RemoveTail();
  // Unlinks the node at a valid position; the element is the caller's.
  void RemoveAt(POSITION position);
  // Unlinks every node and gives the node blocks back.
  void RemoveAll();

  // NULL for an empty list.
  POSITION GetHeadPosition() const;
  POSITION GetTailPosition() const;
  // The element at the position, which moves on to the next (or previous)
  // node, NULL past the end.
  void*& GetNext(POSITION& rPosition);
  void* GetNext(POSITION& rPosition) const;
  void*& GetPrev(POSITION& rPosition);
  void* GetPrev(POSITION& rPosition) const;
  void*& GetAt(POSITION position);
  void* GetAt(POSITION position) const;
  void SetAt(POSITION position, void* newElement);

 private:
  struct CNode {
    CNode* pNext;
    CNode* pPrev;
    void* data;
  };
  // A block of nodes, chained to the other blocks for freeing.
  struct CBlock {
    CBlock* pNext;
  };

  CNode* NewNode(CNode* pPrev, CNode* pNext);
  void FreeNode(CNode* pNode);

  CNode* m_pNodeHead = nullptr;
  CNode* m_pNodeTail = nullptr;
  INT_PTR m_nCount = 0;
  CNode* m_pNodeFree = nullptr;
  CBlock* m_pBlocks = nullptr;
  INT_PTR m_nBlockSize;
};
