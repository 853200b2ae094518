#include "print/print_output.h"

#include <string>
#include <string_view>

#include "frame/line_operation.h"
#include "platform/text_form.h"

namespace zorva {
namespace {

constexpr char kEscape = 27;

// The rows of skipped pages send nothing. A page is complete once its last row has gone out
// whole.
class PrintRun {
 public:
  // The sequences are typed in code page 437; they go out in the characters of the text.
  PrintRun(const PrintSettingsRecord& settings, const PageChoice& pages, Encoding encoding)
      : rows_per_page_(settings.RowsPerPage),
        eject_(settings.EjectLastSheet),
        prefix_(InEncoding(settings.LinePrefix, encoding)),
        suffix_(InEncoding(settings.LineSuffix, encoding)),
        even_only_(pages.key == 'P'),
        odd_only_(pages.key == 'D'),
        skipping_(pages.skip_first || even_only_) {}

  bool Run(TextReader& text, TextWriter& out, PrintPacing& pacing) {
    std::string piece;
    bool ended = false;
    bool row_start = true;
    while (going_on_ && !text.AtEnd()) {
      if (row_ == 1 && row_start) pacing.PageBegins(page_, skipping_);
      ReadChunk(text, piece, ended);
      row_start = ended;
      if (!skipping_) Send(out, piece, ended);
      if (!out.Ok()) return false;
      if (!ended) continue;
      if (rows_per_page_ == 0 || row_ < rows_per_page_) {
        ++row_;
        continue;
      }
      row_ = 1;
      ++page_;
      if (text.AtEnd()) break;
      skipping_ = page_ % 2 == 0 ? odd_only_ : even_only_;
      if (!skipping_) {
        if (!out.Flush()) return false;
        const char key = pacing.PauseBeforePage();
        skipping_ = key == 'S';
        going_on_ = key != kEscape;
      }
    }
    if (eject_ && going_on_ && !skipping_ && row_ > 1) {
      for (; row_ <= rows_per_page_; ++row_) out.WriteLineEnd();
    }
    return out.Ok();
  }

 private:
  // The sequences are most often empty: they cost nothing then.
  void Send(TextWriter& out, std::string_view piece, bool ended) {
    if (previous_ended_ && !prefix_.empty()) out.Write(prefix_);
    out.Write(piece);
    if (ended) {
      if (!suffix_.empty()) out.Write(suffix_);
      out.WriteLineEnd();
    }
    previous_ended_ = ended;
  }

  const uint64_t rows_per_page_;
  const bool eject_;
  const std::string prefix_;
  const std::string suffix_;
  const bool even_only_;
  const bool odd_only_;
  bool skipping_;
  bool going_on_ = true;
  bool previous_ended_ = true;
  uint64_t row_ = 1;  // row of the current page to which the next piece belongs
  uint64_t page_ = 1;
};

}  // namespace

bool PrintText(TextReader& formatted, TextWriter& destination, const PrintSettingsRecord& settings,
               const PageChoice& pages, PrintPacing& pacing) {
  return PrintRun(settings, pages, destination.Form().encoding).Run(formatted, destination, pacing);
}

}  // namespace zorva
