/*
 * Holds the terminal's system calls: checks whether a screen can be shown, writes bytes in full,
 * and packs writing, size and resize checks into a TerminalPort.
 */
#include "platform/terminal_device.h"

#include <poll.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/signals.h"

namespace zorva {

std::string WhyNoScreen(bool output_is_terminal, const char* term) {
  if (!output_is_terminal) {
    return "zorva: l'uscita standard non è un terminale, e lo schermo del programma ha bisogno di un "
           "terminale (per dargli i tasti da uno script: zorva NOME < tasti)\n";
  }
  if (term == nullptr || *term == '\0') {
    return "zorva: la variabile TERM non è impostata, e senza di essa non so disegnare lo schermo "
           "(per esempio: TERM=xterm-256color zorva NOME)\n";
  }
  if (std::string_view(term) == "dumb") {
    return "zorva: il terminale \"dumb\" (TERM=dumb) non sa mostrare uno schermo intero; serve un "
           "terminale come xterm (TERM=xterm-256color)\n";
  }
  return {};
}

bool SameTerminal(int a, int b) {
  // Compares device numbers, so descriptors opened separately on one terminal device still match.
  struct stat sa {}, sb {};
  return isatty(a) && isatty(b) && fstat(a, &sa) == 0 && fstat(b, &sb) == 0 && sa.st_rdev == sb.st_rdev;
}

// Keeps writing after a partial write: if 4 of 10 bytes are taken, the next pass sends the other
// 6. EINTR simply tries again, and on a full non-blocking descriptor poll() waits for room without
// a time limit. Other errors return false, possibly with part of the bytes already written.
bool WriteAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = write(fd, bytes.data(), bytes.size());
    if (n > 0) {
      bytes.remove_prefix(static_cast<size_t>(n));
    } else if (n < 0 && errno == EAGAIN) {
      pollfd writable{fd, POLLOUT, 0};
      poll(&writable, 1, -1);
    } else if (n < 0 && errno != EINTR) {
      return false;
    }
  }
  return true;
}

TerminalPort TerminalPortOn(int fd) {
  return TerminalPort{
      // A terminal that can no longer be written to has gone; the next key wait notices.
      [fd](std::string_view bytes) { WriteAll(fd, bytes); },
      [fd] {
        winsize ws{};
        // A terminal may report 0 columns or rows when its size is unknown; the default
        // TerminalSize then stands in.
        if (ioctl(fd, TIOCGWINSZ, &ws) != 0 || ws.ws_col == 0 || ws.ws_row == 0) {
          return TerminalSize{};
        }
        return TerminalSize{ws.ws_col, ws.ws_row};
      },
      [] { return TakeResize(); },
  };
}

}  // namespace zorva
