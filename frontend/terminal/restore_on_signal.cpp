#include "frontend/terminal/restore_on_signal.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>

#include "host/process/host_process.h"

namespace paginex {
namespace {

// Every signal whose default action ends the process. The real-time signals
// (SIGRTMIN to SIGRTMAX) end it too; their numbers are known only at run time.
constexpr int kFixedSignals[] = {
    SIGINT, SIGQUIT, SIGTERM, SIGHUP,                     // sent from outside
    SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT, SIGTRAP,    // crashes
    SIGXFSZ, SIGXCPU,                                     // resource limits
    SIGPIPE, SIGALRM, SIGVTALRM, SIGPROF, SIGUSR1, SIGUSR2,
    SIGSYS, SIGSTKFLT, SIGPWR, SIGIO,
};

// What the handler needs, set up before it is installed. The output is
// changed only while the signals are blocked.
int g_terminal = -1;
termios g_shell_modes{};
char g_output[RestoreOnSignal::kMaxOutput];
std::size_t g_output_length = 0;
struct sigaction g_previous[NSIG];
bool g_installed[NSIG];

// Calls `act` with each signal number handled.
template <typename Act>
void ForEachSignal(Act act) {
  for (const int signal_number : kFixedSignals) act(signal_number);
  for (int signal_number = SIGRTMIN; signal_number <= SIGRTMAX; ++signal_number) act(signal_number);
}

void GiveTerminalBack() {
  for (std::size_t done = 0; done < g_output_length;) {
    const ssize_t written = ::write(g_terminal, g_output + done, g_output_length - done);
    if (written <= 0) break;  // the terminal may be gone after a hang-up
    done += static_cast<std::size_t>(written);
  }
  ::tcsetattr(g_terminal, TCSANOW, &g_shell_modes);
}

void RestoreTerminal(int signal_number) {
  const int saved_errno = errno;
  // A command from the document ends with the viewer, and gives the
  // terminal back before it is restored.
  EndTerminalCommand();
  GiveTerminalBack();
  // The earlier handler (usually the default action) gets the signal as soon
  // as this one returns; a crash signal comes back from the faulting
  // instruction itself.
  ::sigaction(signal_number, &g_previous[signal_number], nullptr);
  ::raise(signal_number);
  errno = saved_errno;
}

// The stop takes its default course with the terminal given back; once
// the process continues, its owner takes the terminal again.
void StopWithTerminalRestored(int) {
  const int saved_errno = errno;
  GiveTerminalBack();
  struct sigaction stop {};
  stop.sa_handler = SIG_DFL;
  struct sigaction ours {};
  ::sigaction(SIGTSTP, &stop, &ours);
  sigset_t stop_signal;
  sigemptyset(&stop_signal);
  sigaddset(&stop_signal, SIGTSTP);
  ::sigprocmask(SIG_UNBLOCK, &stop_signal, nullptr);
  ::raise(SIGTSTP);  // stopped here until continued
  ::sigaction(SIGTSTP, &ours, nullptr);
  errno = saved_errno;
}

sigset_t HandledSignals() {
  sigset_t set;
  sigemptyset(&set);
  ForEachSignal([&](int signal_number) { sigaddset(&set, signal_number); });
  return set;
}

}  // namespace

RestoreOnSignal::RestoreOnSignal(int terminal, const termios& shell_modes) {
  g_terminal = terminal;
  g_shell_modes = shell_modes;
  g_output_length = 0;
  struct sigaction action {};
  action.sa_handler = RestoreTerminal;
  action.sa_mask = HandledSignals();  // one restoring at a time
  // Installed and asked for the earlier handler in one call; an ignored
  // signal gets its handler back at once (should one come in between, the
  // handler restores modes that are still the shell's, and ignores it).
  const auto install = [&](int signal_number) {
    ::sigaction(signal_number, &action, &g_previous[signal_number]);
    g_installed[signal_number] = g_previous[signal_number].sa_handler != SIG_IGN;
    if (!g_installed[signal_number]) ::sigaction(signal_number, &g_previous[signal_number], nullptr);
  };
  ForEachSignal(install);
  action.sa_handler = StopWithTerminalRestored;
  install(SIGTSTP);
}

RestoreOnSignal::~RestoreOnSignal() {
  const auto put_back = [](int signal_number) {
    if (g_installed[signal_number]) ::sigaction(signal_number, &g_previous[signal_number], nullptr);
  };
  ForEachSignal(put_back);
  put_back(SIGTSTP);
}

void RestoreOnSignal::SetOutput(std::string_view bytes) {
  const sigset_t handled = HandledSignals();
  sigset_t previous;
  ::sigprocmask(SIG_BLOCK, &handled, &previous);
  g_output_length = std::min(bytes.size(), kMaxOutput);
  std::memcpy(g_output, bytes.data(), g_output_length);
  ::sigprocmask(SIG_SETMASK, &previous, nullptr);
}

}  // namespace paginex
