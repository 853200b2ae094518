#include "platform/text_form.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <bit>
#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "platform/cp437.h"
#include "platform/side_work.h"
#include "platform/text_reader.h"
#include "platform/work_progress.h"

namespace zorva {
namespace {

// The code point of a complete sequence of `length` bytes, or -1 when it is not valid UTF-8: a
// continuation byte missing, an overlong form, a surrogate, or beyond U+10FFFF.
long DecodeSequence(const uint8_t* p, size_t length) {
  for (size_t i = 1; i < length; ++i) {
    if ((p[i] & 0xC0) != 0x80) return -1;
  }
  switch (length) {
    case 1:
      return p[0];
    case 2:
      return ((p[0] & 0x1FL) << 6) | (p[1] & 0x3F);
    case 3: {
      const long cp = ((p[0] & 0x0FL) << 12) | ((p[1] & 0x3FL) << 6) | (p[2] & 0x3F);
      return cp < 0x800 || (cp >= 0xD800 && cp <= 0xDFFF) ? -1 : cp;
    }
    case 4: {
      const long cp = ((p[0] & 0x07L) << 18) | ((p[1] & 0x3FL) << 12) | ((p[2] & 0x3FL) << 6) | (p[3] & 0x3F);
      return cp < 0x10000 || cp > 0x10FFFF ? -1 : cp;
    }
    default:
      return -1;
  }
}

// The code page 437 byte that is the same character as each code point, for the two ranges
// that hold every upper code page 437 character (U+00A0-U+03C6 and U+2022-U+25D9); -1 elsewhere.
struct CodePointBytes {
  static constexpr long kLowEnd = 0x800;  // every two-byte character
  static constexpr long kHighStart = 0x2000;
  static constexpr long kHighEnd = 0x2600;
  int16_t low[kLowEnd];
  int16_t high[kHighEnd - kHighStart];
  CodePointBytes() {
    for (auto& b : low) b = -1;
    for (auto& b : high) b = -1;
    for (int b = 0x80; b < 0x100; ++b) {
      const long cp = static_cast<long>(Cp437Glyph(static_cast<uint8_t>(b)));
      if (cp < kLowEnd) low[cp] = static_cast<int16_t>(b);
      if (cp >= kHighStart && cp < kHighEnd) high[cp - kHighStart] = static_cast<int16_t>(b);
    }
  }
};

// The code page 437 byte that is the same character as a code point: below 0x80 the byte
// itself (control characters are control characters in both), from 0x80 on the byte whose PC
// glyph it is; kForeignChar otherwise (the PC glyphs of control bytes, such as U+263A, are not
// control characters and so are foreign in a text).
int Cp437OfCodePoint(long cp) {
  static const CodePointBytes table;
  if (cp < 0x80) return static_cast<int>(cp);
  int byte = -1;
  if (cp < CodePointBytes::kLowEnd) byte = table.low[cp];
  if (cp >= CodePointBytes::kHighStart && cp < CodePointBytes::kHighEnd) byte = table.high[cp - CodePointBytes::kHighStart];
  return byte >= 0 ? byte : kForeignChar;
}

// The UTF-8 sequences of the 128 upper code page 437 bytes, made once.
struct UpperHalf {
  char bytes[128][3];
  uint8_t length[128];
  UpperHalf() {
    for (int b = 0x80; b < 0x100; ++b) {
      std::string s;
      AppendGlyphUtf8(s, static_cast<uint8_t>(b));
      length[b - 0x80] = static_cast<uint8_t>(s.size());
      std::memcpy(bytes[b - 0x80], s.data(), s.size());
    }
  }
};
const UpperHalf& Utf8OfUpperHalf() {
  static const UpperHalf table;
  return table;
}

}  // namespace

void TextFormDetector::Feed(std::string_view bytes) {
  if (!saw_cr_ && std::memchr(bytes.data(), '\r', bytes.size())) saw_cr_ = true;
  if (!saw_lf_ && std::memchr(bytes.data(), '\n', bytes.size())) saw_lf_ = true;
  utf8_.Feed(bytes);
}

TextForm TextFormDetector::Form() const {
  TextForm form;
  if (saw_lf_ && !saw_cr_) form.line_ends = LineEnds::kLineFeed;
  if (utf8_.SawHighByte() && utf8_.Valid()) form.encoding = Encoding::kUtf8;
  return form;
}

void TextFormDetector::ComeAfter(const TextFormDetector& earlier) {
  saw_cr_ = saw_cr_ || earlier.saw_cr_;
  saw_lf_ = saw_lf_ || earlier.saw_lf_;
  utf8_.ComeAfter(earlier.utf8_);
}

namespace {

// A text this long is worth reading in parts at once: below it, starting threads costs more than
// it saves. Each part is at least this long, and there are at most kMostParts of them.
constexpr uint64_t kPartBytes = 8 << 20;
constexpr unsigned kMostParts = 4;

// Feeds the detector the reader's text until the form is decided or the text ends, adding what it
// read to `read` (the bytes read of all parts) and telling `fed` after each span; false when a
// read failed.
bool FeedToTheEnd(TextReader& reader, TextFormDetector& detector, std::atomic<uint64_t>& read,
                  const std::function<void()>& fed) {
  for (std::string_view span; !detector.Decided() && !(span = reader.Ahead()).empty(); reader.Skip(span.size())) {
    detector.Feed(span);
    read += span.size();
    if (fed) fed();
  }
  return !reader.Failed();
}

// Where a part of the text may start near `offset`: at the first byte below 0x80 (which no
// character runs across) at or after it. 0 when none lies near it.
uint64_t PartStartNear(int fd, uint64_t offset) {
  char window[64 * 1024];
  const ssize_t n = ::pread(fd, window, sizeof window, static_cast<off_t>(offset));
  for (ssize_t i = 0; i < n; ++i) {
    if (static_cast<uint8_t>(window[i]) < 0x80) return offset + static_cast<uint64_t>(i);
  }
  return 0;
}

// One part of the text, read from `start` to the next part's start.
struct FormPart {
  uint64_t start = 0;
  TextReader reader;
  TextFormDetector detector;
  bool read = false;
};

}  // namespace

TextForm DetectFileForm(std::string_view name) {
  TextReader whole;
  if (!whole.Open(name)) return kDosForm;
  struct stat st{};
  const uint64_t size = ::fstat(whole.fd(), &st) == 0 ? static_cast<uint64_t>(st.st_size) : 0;
  const unsigned parts = std::min<uint64_t>({kMostParts, std::max(1u, std::thread::hardware_concurrency()),
                                             std::max<uint64_t>(1, size / kPartBytes)});
  // The parts after the first, each read on a thread of its own while this one reads the first.
  std::vector<std::unique_ptr<FormPart>> later;
  for (unsigned k = 1; k < parts; ++k) {
    auto part = std::make_unique<FormPart>();
    part->start = PartStartNear(whole.fd(), size * k / parts);
    if (part->start == 0 || (!later.empty() && part->start <= later.back()->start)) continue;
    if (!part->reader.Open(name) || !part->reader.Seek(part->start)) break;
    part->reader.StopNotingWork();
    later.push_back(std::move(part));
  }
  for (size_t k = 0; k < later.size(); ++k) {
    if (k + 1 < later.size()) later[k]->reader.EndAt(later[k + 1]->start);
  }
  if (!later.empty()) whole.EndAt(later.front()->start);
  // The work shown is what all parts have read.
  std::atomic<uint64_t> read{0};
  whole.StopNotingWork();
  const auto note = [&read, size] { NoteWork(read, size); };
  std::vector<std::unique_ptr<SideWork>> readers;  // joined before the parts they read go
  for (const auto& part : later) {
    readers.push_back(std::make_unique<SideWork>(
        [p = part.get(), &read] { p->read = FeedToTheEnd(p->reader, p->detector, read, nullptr); }));
  }
  TextFormDetector detector;
  if (!FeedToTheEnd(whole, detector, read, note)) return kDosForm;
  for (const auto& reader : readers) reader->Wait(note);
  // Each part goes on from the one before unless that one decided the form alone or ended the
  // text with a 0x1A.
  uint64_t end = whole.Offset();
  for (const auto& part : later) {
    if (detector.Decided() || end < part->start) break;
    if (!part->read) return kDosForm;
    part->detector.ComeAfter(detector);
    detector = part->detector;
    end = part->reader.Offset();
  }
  return detector.Form();
}

TextChar Utf8CharAt(std::string_view text, size_t at) {
  const auto lead = static_cast<uint8_t>(text[at]);
  const size_t length = Utf8SequenceLength(lead);
  if (length == 0 || text.size() - at < length) return {kForeignChar, 1};
  const long cp = DecodeSequence(reinterpret_cast<const uint8_t*>(text.data() + at), length);
  if (cp < 0) return {kForeignChar, 1};
  return {Cp437OfCodePoint(cp), length};
}

void AppendChar(std::string& out, uint8_t cp437, Encoding encoding) {
  if (encoding == Encoding::kCp437 || cp437 < 0x80) {
    out.push_back(static_cast<char>(cp437));
    return;
  }
  const UpperHalf& table = Utf8OfUpperHalf();
  out.append(table.bytes[cp437 - 0x80], table.length[cp437 - 0x80]);
}

std::string InEncoding(std::string_view cp437, Encoding encoding) {
  if (encoding == Encoding::kCp437) return std::string(cp437);
  std::string out;
  out.reserve(cp437.size());
  for (const char c : cp437) AppendChar(out, static_cast<uint8_t>(c), encoding);
  return out;
}

namespace {

// The bits set in a mask, by arithmetic: a popcount call would need the compiler's support
// library on processors without the instruction.
size_t CountOnes(uint64_t x) {
  x = x - ((x >> 1) & 0x5555555555555555ULL);
  x = (x & 0x3333333333333333ULL) + ((x >> 2) & 0x3333333333333333ULL);
  x = (x + (x >> 4)) & 0x0F0F0F0F0F0F0F0FULL;
  return static_cast<size_t>((x * 0x0101010101010101ULL) >> 56);
}

// The bytes that start characters among the 16 * kBlocks at p (bit i for byte p[i]) when they are
// ASCII and whole two-byte characters only (the characters of Western text), or 0 for anything
// else.
template <int kBlocks>
uint64_t CharStartsInWesternBlocks(const char* p) {
  static_assert(kBlocks >= 1 && kBlocks <= 4);
#if defined(__SSE2__)
  uint64_t high = 0;
  uint64_t continuations = 0;
  uint64_t leads = 0;
  for (int block = 0; block < kBlocks; ++block) {
    // No shortcut for ASCII blocks: in accented text it is a guess too often wrong. As signed
    // bytes, continuations (0x80-0xBF) are below -64, two-byte leads (0xC2-0xDF) between -63
    // and -32.
    const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16 * block));
    const auto mask = [](__m128i marks) { return static_cast<uint64_t>(static_cast<unsigned>(_mm_movemask_epi8(marks))); };
    high |= mask(bytes) << (16 * block);
    continuations |= mask(_mm_cmplt_epi8(bytes, _mm_set1_epi8(-64))) << (16 * block);
    leads |= mask(_mm_and_si128(_mm_cmpgt_epi8(bytes, _mm_set1_epi8(-63)), _mm_cmplt_epi8(bytes, _mm_set1_epi8(-32))))
             << (16 * block);
  }
  constexpr uint64_t kAll = kBlocks == 4 ? ~uint64_t{0} : (uint64_t{1} << (16 * kBlocks)) - 1;
  constexpr uint64_t kLast = uint64_t{1} << (16 * kBlocks - 1);
  // Every lead followed by one continuation, every continuation after a lead, the last byte no lead.
  if ((continuations | leads) != high || (leads & kLast) != 0 || continuations != leads << 1) return 0;
  return ~continuations & kAll;
#else
  (void)p;
  return 0;
#endif
}

