// The crash guard (HbGuardedCall): a fault on the guarded thread calls the
// caller's exception filter on a stack of its own, with the faulting frames
// left in place, and may leave the guarded function.
#include <setjmp.h>
#include <signal.h>
#include <sys/mman.h>
#include <ucontext.h>

#include <cstring>
#include <mutex>

#include <hb_platform_ext.h>

#include "core/last_error.h"

namespace hb {
namespace {

constexpr int kSignals[] = {SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGABRT};
// Room for a filter that writes files, starts a process and waits for it.
constexpr size_t kFilterStack = 1 << 20;

struct guard_frame {
  sigjmp_buf leave;
  HB_EXCEPTION_FILTER filter = nullptr;
  bool filtering = false;  // the filter runs: a second fault is not its
  DWORD code = 0;
  guard_frame* outer = nullptr;
};

thread_local guard_frame* t_guard = nullptr;
struct sigaction g_previous[NSIG];

// What happens without a guard: the handler that was there before, else
// the signal's default action.
void pass_on(int sig, siginfo_t* info, void* context) {
  const struct sigaction& prev = g_previous[sig];
  if ((prev.sa_flags & SA_SIGINFO) && prev.sa_sigaction) {
    prev.sa_sigaction(sig, info, context);
    return;
  }
  if (prev.sa_handler != SIG_DFL && prev.sa_handler != SIG_IGN) {
    prev.sa_handler(sig);
    return;
  }
  struct sigaction dfl{};
  dfl.sa_handler = SIG_DFL;
  sigemptyset(&dfl.sa_mask);
  ::sigaction(sig, &dfl, nullptr);
  // A fault happens again when the handler returns; a signal that was
  // sent is sent again, to be taken once the handler is left.
  if (info->si_code <= 0 || sig == SIGABRT) ::raise(sig);
}

DWORD code_of(int sig, const siginfo_t* info) {
  switch (sig) {
    case SIGSEGV: return EXCEPTION_ACCESS_VIOLATION;
    case SIGBUS: return EXCEPTION_IN_PAGE_ERROR;
    case SIGILL:
      return info->si_code == ILL_PRVOPC || info->si_code == ILL_PRVREG ? EXCEPTION_PRIV_INSTRUCTION
                                                                         : EXCEPTION_ILLEGAL_INSTRUCTION;
    case SIGFPE:
      switch (info->si_code) {
        case FPE_INTDIV: return EXCEPTION_INT_DIVIDE_BY_ZERO;
        case FPE_INTOVF: return EXCEPTION_INT_OVERFLOW;
        case FPE_FLTDIV: return EXCEPTION_FLT_DIVIDE_BY_ZERO;
        case FPE_FLTOVF: return EXCEPTION_FLT_OVERFLOW;
        case FPE_FLTUND: return EXCEPTION_FLT_UNDERFLOW;
        case FPE_FLTRES: return EXCEPTION_FLT_INEXACT_RESULT;
        case FPE_FLTSUB: return EXCEPTION_ARRAY_BOUNDS_EXCEEDED;
        default: return EXCEPTION_FLT_INVALID_OPERATION;
      }
    default: return STATUS_FATAL_APP_EXIT;
  }
}

void fill_context(const ucontext_t* uc, CONTEXT& c) {
  const greg_t* r = uc->uc_mcontext.gregs;
  c.ContextFlags = CONTEXT_CONTROL | CONTEXT_INTEGER;
  c.EFlags = static_cast<DWORD>(r[REG_EFL]);
  c.Rax = r[REG_RAX], c.Rcx = r[REG_RCX], c.Rdx = r[REG_RDX], c.Rbx = r[REG_RBX];
  c.Rsp = r[REG_RSP], c.Rbp = r[REG_RBP], c.Rsi = r[REG_RSI], c.Rdi = r[REG_RDI];
  c.R8 = r[REG_R8], c.R9 = r[REG_R9], c.R10 = r[REG_R10], c.R11 = r[REG_R11];
  c.R12 = r[REG_R12], c.R13 = r[REG_R13], c.R14 = r[REG_R14], c.R15 = r[REG_R15];
  c.Rip = r[REG_RIP];
}

void fill_record(int sig, const siginfo_t* info, const ucontext_t* uc, EXCEPTION_RECORD& rec) {
  rec.ExceptionCode = code_of(sig, info);
  rec.ExceptionAddress = reinterpret_cast<PVOID>(uc->uc_mcontext.gregs[REG_RIP]);
  if (sig == SIGSEGV || sig == SIGBUS) {
    // Read (0), write (1) or execute (8), from the page fault's error code.
    greg_t err = uc->uc_mcontext.gregs[REG_ERR];
    rec.NumberParameters = 2;
    rec.ExceptionInformation[0] = (err & 0x10) ? 8 : (err & 0x2) ? 1 : 0;
    rec.ExceptionInformation[1] = reinterpret_cast<ULONG_PTR>(info->si_addr);
  }
}

void on_fault(int sig, siginfo_t* info, void* context) {
  guard_frame* f = t_guard;
  if (!f || f->filtering) {
    pass_on(sig, info, context);
    return;
  }
  f->filtering = true;
  auto* uc = static_cast<ucontext_t*>(context);
  EXCEPTION_RECORD record{};
  CONTEXT registers{};
  fill_record(sig, info, uc, record);
  fill_context(uc, registers);
  EXCEPTION_POINTERS pointers{&record, &registers};
  LONG verdict = f->filter ? f->filter(&pointers) : EXCEPTION_EXECUTE_HANDLER;
  if (verdict == EXCEPTION_EXECUTE_HANDLER) {
    f->code = record.ExceptionCode;
    ::siglongjmp(f->leave, 1);
  }
  pass_on(sig, info, context);
}

void install_handlers() {
  static std::once_flag once;
  std::call_once(once, [] {
    for (int sig : kSignals) {
      struct sigaction sa{};
      sa.sa_sigaction = on_fault;
      sa.sa_flags = SA_SIGINFO | SA_ONSTACK;
      sigemptyset(&sa.sa_mask);
      ::sigaction(sig, &sa, &g_previous[sig]);
    }
  });
}

// The guarded thread's own stack for the filter, for the guard's life.
class filter_stack {
 public:
  filter_stack() {
    memory_ = ::mmap(nullptr, kFilterStack, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    if (memory_ == MAP_FAILED) {
      memory_ = nullptr;
      return;
    }
    stack_t ours{};
    ours.ss_sp = memory_;
    ours.ss_size = kFilterStack;
    set_ = ::sigaltstack(&ours, &previous_) == 0;
  }
  ~filter_stack() {
    if (set_) ::sigaltstack(&previous_, nullptr);
    if (memory_) ::munmap(memory_, kFilterStack);
  }
  filter_stack(const filter_stack&) = delete;
  filter_stack& operator=(const filter_stack&) = delete;

 private:
  void* memory_ = nullptr;
  stack_t previous_{};
  bool set_ = false;
};

}  // namespace
}  // namespace hb

using namespace hb;

BOOL HbGuardedCall(HB_GUARDED_FUNCTION function, LPVOID argument, HB_EXCEPTION_FILTER filter, LPDWORD result) {
  if (!function) return fail(ERROR_INVALID_PARAMETER, FALSE);
  install_handlers();
  filter_stack stack;
  guard_frame frame;
  frame.filter = filter;
  frame.outer = t_guard;
  // The frame is reached again only by the jump out of the filter; what
  // changes between the two returns of sigsetjmp lives in the frame.
  if (::sigsetjmp(frame.leave, 1) != 0) {
    t_guard = frame.outer;
    if (result) *result = frame.code;
    return fail(ERROR_UNHANDLED_EXCEPTION, FALSE);
  }
  t_guard = &frame;
  DWORD r = function(argument);
  t_guard = frame.outer;
  if (result) *result = r;
  return TRUE;
}
