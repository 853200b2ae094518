// The print operation (menu key 'S', and every file with /Stampa): formats the current file into
// pages and offers the print menu: preview, printing of all, the even or the odd pages, a new
// formatting, or the end, which removes the formatted text.
#pragma once

namespace zorva {

void PrintOperation();

// The program is ending in the middle of a print operation: its work files are removed.
void AbandonPrintOperation();

}  // namespace zorva
