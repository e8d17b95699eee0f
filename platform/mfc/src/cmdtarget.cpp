// CCmdTarget: the message-map chain, the search for entries and the routing
// of commands, command updates and notifications to their handlers.
#include "mfc_internal.h"

namespace {

// Finds the handler for a message or command by walking message maps from the most derived class
// to its bases. Window messages and commands share the tables, and the entry's signature tells
// them apart. FindWindowMessageEntry returns an entry and remembers it per thread, while OnCmdMsg
// calls the handler itself or only reports it.
bool is_command_entry(const AFX_MSGMAP_ENTRY& e) {
  return e.nSig == AfxSig_cmd_v || e.nSig == AfxSig_cmd_ui || e.nSig == AfxSig_notify_v;
}

// The root map has no base function, and the null returned for it ends each walk.
const AFX_MSGMAP* base_of(const AFX_MSGMAP* map) { return map->pfnGetBaseMap ? map->pfnGetBaseMap() : nullptr; }

// Calls a command, update or notification handler; TRUE when it took the
// command (an update handler may ask for routing to go on).
BOOL call_command_handler(CCmdTarget* target, const AFX_MSGMAP_ENTRY& e, void* pExtra) {
  switch (e.nSig) {
    case AfxSig_cmd_v:
      (target->*e.pfn)();
      return TRUE;
    case AfxSig_cmd_ui: {
      auto* ui = static_cast<CCmdUI*>(pExtra);
      // The table holds every handler under one generic member type, so it must be turned back
      // into its real signature before the call.
      auto fn = hb::mfc::from_pmsg<void (CCmdTarget::*)(CCmdUI*)>(e.pfn);
      // Cleared first, so a handler that leaves the flag alone counts as having handled the
      // update; one that sets it makes the result FALSE.
      ui->m_bContinueRouting = FALSE;
      (target->*fn)(ui);
      return !ui->m_bContinueRouting;
    }
    case AfxSig_notify_v: {
      auto* notify = static_cast<AFX_NOTIFY*>(pExtra);
      // Stands in when the caller gave no place for a result, so the handler can write through its
      // pointer.
      LRESULT ignored = 0;
      auto fn = hb::mfc::from_pmsg<void (CCmdTarget::*)(NMHDR*, LRESULT*)>(e.pfn);
      (target->*fn)(notify ? notify->pNMHDR : nullptr, notify && notify->pResult ? notify->pResult : &ignored);
      return TRUE;
    }
    default:
      return FALSE;
  }
}

}  // namespace

IMPLEMENT_DYNAMIC(CCmdTarget, CObject)

CCmdTarget::CCmdTarget() : m_pModuleState(AfxGetModuleState()), m_pDispatch(nullptr) {}

const AFX_MSGMAP* PASCAL CCmdTarget::GetThisMessageMap() {
  static const AFX_MSGMAP_ENTRY entries[] = {{0, 0, 0, 0, AfxSig_end, nullptr}};
  static const AFX_MSGMAP map = {nullptr, &entries[0]};
  return &map;
}

const AFX_MSGMAP* CCmdTarget::GetMessageMap() const { return GetThisMessageMap(); }

const AFX_MSGMAP_ENTRY* CCmdTarget::FindWindowMessageEntry(UINT nMessage) const {
  const AFX_MSGMAP* first = GetMessageMap();
  // Maps are constant tables: the thread remembers its answers.
  auto key = reinterpret_cast<uintptr_t>(first) >> 4;
  // Different lookups can land in the same slot and overwrite each other, so a hit must match map,
  // message and generation. A new generation makes older answers stale.
  hb::mfc::map_cache_slot& slot =
      hb::mfc::this_thread().map_cache[(key ^ (nMessage * 0x9E3779B1u)) % hb::mfc::kMapCacheSlots];
  unsigned generation = hb::mfc::map_generation();
  if (slot.map == first && slot.message == nMessage && slot.generation == generation) return slot.entry;
  const AFX_MSGMAP_ENTRY* found = nullptr;
  for (const AFX_MSGMAP* map = first; map && !found; map = base_of(map))
    for (const AFX_MSGMAP_ENTRY* e = map->lpEntries; e->nSig != AfxSig_end; ++e)
      if (e->nMessage == nMessage && !is_command_entry(*e)) {
        // The first match wins, so a derived class's entry hides its base's.
        found = e;
        break;
      }
  // A miss is stored too, as a null entry, so a message nobody handles also skips the walk next
  // time.
  slot = {first, nMessage, generation, found};
  return found;
}

BOOL CCmdTarget::OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) {
  UINT message = WM_COMMAND;
  UINT code = static_cast<UINT>(nCode);
  if (code != CN_UPDATE_COMMAND_UI) {
    // The high word may carry a message: 0x004E0005 means WM_NOTIFY (0x004E) with code 5, while a
    // plain 5 stays WM_COMMAND. The update code is excluded above because it is compared whole.
    if (HIWORD(code)) message = HIWORD(code);
    code = LOWORD(code);
  }
  for (const AFX_MSGMAP* map = GetMessageMap(); map; map = base_of(map))
    for (const AFX_MSGMAP_ENTRY* e = map->lpEntries; e->nSig != AfxSig_end; ++e) {
      if (!is_command_entry(*e) || e->nMessage != message || e->nCode != code) continue;
      if (nID < e->nID || nID > e->nLastID) continue;
      // With pHandlerInfo the search only reports who would handle the command; nothing is called.
      if (pHandlerInfo) {
        pHandlerInfo->pTarget = this;
        pHandlerInfo->pmf = e->pfn;
        return TRUE;
      }
      // The first matching entry decides: even if it returns FALSE, base maps are not searched
      // further.
      return call_command_handler(this, *e, pExtra);
    }
  return FALSE;
}
