/*
 * Takes the program from its command line to its exit code. ReadCommandLine turns the words into
 * an Opening: an answer to print, a run in place, or the default one. RunProgram resets all state,
 * sets the global flags through StartProgram, claims work files, gets the file pattern and runs
 * the files. An early end, such as ShowUsage, travels as a thrown ProgramEnd, which RunProgram
 * catches to remove work files and then throws on.
 */
#include "control/start.h"

#include "console/keyboard.h"
#include "console/markup.h"
#include "console/prompts.h"
#include "console/tones.h"
#include "frame/line_operation.h"
#include "control/program_state.h"
#include "control/selection.h"
#include "frame/current_form.h"
#include "frame/run_state.h"
#include "frame/selected_files.h"
#include "frame/work_files.h"
#include "platform/copy_under_way.h"
#include "platform/cp437.h"
#include "platform/dos_text.h"
#include "platform/machine.h"
#include "platform/program_end.h"
#include "platform/text.h"

namespace zorva {

// Compares whole words without regard to ASCII case, leaving out the first parameter, the
// program's own path. "/g" matches "/G", but "/Glob" matches neither "/G" nor "/Globale".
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

namespace {

// The usage screen: the texts in order, each written with WriteMarkup.
constexpr std::string_view kUsageTexts[] = {
    "^C06ZORVA serve per eseguire trasformazioni su file di testo.%n",
    "^C04Sintassi di Lancio:%n    ^C14ZORVA  ^C04[^C12NomeFile^C04] [^C12/Globale^C04]  "
    "[^C12/Stampa^C04] [^C12/Beep^C04] [^C12/?^C04]%n",
    "^C02Verranno usati i file indicati da \"^C14NomeFile^C02\" (che può contenere%nanche i "
    "caratteri jolly \"^C03*^C02\" e \"^C03?^C02\" per indicare più file).%n",
    "I file saranno usati  distintamente uno dall'altro (si passa al%nsuccessivo premendo il "
    "tasto [^C10ESC^C02] nel menù)  a meno che non si%n",
    "aggiunga l'opzione \"^C14/Globale^C02\" (o anche solo \"^C14/G^C02\");  in tal caso%nogni "
    "operazione verrà eseguita su ^C10TUTTI^C02 i file indistintamente.%n",
    "L'opzione \"^C14/Stampa^C02\" (o \"^C14/S^C02\") fa subito eseguire solo la stampa.%nSe si "
    "passa \"^C14/Beep^C02\" (o \"^C14/B^C02\") si abiliteranno i suoni.%n",
    "Con \"^C14/Dos^C02\" (o \"^C14/D^C02\") ogni file è testo DOS (CP437, righe CR LF), anche%nse "
    "sembra UTF-8 o ha le righe chiuse da LF.%n^C07%n%n%n",
};

// What --help adds for a Linux shell, in UTF-8.
constexpr std::string_view kShellUsage =
    "Dalla shell:\n"
    "    zorva --help           questo testo\n"
    "    zorva --version        la versione\n"
    "    zorva --dos FILE       come /Dos\n"
    "    zorva -- -nota.txt     un file il cui nome comincia con \"-\"\n"
    "Un modello con \"*\" o \"?\" va fra virgolette, perché la shell non lo espanda:\n"
    "    zorva \"*.txt\" /G\n";

std::string VersionNumber() { return std::to_string(kVersionMajor) + "." + std::to_string(kVersionMinor); }

std::string BannerMarkup() {
  return "^S00%n^C03*** ^C15ZORVA^C11 - Trasforma i Testi DOS ^C03v" + VersionNumber() +
         " ***^C02%nProgramma ^C10libero^C02 della ^C10Squadra ZORVA^C02, per chi scrive ogni giorno.%n^C07";
}

void WriteBanner() { WriteMarkup(BannerMarkup()); }

// A markup text as UTF-8 lines, without the empty lines before and after it.
std::string MarkupAsLines(std::string_view markup) {
  const std::string text = Cp437TextToUtf8(MarkupAsText(markup));
  const size_t first = text.find_first_not_of('\n');
  if (first == std::string::npos) return {};
  // With the first and last characters other than line feeds at 2 and 5, the length is 5 - 2 + 1 =
  // 4; one line feed is then put back.
  return text.substr(first, text.find_last_not_of('\n') - first + 1) + "\n";
}

// "--h" to "--help" for the name "help".
bool AbbreviatesLongOption(std::string_view word, std::string_view name) {
  // A bare "--" is refused, since its empty rest would match any name. For "--vers" the first 4
  // letters of "version" are compared; "--helpx" fails because "help" has no fifth letter.
  return word.size() > 2 && word.substr(0, 2) == "--" && name.substr(0, word.size() - 2) == word.substr(2);
}

bool IsDashOption(std::string_view word) { return word.size() >= 2 && word[0] == '-'; }

Opening Answer(int exit_code, std::string out, std::string err) {
  return Opening{Opening::Kind::kAnswer, std::move(out), std::move(err), exit_code};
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

}  // namespace

void ShowUsage() {
  Screen& screen = TheMachine().screen;
  screen.MarkLastLines();
  for (const std::string_view text : kUsageTexts) WriteMarkup(Utf8ToCp437(text));
  // The last text ends in three empty lines; going up three rows leaves the cursor just below the
  // usage.
  screen.MoveTo(1, screen.Row() - 3);
  TheMachine().clock->SleepMs(2000);
  throw ProgramEnd{kExitNormal};
}

std::string HelpText() {
  std::string usage;
  for (const std::string_view text : kUsageTexts) usage += text;
  // The usage pieces are joined before this call because MarkupAsLines trims both ends of what it
  // gets: trimmed one by one, they would lose empty lines between them.
  return MarkupAsLines(BannerMarkup()) + "\n" + MarkupAsLines(Utf8ToCp437(usage)) + "\n" + std::string(kShellUsage);
}

Opening ReadCommandLine(const std::vector<std::string>& words) {
  for (const std::string& word : words) {
    if (word == kEndOfOptions) break;
    if (!IsDashOption(word)) continue;
    // Passed over, not answered: the words after it are still checked, so "--dos --vers" prints
    // "ZORVA 8.1". The match is exact, so "--do" is an unknown option.
    if (word == kDosOption) continue;
    if (AbbreviatesLongOption(word, "help")) return Answer(kExitNormal, HelpText(), "");
    if (AbbreviatesLongOption(word, "version")) return Answer(kExitNormal, "ZORVA " + VersionNumber() + "\n", "");
    return Answer(kExitUnknownOption, "", "zorva: opzione sconosciuta '" + word + "' (zorva --help per l'uso)\n");
  }
  // The usage screen is read after the program has ended: it stays where it is drawn.
  for (const std::string& word : words) {
    if (word == "?" || word == "/?") return Opening{Opening::Kind::kInPlace};
  }
  return Opening{};
}

void StartProgram() {
  BuildTimeTables();
  MarkTime();
  SetProgramDir();
  WriteBanner();
  BeepEnabled = HasParameter("/Beep") || HasParameter("/B");
  PrintOnly = HasParameter("/Stampa") || HasParameter("/S");
  GlobalMode = HasParameter("/G") || HasParameter("/Globale");
  ForceDosForm = HasParameter("/Dos") || HasParameter("/D") || HasParameter(kDosOption);
  // Comes last so that the banner stands above the usage. ShowUsage throws, so no work files are
  // claimed and no pattern is asked.
  if (HasParameter("?") || HasParameter("/?")) ShowUsage();
}

int RunProgram() {
  // Must come before StartProgram: ResetCurrentForm clears ForceDosForm, which StartProgram sets
  // from the options.
  ResetProgramState();
  struct WorkFilesGivenBack {
    ~WorkFilesGivenBack() { ReleaseWorkFiles(); }
  } given_back;
  // Declared after given_back and so destroyed before it: the copy under way is ended first, then
  // the work files are released.
  struct BackupEnded {
    ~BackupEnded() { EndCopyUnderWay(); }
  } backup_ended;
  try {
    StartProgram();
    TakeWorkFiles();
    GetFilePattern();
    RunFiles();
  } catch (const ProgramEnd&) {
    // Both guards are still alive here, so the work files are removed before ReleaseWorkFiles
    // runs; AbandonLineOperation finds its file through WorkFile(1).
    CleanUpWorkFiles();
    throw;
  }
  return kExitNormal;
}

}  // namespace zorva
