/*
 * Drives the whole program with scripted keys and checks the print dialogue: the questions about
 * settings, the print menu, and what reaches the destination. A test writes its input files, joins
 * the answers and menu keys into one string, lets ProgramHarness run the program on it, then reads
 * the screen, the output file and the exit code. The order of the keys is the order of the
 * questions, so one key too many or too few shifts all that follow. Scripts that leave the program
 * properly end with 0; those that run out of keys end with 3, with the last screen still there to
 * read.
 */
#include "print/print_menu.h"

#include <gtest/gtest.h>

#include "print_texts.h"
#include <signal.h>
#include <stdlib.h>

#include <string>

#include "platform/testing/device_stall_limit.h"
#include "program_harness.h"
#include "screen_text.h"

namespace zorva {
namespace {

using testing::Exists;
using testing::ProgramHarness;
using testing::ReadFile;
using testing::TempDir;
using testing::WriteFile;

using testing::EmptyRows;
using testing::Lines;

// The answers to the questions, in their order, each closed by Enter (an empty answer keeps the
// proposed value): 10 rows a page without numbers, 80 columns, no lone lines, into OUT.TXT.
const std::string kTenRowPages = "10\r\r\rn\r\r0\rout.txt\r\r\r";

// From the operations menu: 'S', the answers, the print menu keys, ESC, the closing pause, and
// leaving the file.
std::string PrintSession(const std::string& answers, const std::string& menu_keys) {
  return "S" + answers + menu_keys + "\x1b \x1bS";
}

// Covers the first work file too: unlike the formatter, which hands it on, a finished program must
// leave none of the three, even when its keys ran out.
bool NoWorkFiles() {
  return !Exists("$ZORVA$1.TMP") && !Exists("$ZORVA$2.TMP") && !Exists("$ZORVA$3.TMP");
}

class PrintRunTest : public ::testing::Test {
 protected:
  // Prints a file of `rows` rows; returns what reached OUT.TXT.
  std::string Print(int rows, const std::string& answers, const std::string& menu_keys,
                    int expected_exit = 0) {
    // Writes the input again on each call, so a test may print several times with different row
    // counts.
    WriteFile("t.txt", Lines(1, rows));
    EXPECT_EQ(program.Run({"t.txt"}, PrintSession(answers, menu_keys)), expected_exit) << program.AllRows();
    EXPECT_TRUE(NoWorkFiles());
    return ReadFile("OUT.TXT");
  }
  // Searches the joined screen rows; a line end closing the text also demands that nothing follows
  // it on its row.
  bool Shows(const std::string& text) const { return program.AllRows().find(text) != std::string::npos; }

