#include "control/menu_table.h"

#include <array>

#include "analysis/foreign_chars.h"
#include "analysis/report.h"
#include "analysis/scramble.h"
#include "analysis/word_index.h"
#include "analysis/word_search.h"
#include "control/menu.h"
#include "frame/line_operation.h"
#include "platform/key_names.h"
#include "frame/run_state.h"
#include "print/print_menu.h"
#include "print/restore.h"
#include "print/viewer.h"
#include "transform/case_operations.h"
#include "transform/char_conversion.h"
#include "transform/html_to_text.h"
#include "transform/line_contraction.h"
#include "transform/line_width.h"
#include "transform/replace_pairs.h"
#include "transform/squeeze_tabs_repeats.h"

namespace zorva {
namespace {

// The answers to the operations' questions, kept from one file to the next of a menu choice (and
// to later choices, where an operation proposes what it was told before); and the report that a
// choice of 'P' or 'E' fills, one record for each file.
struct OperationSettings {
  ConversionSettings conversion;    // 'C'
  LineWidthSettings line_width;     // 'Z'
  PairSettings pairs;               // 'F'
  ContractionSettings contraction;  // 'O'
  TabSettings tabs;                 // '9'
  IndexSettings index;              // 'I'
  ScrambleSettings scrambling;      // 'R' and 'T'
  SearchSettings search;            // 'P'
  ForeignSettings foreign;          // 'E'
  Report report;                    // 'P' and 'E'
};
OperationSettings g_settings;

// The dialog of an operation, told what was answered before.
template <auto Setting, auto Dialog>
void Ask() {
  g_settings.*Setting = Dialog(g_settings.*Setting);
}

// An operation that rewrites the text with no settings.
template <void (*Filter)(TextReader&, TextWriter&)>
void Rewrite() {
  RewriteCurrentFile(Filter);
}

// An operation that rewrites the text with the settings kept for it.
template <auto Setting, auto Filter>
void RewriteWith() {
  RewriteCurrentFile([](TextReader& in, TextWriter& out) { Filter(in, out, g_settings.*Setting); });
}

// An operation that reads the file with the settings kept for it.
template <auto Setting, auto Run>
void RunWith() {
  Run(g_settings.*Setting);
}

// The dialog of an operation that reports on each file; the report is emptied once, when the
// questions have been answered.
template <auto Setting, auto Dialog>
void AskForReport() {
  Ask<Setting, Dialog>();
  g_settings.report.Start((g_settings.*Setting).ReportName);
}

// An operation that adds the file's record to the report, with the settings kept for it.
template <auto Setting, auto Run>
void ReportWith() {
  Run(g_settings.*Setting, g_settings.report);
}

constexpr std::array<MenuEntry, 30> kMenuTable = {{
    {0, "---------------MODIFICA---------------", 2, 4, 3},
    {'1', "Tutto in Minuscolo", 3, 5, 11, nullptr, Rewrite<LowerCase>},  // transform/case_operations
    {'2', "Tutto in Maiuscolo", 3, 6, 11, nullptr, Rewrite<UpperCase>},
    {'3', "Lettere Maiuscole a Inizio Riga", 3, 7, 11, nullptr, Rewrite<CapitalizeLineStarts>},
    {'4', "Elimina le Righe Vuote", 3, 8, 11, nullptr, Rewrite<DeleteEmptyLines>},
    {'5', "Maiuscole Dopo Punteggiatura", 3, 9, 11, nullptr, Rewrite<CapitalizeSentences>},
    {'C', "Conversione tra Caratteri", 3, 10, 11,  // transform/char_conversion
     Ask<&OperationSettings::conversion, AskConversionSettings>,
     RewriteWith<&OperationSettings::conversion, ConvertCharacters>},
    {'Z', "Imposta N Caratteri per Riga", 3, 11, 11,  // transform/line_width
     Ask<&OperationSettings::line_width, AskLineWidthSettings>,
     RewriteWith<&OperationSettings::line_width, WrapLines>},
    {'H', "Trasforma HTML in TESTO (.HTM)", 3, 12, 11, nullptr, HtmlToText},  // transform/html_to_text
    {'F', "Sostituzione parole (da .SOS)", 3, 13, 11,  // transform/replace_pairs
     Ask<&OperationSettings::pairs, AskPairSettings>, [] { ReplaceFromPairFile(g_settings.pairs); }},
    {'O', "Contrazione delle Righe", 3, 14, 11,  // transform/line_contraction
     Ask<&OperationSettings::contraction, AskContractionSettings>,
     [] {
       if (g_settings.contraction.Chosen()) RewriteWith<&OperationSettings::contraction, ContractLines>();
     }},
    {'U', "Più Car.Invio (#13) in uno Solo", 3, 15, 11, nullptr,  // transform/squeeze_tabs_repeats
     Rewrite<SqueezeCarriageReturns>},
    {'Y', "Più Car.Spazio in uno Solo", 3, 16, 11, nullptr, Rewrite<SqueezeSpaces>},
    {'9', "Sostituisce TAB (#9) con Spazi", 3, 17, 11, Ask<&OperationSettings::tabs, AskTabSettings>,
     RewriteWith<&OperationSettings::tabs, ExpandTabs>},
    {'D', "Toglie Righe Successive Doppie", 3, 18, 11, nullptr, Rewrite<RemoveRepeatedLines>},
    {0, "--------------------------------------", 2, 19, 3},
    {0, "---------------ANALISI----------------", 42, 4, 2},
    {'I', "Crea Indice-Parole (in file.IND)", 43, 5, 10,  // analysis/word_index
     Ask<&OperationSettings::index, AskIndexSettings>, RunWith<&OperationSettings::index, BuildWordIndex>},
    {'R', "Crittografazione   (in file.CRT)", 43, 6, 10,  // analysis/scramble
     Ask<&OperationSettings::scrambling, AskScrambleSettings>,
     RunWith<&OperationSettings::scrambling, ScrambleFile>},
    {'T', "Decrittografazione (in file.DCR)", 43, 7, 10,
     Ask<&OperationSettings::scrambling, AskUnscrambleSettings>,
     RunWith<&OperationSettings::scrambling, UnscrambleFile>},
    {'P', "Cerca Una Parola", 43, 8, 10,  // analysis/word_search
     AskForReport<&OperationSettings::search, AskSearchSettings>,
     ReportWith<&OperationSettings::search, FindWordLines>},
    {'E', "Cerca Caratteri Estranei", 43, 9, 10,  // analysis/foreign_chars
     AskForReport<&OperationSettings::foreign, AskForeignSettings>,
     ReportWith<&OperationSettings::foreign, FindForeignChars>},
    {0, "----------------VISITA----------------", 42, 10, 5},
    {'V', "Vedi il Contenuto", 43, 11, 13, nullptr, [] { ShowFileContent(CurrentFile, false); }},  // print/viewer
    {'M', "Mostra Contenuto con Numeri Riga", 43, 12, 13, nullptr, [] { ShowFileContent(CurrentFile, true); }},
    {'S', "Stampa su Dispositivo", 43, 13, 13, nullptr, PrintOperation},  // print/print_menu
    {'A', "Annulla Tutte le Operazioni", 43, 14, 13, nullptr, RestoreFromBackup},  // print/restore
    {'0', "Informazioni", 43, 15, 13, nullptr, ShowInfo},  // control/menu
    {kEscape, "[ESC]e", 42, 16, 13},
    {0, "--------------------------------------", 42, 17, 5},
}};

}  // namespace

std::span<const MenuEntry> MenuTable() { return kMenuTable; }

const MenuEntry* FindMenuEntry(uint8_t key) {
  if (key == 0) return nullptr;
  for (const MenuEntry& entry : kMenuTable) {
    if (entry.key == key) return &entry;
  }
  return nullptr;
}

void ResetOperationSettings() { g_settings = OperationSettings{}; }

}  // namespace zorva
