/*
 * Runs one pass of the operations screen: header and menu are drawn, a key is read into ChosenKey,
 * and the operation it names is run on one file or on each selected one. ChosenKey links the
 * steps: DrawMenu highlights its entry and RunOperation looks it up again in the menu table.
 * AskSettings is raised once per choice and dropped at the first dialog, so a run over many files
 * asks its questions once. Leaving is only recorded in QuitState.
 */
#include "control/menu.h"

#include <new>
#include <string>

#include "console/keyboard.h"
#include "console/markup.h"
#include "console/prompts.h"
#include "console/tones.h"
#include "control/menu_table.h"
#include "control/program_state.h"
#include "control/selection.h"
#include "control/start.h"
#include "frame/current_form.h"
#include "frame/run_state.h"
#include "frame/selected_files.h"
#include "platform/dos_text.h"
#include "platform/file_names.h"
#include "platform/key_names.h"
#include "platform/machine.h"
#include "platform/text.h"

namespace zorva {

uint8_t ChosenKey = 0;

namespace {

// An extended key arrives as character 0, which FindMenuEntry refuses, although the table's
// headings carry key 0.
bool IsMenuKey(uint8_t key) { return FindMenuEntry(key) != nullptr; }

std::string VersionText() { return std::to_string(kVersionMajor) + "." + std::to_string(kVersionMinor); }

// How the menu names a text's form: nothing for DOS text.
std::string FormLabel(const TextForm& form) {
  if (form.IsDos()) return "";
  // DOS text is already ruled out, so with carriage-return line ends only the encoding is left to
  // name.
  if (form.line_ends == LineEnds::kCarriageReturn) return "(UTF-8)";
  return form.IsUtf8() ? "(UTF-8, righe LF)" : "(righe LF)";
}

void DrawHeader() {
  WriteMarkup("^C15^S01%c^C09^X75^Y01v" + VersionText());
  WriteMarkup("^X15^Y01^C02*** ^C10ZORVA^C02 - Trasforma i Testi DOS ***  di ^C10Squadra ZORVA^C14%n");
  std::string line = GlobalMode ? "TANTI File di Testo: ^C11" + NameForScreen(FilePattern)
                                : "File di Testo: ^C11" + NameForScreen(CurrentFile);
  // A text that is not DOS text says so after its name, which gives way to it on a full line.
  const std::string form = GlobalMode ? "" : FormLabel(CurrentForm());
  const std::string tail = form.empty() ? "" : " ^C03" + form;
  // Counts the bytes of colour escapes, which take no cell: 4 for one "^Cnn", 8 when the tail
  // brings a second.
  const int markup_bytes = form.empty() ? 4 : 8;
  // With "(UTF-8)" the tail is 12 bytes, so the limit is 80 - 8 = 72; less 4 of markup, that
  // leaves 68 cells, and 76 with the tail's 8.
  line = CutTo(line, 80 - (tail.size() - (markup_bytes - 4))) + tail;
  // Centres by visible width: "File di Testo: ^C11NAME.TXT" is 27 bytes but 23 cells, giving (80 -
  // 23) / 2 + 1 = column 29.
  const int column = (80 - (static_cast<int>(line.size()) - markup_bytes)) / 2 + 1;
  TheMachine().screen.MoveTo(column, 2);
  WriteMarkup(line);
  DrawSwitchLine();
  WriteMarkup("^C15^X30^Y03OPERAZIONI POSSIBILI:");
}

void ChooseOperation() {
  // A print-only run takes 'S' without reading a key, and MenuPass ends it after this one pass.
  if (PrintOnly) {
    ChosenKey = 'S';
    return;
  }
  DrawMenu(true);
  do {
    ChosenKey = ReadKeyPairUpper().character;
  } while (!IsMenuKey(ChosenKey));
  ToneClick();
}

void AskToFinish() {
  WriteMarkup(
      "^X11^Y25^S04^C15 Vuoi veramente finire di modificare il file? [^C10S^C15ì/^C10N^C15o/^C10T^C15utti] ^S01"_dos);
  uint8_t key;
  do {
    key = ReadKeyPairUpper().character;
  } while (key != kEnter && key != kEscape && key != 'N' && key != 'S' && key != 'T');
  ToneConfirm();
  // 'N' and ESC match neither test and leave QuitState as it was.
  if (key == 'S' || key == kEnter) QuitState = 1;
  if (key == 'T') QuitState = 2;
}

// Runs the chosen operation on every file the pattern selects, searching the directory afresh.
void RunOnEveryFile() {
  const int count = ForEachSelectedFile(
      [](const std::string& name) {
        WriteErrorMarkup("^C15[^C04x^C15] ^C12NON POSSO MODIFICARE IL FILE DI BACK-UP \"^C13" + NameForScreen(name) +
                         "^C12\" !%n");
      },
      [](const std::string& name) {
        const std::string shown = NameForScreen(name);
        WriteMarkup("^C15[^C10√^C15] USANDO IL FILE \"^C11"_dos + shown + "^C15\" <<<");
        // Pads to a common width: an 8-character name gets 13 signs, one longer than 20 gets none.
        for (size_t n = shown.size(); n <= 20; ++n) WritePlain("=");
        WriteLineEnd();
        SetTextColour(15);
        RunOperation();
        return true;
      });
  if (count == 0) {
    WriteErrorMarkup("^C04!!! ^C12NESSUN FILE SELEZIONATO ^C04!!!%n");
  } else if (count == 1) {
    WritePlain("--> 1 File Usato.");
    WriteLineEnd();
  } else {
    WritePlain("--> " + std::to_string(count) + " File Usati.");
    WriteLineEnd();
  }
}

void RunChosenOperation() {
  Screen& screen = TheMachine().screen;
  SetBackground(0);
  SetTextColour(15);
  const int first_row = screen.Row();
  // Clearing upwards leaves the cursor at column 1 of first_row, where the operation's output
  // begins. DrawMenu set that row, two below its lowest entry: 19 + 2 = 21. Row 25 with the
  // switches is wiped too, and comes back with the next header.
  for (int row = 25; row >= first_row; --row) {
    screen.MoveTo(1, row);
    screen.ClearToEndOfRow();
  }
  // Must precede the run: the previous choice may have left it false, and the new operation would
  // then skip its questions.
  AskSettings = true;
  if (GlobalMode) {
    RunOnEveryFile();
  } else {
    RunOperation();
  }
  ToneConfirm();
  LastKey = WaitForKey("^C15[^C10Fatto^C11, Premi un Tasto^C15]");
}

}  // namespace

void ResetMenuState() { ChosenKey = 0; }

// A switch that is on shows in colour 3, one that is off in colour 9.
void DrawSwitchLine() {
  WriteMarkup("^X32^Y25");
  WriteMarkup(std::string(GlobalMode ? "  ^C03" : "  ^C09") + "Globale");
  WriteMarkup(std::string(BeepEnabled ? "  ^C03" : "  ^C09") + "Beep");
}

void DrawMenu(bool show_all) {
  Screen& screen = TheMachine().screen;
  int max_row = 1;
  for (const MenuEntry& entry : MenuTable()) {
    screen.MoveTo(entry.column, entry.row);
    max_row = std::max<int>(max_row, entry.row);
    if (show_all || entry.key == ChosenKey) {
      SetTextColour(entry.colour);
    } else {
      // With show_all false, only the chosen entry keeps its own colour; headings (key 0) turn 8
      // and the others 9.
      SetTextColour(entry.key == 0 ? 8 : 9);
    }
    // Headings have no key to show, and the ESC label already carries its own brackets.
    if (entry.key != 0 && entry.key != kEscape) WritePlain(std::string("[") + static_cast<char>(entry.key) + "] ");
    WritePlain(Utf8ToCp437(entry.label));
  }
  screen.MoveTo(1, max_row + 2);
}

void RunOperation() {
  const MenuEntry* entry = FindMenuEntry(ChosenKey);
  if (entry == nullptr || entry->run == nullptr) return;
  try {
    // The flag drops before the dialog runs, so even a dialog cut short by lack of memory is not
    // repeated for the next file.
    if (entry->ask != nullptr && AskSettings) {
      AskSettings = false;
      entry->ask();
    }
    entry->run();
  } catch (const std::bad_alloc&) {
    EndOperationOutOfMemory();
  }
}

void ShowInfo() {
  WriteMarkup("^C11ZORVA ^C15" + VersionText() +
              "^C11: trasformazioni e analisi di file di testo DOS, fatto dalla ^C14Squadra ZORVA^C11.%n");
  WriteMarkup("^C11Software ^C15libero^C11, riscritto per ^C14Linux^C11 nel ^C152026^C11 per chi lavora ogni giorno sui testi.%n"_dos);
  WaitForKey();
}

// The second DrawMenu must come before RunChosenOperation, which reads the cursor row it leaves.
void MenuPass() {
  DrawHeader();
  ChooseOperation();
  WriteMarkup("^C12^X29^Y03ESEGUENDO L'OPERAZIONE:");
  DrawMenu(false);
  if (ChosenKey == kEscape) {
    AskToFinish();
  } else {
    RunChosenOperation();
  }
  if (PrintOnly) QuitState = 1;
}

}  // namespace zorva