// Where character number k (from 0) starts in a block whose character starts are the bits of
// `starts` (it holds more than k), without a loop: its byte half, then its place in that half.
size_t StartOfChar(unsigned starts, size_t k) {
  static const auto kPlaces = [] {
    std::array<std::array<uint8_t, 8>, 256> places{};
    for (unsigned bits = 0; bits < 256; ++bits) {
      size_t rank = 0;
      for (uint8_t bit = 0; bit < 8; ++bit) {
        if (bits & (1u << bit)) places[bits][rank++] = bit;
      }
    }
    return places;
  }();
  const unsigned low = starts & 0xFF;
  const size_t in_low = CountOnes(low);
  const bool in_low_half = k < in_low;
  const unsigned half = in_low_half ? low : starts >> 8;
  return (in_low_half ? 0 : 8) + kPlaces[half][in_low_half ? k : k - in_low];
}

}  // namespace

size_t SkipChars(std::string_view text, size_t at, size_t max_chars, size_t& chars) {
  chars = 0;
  const char* const p = text.data();
  while (at < text.size() && chars < max_chars) {
    // Western text 64 bytes at a time while they cannot hold more characters than are due, then
    // 16 at a time; in the block that holds more characters than are due, up to the start of
    // the first one not due.
    const size_t due = max_chars - chars;
    if (due >= 64 && text.size() - at >= 64) {
      const uint64_t starts = CharStartsInWesternBlocks<4>(p + at);
      if (starts != 0) {
        at += 64;
        chars += CountOnes(starts);
        continue;
      }
    }
    if (text.size() - at >= 16) {
      uint64_t starts = CharStartsInWesternBlocks<1>(p + at);
      if (starts != 0) {
        const size_t block = CountOnes(starts);
        if (block <= due) {
          at += 16;
          chars += block;
          continue;
        }
        chars = max_chars;
        return at + StartOfChar(static_cast<unsigned>(starts), due);
      }
    }
    uint64_t word;  // else eight bytes of ASCII at a time, where a block holds other characters
    if (max_chars - chars >= 8 && text.size() - at >= 8 &&
        (std::memcpy(&word, p + at, 8), (word & 0x8080808080808080ULL) == 0)) {
      at += 8;
      chars += 8;
      continue;
    }
    const auto lead = static_cast<uint8_t>(p[at]);
    size_t length = 1;
    if (lead >= 0xC2 && lead < 0xE0) {
      // The two-byte characters of Western text, checked at once.
      if (text.size() - at >= 2 && (static_cast<uint8_t>(p[at + 1]) & 0xC0) == 0x80) length = 2;
    } else if (lead >= 0x80) {
      // As CharAt takes it: a byte that starts no whole valid character is one of its own.
      const size_t sequence = Utf8SequenceLength(lead);
      if (sequence > 1 && text.size() - at >= sequence &&
          DecodeSequence(reinterpret_cast<const uint8_t*>(p + at), sequence) >= 0) {
        length = sequence;
      }
    }
    at += length;
    ++chars;
  }
  return at;
}

