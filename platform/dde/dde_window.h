// The windows that carry DDE conversations: each instance has one (the
// client end of its conversations), each registered service one more (found
// by other processes by class and name, the server end). Their procedure
// answers connects, requests, answers and disconnects, and calls the
// instance's callback from its thread's message loop.
#pragma once

#include "dde/dde_state.h"

namespace hb::dde {

constexpr char kInstanceClass[] = "HbDdeInstance";
constexpr char kServiceClass[] = "HbDdeService";

// Message-only windows of the calling thread for an instance.
HWND create_dde_window(const char* cls, const std::string& title, DWORD instance_id);

// The messages between the windows (wParam and lParam carry a parcel
// unless said otherwise).
constexpr UINT kConnect = WM_USER + 0x40;     // answers the server's conversation id, 0 refused
constexpr UINT kRequest = WM_USER + 0x41;     // answers 1 when queued
constexpr UINT kAnswer = WM_USER + 0x42;      // the server's answer to a request
constexpr UINT kDisconnect = WM_USER + 0x43;  // posted; wParam the receiver's conversation id
constexpr UINT kConfirm = WM_USER + 0x44;     // to itself; wParam the conversation id
constexpr UINT kRunRequest = WM_USER + 0x45;  // to itself; wParam a parked request
constexpr UINT kComplete = WM_USER + 0x46;    // to itself; wParam a parked answer

// Frees the work an instance's windows had posted to themselves.
void drop_parked(DWORD instance_id);

// Calls an instance's callback (never with the lock held); 0 when the
// instance is gone.
HDDEDATA call_back(DWORD instance_id, UINT type, UINT fmt, HCONV conv, HSZ hsz1, HSZ hsz2, HDDEDATA data,
                   ULONG_PTR data1, ULONG_PTR data2);

}  // namespace hb::dde
