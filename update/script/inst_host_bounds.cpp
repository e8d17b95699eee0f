// The bounds of a script run: the engine's memory for values, the wall time
// a watchdog thread keeps, and the longest Delay. Scripts come from the
// update server; none may hang or exhaust an unattended run.
#include <cstdio>
#include <string>

#include "update/core/error_list.h"
#include "update/script/inst_host.h"
#include "update/settings/engine_settings.h"

namespace {

constexpr char16_t kStopSource[] = u"Quellor Update";

// "600 s", or "250 ms" for a bound of no whole seconds.
std::string duration_text(uint32_t ms) {
  return ms % 1000 == 0 ? std::to_string(ms / 1000) + " s" : std::to_string(ms) + " ms";
}

// Sleeps on the host's stop event for the bound; a run that outlasts it is
// stopped through the host. The wait is the platform's, so a test's virtual
// clock drives it.
class watchdog {
 public:
  watchdog(CInstHost& host, const char* name, uint32_t bound_ms)
      : host_(host), name_(name), bound_ms_(bound_ms) {
    thread_ = CreateThread(nullptr, 0, &watchdog::main, this, 0, nullptr);
  }
  // The run ended: the event wakes the watchdog, and the next run resets it.
  ~watchdog() {
    if (!thread_) return;
    SetEvent(host_.stop_event());
    WaitForSingleObject(thread_, INFINITE);
    CloseHandle(thread_);
  }
  watchdog(const watchdog&) = delete;
  watchdog& operator=(const watchdog&) = delete;

 private:
  static DWORD WINAPI main(void* self) {
    auto* w = static_cast<watchdog*>(self);
    if (WaitForSingleObject(w->host_.stop_event(), w->bound_ms_) == WAIT_TIMEOUT)
      w->host_.stop_script("Script " + w->name_ + " stopped: it ran longer than " +
                           duration_text(w->bound_ms_));
    return 0;
  }

  CInstHost& host_;
  std::string name_;
  uint32_t bound_ms_;
  HANDLE thread_ = nullptr;
};

}  // namespace

bool CInstHost::run_bounded(const std::u16string& text, const char* name) {
  IActiveScriptProperty* property = nullptr;
  if (SUCCEEDED(m_ptrAS->QueryInterface(IID_IActiveScriptProperty,
                                        reinterpret_cast<void**>(&property))) &&
      property) {
    VARIANT bound;
    VariantInit(&bound);
    V_VT(&bound) = VT_UI4;
    V_UI4(&bound) = settings().script_memory_limit;
    if (FAILED(property->SetProperty(SCRIPTPROP_HB_VALUEMEMORY, nullptr, &bound)))
      report("[execute] the script engine keeps its own memory bound");
    property->Release();
  }
  watchdog guard(*this, name, settings().script_time_limit_ms);
  return parse_and_start(text, name);
}

void CInstHost::stop_script(const std::string& text) {
  {
    std::lock_guard<std::mutex> hold(m_stopLock);
    if (!m_strStoppedBy.empty()) return;
    m_strStoppedBy = text;
  }
  SetEvent(m_hStopped);
  std::u16string description(text.begin(), text.end());
  EXCEPINFO info{};
  info.bstrSource = SysAllocString(kStopSource);
  info.bstrDescription = SysAllocString(description.c_str());
  info.scode = E_ABORT;
  if (m_ptrAS) m_ptrAS->InterruptScriptThread(SCRIPTTHREADID_ALL, &info, 0);
  SysFreeString(info.bstrSource);
  SysFreeString(info.bstrDescription);
}

// A Delay longer than the bound ends the script at once; a shorter one
// ends early when the run's own bound stops the script.
void CInstHost::Delay(long milliseconds) {
  if (milliseconds <= 0) return;
  const uint32_t bound = settings().script_delay_limit_ms;
  if (static_cast<unsigned long>(milliseconds) > bound) {
    stop_script("Delay(" + std::to_string(milliseconds) + ") stopped the script: longer than " +
                duration_text(bound));
    return;
  }
  WaitForSingleObject(m_hStopped, static_cast<DWORD>(milliseconds));
}