size_t CharCount(std::string_view text, Encoding encoding) {
  if (encoding == Encoding::kCp437) return text.size();
  size_t chars = 0;
  SkipChars(text, 0, text.size(), chars);
  return chars;
}

size_t BytesOfChars(std::string_view text, size_t chars, Encoding encoding) {
  if (encoding == Encoding::kCp437) return chars < text.size() ? chars : text.size();
  size_t skipped = 0;
  return SkipChars(text, 0, chars, skipped);
}

size_t WholeCharsEnd(std::string_view span, Encoding encoding) {
  if (encoding == Encoding::kCp437) return span.size();
  // The last character starts at most three bytes from the end.
  for (size_t back = 1; back <= 3 && back <= span.size(); ++back) {
    const auto byte = static_cast<uint8_t>(span[span.size() - back]);
    if (StartsChar(static_cast<char>(byte))) {
      const size_t length = Utf8SequenceLength(byte);
      return length > back ? span.size() - back : span.size();
    }
  }
  return span.size();
}

void ToScreenCells(std::string& text) {
  size_t to = 0;
  for (size_t at = 0; at < text.size();) {
    const auto byte = static_cast<uint8_t>(text[at]);
    if (byte < 0x80) {  // ASCII stays, moved down over what the characters before it gave up
      text[to++] = static_cast<char>(byte);
      ++at;
      continue;
    }
    const TextChar c = Utf8CharAt(text, at);
    text[to++] = static_cast<char>(c.code == kForeignChar ? kForeignGlyph : c.code);
    at += c.length;
  }
  text.resize(to);
}

std::string TextForScreen(std::string_view text, Encoding encoding) {
  std::string cells(text);
  if (encoding == Encoding::kUtf8) ToScreenCells(cells);
  return cells;
}

}  // namespace zorva
