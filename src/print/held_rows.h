// The rows that the lone-line pass holds back at the foot of a page until the page is complete:
// written as they come and read back from the first row held for the page. The program keeps
// them in a work file, so that no row, however long, is held in memory; without a file they are
// kept in memory.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>

#include "platform/text_reader.h"
#include "platform/text_writer.h"

namespace zorva {

class HeldRows {
 public:
  HeldRows() = default;
  explicit HeldRows(std::string work_file) : work_file_(std::move(work_file)) {}
  ~HeldRows() { Discard(); }
  HeldRows(const HeldRows&) = delete;
  HeldRows& operator=(const HeldRows&) = delete;

  // Starts holding rows of a text of `form`, with no row held (the work file created empty);
  // false when it cannot.
  bool Open(const TextForm& form);
  // Ends the holding (the work file is removed); nothing when none began.
  void Discard();

  void Hold(std::string_view piece, bool ended);
  // Back to the first row held for this page; false when the rows cannot be read back.
  bool Rewind();
  // Copies `rows` rows read back, or all that remain when rows is 0; a read that fails counts as
  // a failure of the holding.
  void CopyRows(TextWriter& out, int rows);
  // The page is settled: what is held from now on belongs to the next one. The rows are never
  // removed, only passed over, which spares creating a file for every page.
  void Empty() { page_start_ = writer_.BytesWritten(); }
  bool Failed() const { return error_ != 0; }
  int Error() const { return error_; }

 private:
  bool Fail(int error);

  std::string work_file_;  // empty: the rows are kept in `memory_`
  bool holding_ = false;   // since Open, until Discard
  std::string memory_;
  TextWriter writer_;
  TextReader reader_;
  TextForm form_;
  uint64_t page_start_ = 0;
  std::string piece_;
  int error_ = 0;
};

}  // namespace zorva
