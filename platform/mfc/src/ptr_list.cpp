// The pointer list and its node blocks.
#include <hbmfc/ptr_list.h>

#include <new>

#include "mfc_internal.h"

// A doubly linked list of untyped pointers whose nodes are carved from blocks and recycled through
// a free chain. Insertions take a node from NewNode and link it; removals unlink it and pass it to
// FreeNode. A POSITION is simply the node's address, so it is valid until that node is removed or
// the list is cleared. The list owns its nodes but not what the stored pointers refer to.
IMPLEMENT_DYNAMIC(CPtrList, CObject)

CPtrList::CPtrList(INT_PTR nBlockSize) : m_nBlockSize(nBlockSize < 1 ? 1 : nBlockSize) {}

CPtrList::~CPtrList() { RemoveAll(); }

CPtrList::CNode* CPtrList::NewNode(CNode* pPrev, CNode* pNext) {
  if (m_pNodeFree == nullptr) {
    // One allocation holds the block's link and its nodes; the new nodes
    // join the free chain.
    size_t bytes = sizeof(CBlock) + sizeof(CNode) * static_cast<size_t>(m_nBlockSize);
    auto* block = static_cast<CBlock*>(::operator new(bytes));
    // operator new throws on failure, and this comes before any member is changed, so the list
    // stays as it was.
    block->pNext = m_pBlocks;
    m_pBlocks = block;
    auto* nodes = reinterpret_cast<CNode*>(block + 1);
    // Runs backwards so the chain ends up in address order: with a block size of 3, nodes 2, 1 and
    // 0 are pushed and node 0 is handed out first. The constructor's minimum of 1 guarantees a
    // node for the code below.
    for (INT_PTR i = m_nBlockSize - 1; i >= 0; --i) {
      nodes[i].pNext = m_pNodeFree;
      m_pNodeFree = &nodes[i];
    }
  }
  CNode* node = m_pNodeFree;
  m_pNodeFree = node->pNext;
  node->pPrev = pPrev;
  node->pNext = pNext;
  node->data = nullptr;
  ++m_nCount;
  return node;
}

// Expects a node already unlinked from the list. When the count reaches zero the node's own block
// is released too, so callers must not touch it afterwards.
void CPtrList::FreeNode(CNode* pNode) {
  pNode->pNext = m_pNodeFree;
  m_pNodeFree = pNode;
  if (--m_nCount == 0) RemoveAll();  // an empty list holds no blocks
}

void CPtrList::RemoveAll() {
  m_nCount = 0;
  m_pNodeHead = m_pNodeTail = m_pNodeFree = nullptr;
  while (m_pBlocks != nullptr) {
    // The link lives inside the block, so it is read before the block is deleted.
    CBlock* next = m_pBlocks->pNext;
    ::operator delete(m_pBlocks);
    m_pBlocks = next;
  }
}

// Reads through the head without a test; the list must not be empty. The same holds for the tail
// and for RemoveHead and RemoveTail.
void*& CPtrList::GetHead() { return m_pNodeHead->data; }
void* CPtrList::GetHead() const { return m_pNodeHead->data; }
void*& CPtrList::GetTail() { return m_pNodeTail->data; }
void* CPtrList::GetTail() const { return m_pNodeTail->data; }

POSITION CPtrList::AddHead(void* newElement) {
  CNode* node = NewNode(nullptr, m_pNodeHead);
  node->data = newElement;
  if (m_pNodeHead != nullptr)
    m_pNodeHead->pPrev = node;
  else
    m_pNodeTail = node;
  m_pNodeHead = node;
  return reinterpret_cast<POSITION>(node);
}

POSITION CPtrList::AddTail(void* newElement) {
  CNode* node = NewNode(m_pNodeTail, nullptr);
  node->data = newElement;
  if (m_pNodeTail != nullptr)
    m_pNodeTail->pNext = node;
  else
    m_pNodeHead = node;
  m_pNodeTail = node;
  return reinterpret_cast<POSITION>(node);
}

void* CPtrList::RemoveHead() {
  // Saved first, because RemoveAt may release the memory the node sits in.
  void* data = m_pNodeHead->data;
  RemoveAt(reinterpret_cast<POSITION>(m_pNodeHead));
  return data;
}

void* CPtrList::RemoveTail() {
  void* data = m_pNodeTail->data;
  RemoveAt(reinterpret_cast<POSITION>(m_pNodeTail));
  return data;
}

// Both neighbours are relinked before FreeNode, which overwrites pNext. For a single node both
// tests hold, so head and tail become null and the blocks are released.
void CPtrList::RemoveAt(POSITION position) {
  auto* node = reinterpret_cast<CNode*>(position);
  if (node == m_pNodeHead)
    m_pNodeHead = node->pNext;
  else
    node->pPrev->pNext = node->pNext;
  if (node == m_pNodeTail)
    m_pNodeTail = node->pPrev;
  else
    node->pNext->pPrev = node->pPrev;
  FreeNode(node);
}

POSITION CPtrList::GetHeadPosition() const { return reinterpret_cast<POSITION>(m_pNodeHead); }
POSITION CPtrList::GetTailPosition() const { return reinterpret_cast<POSITION>(m_pNodeTail); }

// Moves the position on before returning the current element, and sets it to null after the last
// one. A loop can therefore keep the old position, call GetNext, and then remove the old node. A
// null position must not be passed in.
void*& CPtrList::GetNext(POSITION& rPosition) {
  auto* node = reinterpret_cast<CNode*>(rPosition);
  rPosition = reinterpret_cast<POSITION>(node->pNext);
  return node->data;
}

void* CPtrList::GetNext(POSITION& rPosition) const {
  auto* node = reinterpret_cast<CNode*>(rPosition);
  rPosition = reinterpret_cast<POSITION>(node->pNext);
  return node->data;
}

void*& CPtrList::GetPrev(POSITION& rPosition) {
  auto* node = reinterpret_cast<CNode*>(rPosition);
  rPosition = reinterpret_cast<POSITION>(node->pPrev);
  return node->data;
}

void* CPtrList::GetPrev(POSITION& rPosition) const {
  auto* node = reinterpret_cast<CNode*>(rPosition);
  rPosition = reinterpret_cast<POSITION>(node->pPrev);
  return node->data;
}

void*& CPtrList::GetAt(POSITION position) { return reinterpret_cast<CNode*>(position)->data; }
void* CPtrList::GetAt(POSITION position) const { return reinterpret_cast<CNode*>(position)->data; }

void CPtrList::SetAt(POSITION position, void* newElement) { reinterpret_cast<CNode*>(position)->data = newElement; }