  TempDir dir;
  ProgramHarness program;
};

// Which pages each key sends is told by the tests of the printed text; here the runs go out to
// the destination that the menu names, one after the other.
TEST_F(PrintRunTest, PrintsOddAndThenEvenPagesIntoOneFile) {
  EXPECT_EQ(Print(25, kTenRowPages, "D  P  "),
            Lines(1, 10) + Lines(21, 25) + EmptyRows(5) + Lines(11, 20));
}

// The 22 rows end with two on page 3, so a completed run adds eight empty rows to eject it. A run
// stopped at a pause sends no such rows and keeps what was already printed.
TEST_F(PrintRunTest, TheStartPromptAndThePausesTakeTheUsersWord) {
  struct Case {
    const char* name;
    std::string keys, printed;
  } cases[] = {
      {"S at the start skips page 1", "SS  ", Lines(11, 22) + EmptyRows(8)},
      {"ESC and S at a pause stop, with no eject", "S \x1bS", Lines(1, 10)},
      {"ESC and another key at a pause go on pausing", "S \x1bx\r  ", Lines(1, 22) + EmptyRows(8)},
      {"ESC at the start sends nothing", "S\x1b", ""},
  };
  for (const Case& c : cases) {
    WriteFile("OUT.TXT", "");
    EXPECT_EQ(Print(22, kTenRowPages, c.keys), c.printed) << c.name;
  }
}

TEST_F(PrintRunTest, SendsPrefixAndSuffixAroundEveryRowButTheEjectRows) {
  WriteFile("t.txt", "uno\r\n\r\ndue\r\n");
  // The last two answers are the prefix and the suffix. The suffix begins with an ESC byte, which
  // this field takes as a character instead of as a way out. The empty second row gets both
  // strings; the seven rows that fill the page of ten get neither.
  const std::string answers = "10\r\r\rn\r\r0\rout.txt\r<<\r\x1b>\r";
  EXPECT_EQ(program.Run({"t.txt"}, PrintSession(answers, "S ")), 0);
  EXPECT_EQ(ReadFile("OUT.TXT"), "<<uno\x1b>\r\n<<\x1b>\r\n<<due\x1b>\r\n" + EmptyRows(7));
}

// Screens are read where the keys run out, at the print menu, before the program ends.
TEST_F(PrintRunTest, ShowsTheFormattingInTheMenu) {
  WriteFile("t.txt", Lines(1, 25));
  EXPECT_EQ(program.Run({"t.txt"}, "S" + kTenRowPages), 3);
  EXPECT_EQ(ScreenRow(16), "      *** MENU` DI STAMPA ***");
  // The screen is compared in its DOS code page bytes, where \x8A is è and \x8D is ì.
  EXPECT_EQ(ScreenRow(17), " Il testo formattato \x8A pronto per            File formattato con:");
  EXPECT_EQ(ScreenRow(18), "    una delle seguenti opzioni:              10 righe per pagina");
  EXPECT_EQ(ScreenRow(19), "  [A]nteprima di stampa (su video)           80 caratteri per riga");
  EXPECT_EQ(ScreenRow(20), "  [S]tampa                                   No numerazione delle pagine");
  EXPECT_EQ(ScreenRow(21), "  Stampa delle sole pagine [P]ari            S\x8D espulsione ultima pagina");
  EXPECT_EQ(ScreenRow(22), "  Stampa delle sole pagine [D]ispari         No linee da sole da spostare");
  // The total is the 25 rows of formatted text; the five rows that would eject page 3 are added
  // when printing and are not counted here.
  EXPECT_EQ(ScreenRow(23), "  Nuova [F]ormattazione del testo             3 pagine; 25 righe totali");
  EXPECT_EQ(ScreenRow(24), "  [ESC] termina (va a file success.)         Stampa su <OUT.TXT: file>");
  EXPECT_EQ(ScreenRow(25), ">>");
  // The column comes before the row in these calls: the two characters of the prompt in row 25
  // differ in colour.
  EXPECT_EQ(CellColour(1, 25), 4);
  EXPECT_EQ(CellColour(2, 25), 12);
  EXPECT_EQ(CellBackground(1, 25), 0);
  EXPECT_EQ(CellColour(44, 18), 10) << "figures in light green";
  EXPECT_EQ(CellColour(48, 18), 2) << "their words in green";
}

// An empty answer keeps the proposed PRN, and three backspaces rub it out, leaving an empty name
// that means the screen. LPT0 is not taken for a printer but for a file of that name.
TEST_F(PrintRunTest, NamesTheDestination) {
  WriteFile("t.txt", Lines(1, 3));
  struct Case {
    std::string answer, shown;
  } cases[] = {
      {"\r", "Stampa su <PRN: stampante>"},
      {"lpt2\r", "Stampa su <LPT2: stampante>"},
      {"com1\r", "Stampa su <COM1: seriale>"},
      {"nul\r", "Stampa su <NUL: nulla>"},
      {"\b\b\b\r", "Stampa su <video>"},
      {"lpt0\r", "Stampa su <LPT0: file>"},
  };
  setenv("ZORVA_COM1", "/dev/null", 1);
  for (const Case& c : cases) {
    // A harness of its own for each case keeps the screen of an earlier run out of the search.
    ProgramHarness run;
    // Six empty answers lead to the destination question; the two after it leave prefix and suffix
    // as proposed.
    run.Run({"t.txt"}, "S\r\r\r\r\r\r" + c.answer + "\r\r");
    EXPECT_NE(run.AllRows().find(c.shown), std::string::npos) << c.shown << "\n" << run.AllRows();
  }
  unsetenv("ZORVA_COM1");
}

// With the proposed settings three rows of text make one page of 64 rows, because a numbered page
// is filled down to its number row.
TEST_F(PrintRunTest, ShowsOneLoneLineInTheSingular) {
  WriteFile("t.txt", Lines(1, 3));
  program.Run({"t.txt"}, "S\r\r\r\r\r\rnul\r\r\r");
  EXPECT_TRUE(Shows("  Stampa delle sole pagine [D]ispari          1 linea da sola da spostare"));
  EXPECT_TRUE(Shows("  [S]tampa                                   S\x8D numerazione delle pagine"));
  EXPECT_TRUE(Shows("  Nuova [F]ormattazione del testo             1 pagina; 64 righe totali"));
}

TEST_F(PrintRunTest, PrintsToTheScreenBetweenTheProgressLines) {
  WriteFile("t.txt", "prima riga\r\nseconda riga\r\n");
  // With 0 rows a page the three page questions take no key, so the destination is the fourth
  // answer; the backspaces empty it to choose the screen.
  EXPECT_EQ(program.Run({"t.txt"}, "S0\r\r\r\b\b\b\r\r\rS "), 3);
  const std::string screen = program.AllRows();
  EXPECT_NE(screen.find("  [\xFB] Stampando la pagina 1\nprima riga\nseconda riga\n"), std::string::npos)
      << screen;
}

TEST_F(PrintRunTest, FormatsAnewWithNewSettings) {
  // 'F' asks again, proposing the values in force: continuous form now, 25 rows in one run.
  EXPECT_EQ(Print(25, kTenRowPages, "F0\r\r\rout.txt\r\r\rS "), Lines(1, 25));
  // This time the destination is answered by Enter alone, so the name on the menu can come only
  // from the values in force.
  EXPECT_EQ(program.Run({"t.txt"}, "S" + kTenRowPages + "F0\r\r\r\r\r\r"), 3);
  EXPECT_TRUE(Shows("  Nuova [F]ormattazione del testo           25 righe continue"));
  EXPECT_TRUE(Shows("Stampa su <OUT.TXT: file>")) << "the destination proposed again";
}

TEST_F(PrintRunTest, ThePreviewComesBackToTheMenu) {
  // The zero byte is added as a single character, since a plain literal would be cut short there
  // on its way into a std::string. The preview itself sends nothing: the file holds one printed
  // page.
  const std::string keys = std::string("A") + '\0' + static_cast<char>(0x51) + "\x1b" + "S ";
  EXPECT_EQ(Print(5, kTenRowPages, keys), Lines(1, 5) + EmptyRows(5));
}

TEST_F(PrintRunTest, StampaOptionPrintsEveryFileAtOnce) {
  WriteFile("a.txt", Lines(1, 3));
  WriteFile("b.txt", Lines(4, 5));
  // No operations menu: each file goes straight to the questions and the print menu.
  const std::string one_file = "0\r\r\rout.prn\r\r\rS \x1b ";
  // The output name does not match *.txt, so the printed file cannot be taken for one of the
  // inputs.
  EXPECT_EQ(program.Run({"*.txt", "/s"}, one_file + one_file), 0);
  EXPECT_TRUE(NoWorkFiles());
  EXPECT_EQ(ReadFile("OUT.PRN"), Lines(4, 5)) << "emptied again for the second file";
}

TEST_F(PrintRunTest, AGlobalRunPrintsLaterFilesWithTheDefaults) {
  WriteFile("a.txt", Lines(1, 3));
  WriteFile("b.txt", Lines(4, 5));
  // Directs PRN to a file in the test directory, where the output for b.txt can be read back.
  setenv("ZORVA_PRN", (dir.path() + "/prn").c_str(), 1);
  // a.txt with the answers, to OUT.PRN; b.txt with the defaults, to PRN: 64-row numbered pages.
  const std::string keys = "0\r\r\rout.prn\r\r\rS \x1b" "S \x1b ";
  EXPECT_EQ(program.Run({"*.txt", "/s", "/g"}, keys), 0);
  unsetenv("ZORVA_PRN");
  EXPECT_EQ(ReadFile("OUT.PRN"), Lines(1, 3));
  // A full page of 64 rows: two of text, 61 empty and the number row.
  EXPECT_EQ(ReadFile("prn"), Lines(4, 5) + EmptyRows(61) + std::string(38, ' ') + "  1\r\n");
  EXPECT_TRUE(NoWorkFiles());
}

// Page 1 stays in the file without eject rows, and the work files are cleared although the menu
// was never left by ESC.
TEST_F(PrintRunTest, LeavesNoWorkFileWhenTheProgramEndsMidPrint) {
  WriteFile("t.txt", Lines(1, 25));
  EXPECT_EQ(program.Run({"t.txt"}, "S" + kTenRowPages + "S "), 3);  // keys end at the first pause
  EXPECT_TRUE(Shows("PAUSA"));
  EXPECT_TRUE(NoWorkFiles());
  EXPECT_EQ(ReadFile("OUT.TXT"), Lines(1, 10));
}

// Adds nothing to the fixture; it gives the tests of the questions a suite name of their own.
class PrintSettingsTest : public PrintRunTest {};

// The page questions appear with N, N and 0 already filled in and wait for no key; otherwise the
// typed name would land in the wrong field. The destination exists before anything is printed.
TEST_F(PrintSettingsTest, ContinuousFormAsksNoPageQuestions) {
  WriteFile("t.txt", Lines(1, 3));
  EXPECT_EQ(program.Run({"t.txt"}, "S0\r\r\rOut.Txt\r\r\r"), 3);
  EXPECT_TRUE(Shows("  - Aggiungo la numerazione a fondo pagina?  [S/N]? N\n"));
  EXPECT_TRUE(Shows("  - Espulsione automatica dell'ultimo foglio?  [S/N]? N\n"));
  EXPECT_TRUE(Shows("  - Numero di linee da sole a fine pagina da spostare?  (0,1,2,..20) = 0\n")) << program.AllRows();
  EXPECT_TRUE(Shows("Stampa su <OUT.TXT: file>")) << "the name is stored in capitals";
  EXPECT_TRUE(Shows("No numerazione delle pagine"));
  EXPECT_TRUE(Shows("No espulsione ultima pagina"));
  EXPECT_TRUE(Exists("OUT.TXT"));
}

TEST_F(PrintSettingsTest, ProposesTheValuesInForce) {
  WriteFile("t.txt", Lines(1, 3));
  // Stops at the destination: the three yes/no fields answered by their proposals.
  program.Run({"t.txt"}, "S\r\r\r\r\r\r");
  EXPECT_TRUE(Shows("nel taglio linee lunghe?  [S/N]? N\n"));
  EXPECT_TRUE(Shows("a fondo pagina?  [S/N]? S\n"));
  EXPECT_TRUE(Shows("ultimo foglio?  [S/N]? S\n"));
  EXPECT_TRUE(Shows("(0,1,2,..20) = 1\n"));
}

// In the second case the field already holds n, so S is not taken, and the backspace removes the
// n; Enter on the empty field still answers N. With nothing typed, the proposed S counts as the
// last letter.
TEST_F(PrintSettingsTest, AnEmptiedYesNoFieldAnswersWithTheLetterLastTypedThere) {
  WriteFile("t.txt", Lines(1, 3));
  // The numbering question proposes S; the print menu shows the answer.
  struct Case {
    const char* name;
    std::string keys, shown;
  } cases[] = {
      {"n typed and rubbed out", "n\b", "No numerazione delle pagine"},
      {"a refused S never stands in the field", "nS\b", "No numerazione delle pagine"},
      {"the proposal rubbed out", "\b", "S\x8D numerazione delle pagine"},
  };
  for (const Case& c : cases) {
    ProgramHarness run;
    run.Run({"t.txt"}, "S10\r\r\r" + c.keys + "\r\r0\rnul\r\r\r");
    EXPECT_NE(run.AllRows().find(c.shown), std::string::npos) << c.name << "\n" << run.AllRows();
  }
}

// The limit itself is accepted: 25 is refused and asked again, then 20 passes.
TEST_F(PrintSettingsTest, RefusesTooManyLoneLines) {
  WriteFile("t.txt", Lines(1, 3));
  program.Run({"t.txt"}, "S\r\r\r\r\r25\r20\rnul\r\r\r");
  EXPECT_TRUE(Shows("    [riprova] = 20\n")) << program.AllRows();
  EXPECT_TRUE(Shows("20 linee da sole da spostare"));
}

// A single row cannot hold both text and number, so numbering and lone lines are settled as N and
// 0 without a key, while the eject question still takes its Enter. Three rows become three pages.
TEST_F(PrintSettingsTest, OnePageRowLeavesNoRoomForNumbers) {
  WriteFile("t.txt", Lines(1, 3));
  program.Run({"t.txt"}, "S1\r\r\r\rnul\r\r\r");
  EXPECT_TRUE(Shows("a fondo pagina?  [S/N]? N\n"));
  EXPECT_TRUE(Shows("ultimo foglio?  [S/N]? S\n"));
  EXPECT_TRUE(Shows("(0,1,2,..20) = 0\n"));
  EXPECT_TRUE(Shows("  3 pagine; 3 righe totali"));
}

// The old content goes once the questions are answered; S is never pressed here.
TEST_F(PrintSettingsTest, EmptiesTheDestinationAtOnce) {
  WriteFile("t.txt", Lines(1, 3));
  WriteFile("OUT.TXT", "vecchio contenuto\r\n");
  program.Run({"t.txt"}, "S" + kTenRowPages);
  EXPECT_EQ(ReadFile("OUT.TXT"), "");
}

TEST_F(PrintSettingsTest, RefusesAFileInUseAndAsksAgain) {
  WriteFile("t.txt", Lines(1, 3));
  // The file being printed, its backup and the first work file, in another letter case than on
  // disk, so the comparison must ignore case. A refusal must come before the destination is
  // emptied, or the source or its backup would be lost.
  for (const char* in_use : {"T.TXT", "t.bak", "$zorva$1.tmp"}) {
    ProgramHarness run;
    const std::string answers = "10\r\r\rn\r\r0\r" + std::string(in_use) + "\rout.txt\r\r\r";
    EXPECT_EQ(run.Run({"t.txt"}, "S" + answers), 3);
    EXPECT_NE(run.AllRows().find("in uso"), std::string::npos) << in_use << "\n" << run.AllRows();
    EXPECT_EQ(ReadFile("t.txt"), Lines(1, 3));
    EXPECT_EQ(ReadFile("t.BAK"), Lines(1, 3));
    EXPECT_TRUE(Exists("OUT.TXT")) << "the name asked again is taken";
    EXPECT_EQ(run.Row(25), ">>") << "the print menu is up";
  }
}

// The folder does not exist, so creating the file fails. The keys end at the repeated question,
// and the work files must be gone from there too.
TEST_F(PrintSettingsTest, ADestinationThatCannotBeCreatedIsAskedAgain) {
  WriteFile("t.txt", Lines(1, 3));
  program.Run({"t.txt"}, "S10\r\r\rn\r\r0\rnessuna/cartella/x\r");
  EXPECT_TRUE(Shows("!!! ERRORE !!! Non posso stampare su \"NESSUNA/CARTELLA/X\": file inesistente."));
  EXPECT_TRUE(Shows("Nome del file su cui stampare")) << program.AllRows();
  EXPECT_TRUE(NoWorkFiles());
}

class PrintFailureTest : public PrintRunTest {
 protected:
  PrintFailureTest() { signal(SIGPIPE, SIG_IGN); }  // as the program does: a dead reader gives EPIPE
  ~PrintFailureTest() override {
    unsetenv("ZORVA_PRN");
    SetDeviceStallLimit(previous_limit_);
  }
  // Set while the member is initialised, ahead of the constructor's body; the value returned is
  // the earlier limit, which the destructor puts back.
  int previous_limit_ = SetDeviceStallLimit(2000);
};

// Linux answers writes to /dev/full with a disk-full error. The first spooler reads the whole job
// and then exits with 1, so its failure shows in the exit status, not in the writing; the second
// names a program that does not exist. Both must give the same message.
TEST_F(PrintFailureTest, AFailingDestinationIsReportedAndTheMenuComesBack) {
  WriteFile("t.txt", Lines(1, 25));
  struct Case {
    const char* name;
    const char* prn;  // where PRN goes
    std::string destination, message;
  } cases[] = {
      {"a full disk", nullptr, "/dev/full", "\"/DEV/FULL\": disco pieno. La stampa"},
      {"a spooler that refuses the job", "|cat >/dev/null; exit 1", "prn",
       "\"PRN\": dispositivo non disponibile."},
      {"a spooler that is missing", "|exec /nessun/programma", "prn",
       "\"PRN\": dispositivo non disponibile."},
  };
  for (const Case& c : cases) {
    if (c.prn) setenv("ZORVA_PRN", c.prn, 1);
    ProgramHarness run;
    // The run fails at its first pause or at its end; the keys run out at the menu it comes back to.
    const std::string answers = "10\r\r\rn\r\r0\r" + c.destination + "\r\r\r";
    EXPECT_EQ(run.Run({"t.txt"}, "S" + answers + "S   "), 3) << c.name;
    EXPECT_NE(run.AllRows().find(c.message), std::string::npos) << c.name << "\n" << run.AllRows();
    EXPECT_EQ(run.Row(25), ">>") << c.name;
    EXPECT_TRUE(NoWorkFiles()) << c.name;
  }
}

}  // namespace
}  // namespace zorva
