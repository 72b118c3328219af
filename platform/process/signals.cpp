// The signal handlers: restore the open host once, then hand the signal on.
#include "platform/process/signals.h"

#include <signal.h>

#include "platform/hosts/host.h"

namespace plat {
namespace {

// What a signal handler may look at.
Host* volatile g_openHost = nullptr;
volatile sig_atomic_t g_restored = 0;

constexpr int kStopSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};
constexpr int kCrashSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};
struct sigaction g_previous[NSIG];

void OnSignal(int sig, siginfo_t* info, void*) {
  Host* host = g_openHost;
  if (host && !g_restored) {
    g_restored = 1;
    host->EmergencyRestore();
  }
  // Hand the signal to what was there before us (the default action: the shell sees
  // 128 + n; or a sanitizer's report). A fault raised by the processor repeats by
  // itself when the handler returns; one sent by kill or raise is sent again.
  sigaction(sig, &g_previous[sig], nullptr);
  // Only the processor's faults carry a positive si_code that means "raised by an
  // instruction"; a terminal's SIGINT or SIGHUP comes with SI_KERNEL and must be sent on.
  const bool processorSignal = sig == SIGSEGV || sig == SIGBUS || sig == SIGFPE || sig == SIGILL;
  const bool fault = processorSignal && info && info->si_code > 0 && info->si_code != SI_KERNEL;
  if (!fault) raise(sig);
}

}  // namespace

void InstallSignalHandlers() {
  struct sigaction sa{};
  sa.sa_sigaction = OnSignal;
  sa.sa_flags = SA_SIGINFO;
  sigemptyset(&sa.sa_mask);
  const auto install = [&](int sig) {
    struct sigaction old{};
    sigaction(sig, nullptr, &old);
    // A signal ignored by whoever started us (nohup) stays ignored.
    if (!(old.sa_flags & SA_SIGINFO) && old.sa_handler == SIG_IGN) return;
    g_previous[sig] = old;
    sigaction(sig, &sa, nullptr);
  };
  for (int sig : kStopSignals) install(sig);
  for (int sig : kCrashSignals) install(sig);
}

void SetSignalHost(Host* host) { g_openHost = host; }

}  // namespace plat
