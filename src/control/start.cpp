#include "control/start.h"

#include "console/keyboard.h"
#include "console/markup.h"
#include "console/prompts.h"
#include "console/tones.h"
#include "frame/line_operation.h"
#include "control/program_state.h"
#include "control/selection.h"
#include "frame/run_state.h"
#include "frame/work_files.h"
#include "frame/run_state.h"
#include "frame/selected_files.h"
#include "platform//dos_text.h"
#include "platform/machine.h"
#include "platform/program_end.h"
#include "platform/text.h"

namespace zorva {

bool HasParameter(std::string_view option) {
  const std::string wanted = UpperAsciiCopy(option);
  const auto& params = TheMachine().parameters;
  for (size_t i = 1; i < params.size(); ++i) {
    if (UpperAsciiCopy(params[i]) == wanted) return true;
  }
  return false;
}

void SetProgramDir() {
  const auto& params = TheMachine().parameters;
  ProgramDir = params.empty() ? std::string() : SplitPath(params[0]).directory;
}

void ShowUsage() {
  WriteMarkup("^C06ZORVA serve per eseguire trasformazioni su file di testo.%n");
  WriteMarkup(
      "^C04Sintassi di Lancio:%n    ^C14ZORVA  ^C04[^C12NomeFile^C04] [^C12/Globale^C04]  "
      "[^C12/Stampa^C04] [^C12/Beep^C04] [^C12/?^C04]%n");
  WriteMarkup(
      "^C02Verranno usati i file indicati da \"^C14NomeFile^C02\" (che può contenere%nanche i "
      "caratteri jolly \"^C03*^C02\" e \"^C03?^C02\" per indicare più file).%n"_dos);
  WriteMarkup(
      "I file saranno usati  distintamente uno dall'altro (si passa al%nsuccessivo premendo il "
      "tasto [^C10ESC^C02] nel menù)  a meno che non si%n"_dos);
  WriteMarkup(
      "aggiunga l'opzione \"^C14/Globale^C02\" (o anche solo \"^C14/G^C02\");  in tal caso%nogni "
      "operazione verrà eseguita su ^C10TUTTI^C02 i file indistintamente.%n"_dos);
  WriteMarkup(
      "L'opzione \"^C14/Stampa^C02\" (o \"^C14/S^C02\") fa subito eseguire solo la stampa.%nSe si "
      "passa \"^C14/Beep^C02\" (o \"^C14/B^C02\") si abiliteranno i suoni.%n^C07%n%n%n");
  Screen& screen = TheMachine().screen;
  screen.MoveTo(1, screen.Row() - 3);
  TheMachine().clock->SleepMs(2000);
  throw ProgramEnd{kExitNormal};
}

namespace {

void WriteBanner() {
  WriteMarkup("^S00%n^C03*** ^C15ZORVA^C11 - Trasforma i Testi DOS ^C03v" + std::to_string(kVersionMajor) +
              "." + std::to_string(kVersionMinor) + " ***^C02%n");
  WriteMarkup("Programma ^C10libero^C02 della ^C10Squadra ZORVA^C02, per chi scrive ogni giorno.%n^C07");
}

// A second run in a directory where another is at work says so, and waits until the notice has
// been read: its work files carry its own number, and the other run's are left alone.
void TakeWorkFiles() {
  if (ClaimWorkFiles()) return;
  WriteMarkup("^C14Un'altra ZORVA lavora in questa cartella: i miei file di lavoro sono ^C15");
  WritePlain(WorkFile(1));
  WriteMarkup("^C14 e seguenti.^C07%n");
  WaitForKey();
}

void ShowVersion() {
  WritePlain("ZORVA " + std::to_string(kVersionMajor) + "." + std::to_string(kVersionMinor));
  WriteLineEnd();
  throw ProgramEnd{kExitNormal};
}

}  // namespace

void StartProgram() {
  BuildTimeTables();
  MarkTime();
  SetProgramDir();
  WriteBanner();
  BeepEnabled = HasParameter("/Beep") || HasParameter("/B");
  PrintOnly = HasParameter("/Stampa") || HasParameter("/S");
  GlobalMode = HasParameter("/G") || HasParameter("/Globale");
  if (HasParameter("?") || HasParameter("/?") || HasParameter("--help")) ShowUsage();
  if (HasParameter("--version")) ShowVersion();
}

int RunProgram() {
  ResetProgramState();
  struct WorkFilesGivenBack {
    ~WorkFilesGivenBack() { ReleaseWorkFiles(); }
  } given_back;
  try {
    StartProgram();
    TakeWorkFiles();
    GetFilePattern();
    RunFiles();
  } catch (const ProgramEnd&) {
    CleanUpWorkFiles();
    throw;
  }
  return kExitNormal;
}

}  // namespace zorva
