/*
 * Work loops call in here at every buffer; each call first checks for an interrupt, then returns
 * early unless a frame is due. Two file-wide times, the start of the busy spell and the next show,
 * carry this from call to call. An answer from the user resets only the first, and the next report
 * of work restarts both. The percentage is drawn on a copy of the screen.
 */
#include "platform/work_progress.h"

#include <algorithm>
#include <string>

#include "platform/descriptor_keys.h"
#include "platform/machine.h"
#include "platform/program_end.h"
#include "platform/signals.h"

namespace zorva {
namespace {

constexpr int64_t kShowEveryMs = 100;
constexpr int64_t kProgressAfterMs = 1000;

// When the program became busy, -1 while it has not been busy since the user last answered.
int64_t g_busy_since = -1;
int64_t g_next_show = 0;

void EndIfInterrupted() {
  if (InterruptRequested()) throw ProgramEnd{ExitCodeForSignal(TerminationSignal())};
}

bool ShowsNothing(const Cell& cell) { return cell.ch == ' ' || cell.ch == 0; }

}  // namespace

void NoteWork(uint64_t done, uint64_t total) {
  EndIfInterrupted();
  const int64_t now = MonotonicMs();
  if (g_busy_since < 0) {
    g_busy_since = now;
    g_next_show = now;  // what was written before the work shows at once
  }
  if (now < g_next_show) return;
  g_next_show = now + kShowEveryMs;
  Machine& m = TheMachine();
  if (m.keys) m.keys->ReadTypedAhead();
  // Checked again, since the keys just read may have brought an interrupt.
  EndIfInterrupted();
  if (!m.presenter) return;
  if (total == 0 || now - g_busy_since < kProgressAfterMs) {
    m.presenter->Present(m.screen);
    return;
  }
  // The clamp keeps 150 done of 100 at 100%.
  const int percent = static_cast<int>(std::min<uint64_t>(done, total) * 100 / total);
  Screen shown = WithProgress(m.screen, percent);
  m.screen.TakeBells();  // they ring once, with the frame shown
  m.presenter->Present(shown);
}

void NoteUserAnswered() { g_busy_since = -1; }

Screen WithProgress(const Screen& screen, int percent) {
  Screen shown = screen;
  const int row = screen.Row();
  int last = Screen::kColumns;
  while (last > 0 && ShowsNothing(screen.At(last, row))) --last;
  const std::string text = std::to_string(percent) + "%";
  const int column = last + 2;
  // With the last character at 10, "42%" takes columns 12 to 14; text that would pass the edge is
  // left out whole.
  if (column + static_cast<int>(text.size()) - 1 <= Screen::kColumns) {
    shown.MoveTo(column, row);
    shown.Write(text);
    shown.MoveTo(screen.Column(), row);
  }
  return shown;
}

}  // namespace zorva
