#include "analysis/code_reader.h"

#include <array>
#include <bit>
#include <cstdint>
#include <cstring>
#include <string>

#include "analysis/word_bits.h"

#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#define ZORVA_CODES_AVX2 1
#endif

namespace zorva {
namespace {

using word_bits::kOnes;

// The code of every two-byte UTF-8 character (U+0080-U+07FF, by its 11 bits), where the accented
// letters are: found by a look instead of a decoding.
struct TwoByteCodes {
  std::array<int16_t, 0x800> code{};
  TwoByteCodes() {
    for (unsigned cp = 0x80; cp < 0x800; ++cp) {
      const char bytes[2] = {static_cast<char>(0xC0 | cp >> 6), static_cast<char>(0x80 | (cp & 0x3F))};
      code[cp] = static_cast<int16_t>(CharAt(std::string_view(bytes, 2), 0, Encoding::kUtf8).code);
    }
  }
};

// Each line feed of eight bytes turned into a carriage return (0x0A + 3 = 0x0D); no other byte,
// whatever its value, is changed.
uint64_t LineFeedsAsReturns(uint64_t eight) {
  const uint64_t t = eight ^ ('\n' * kOnes);
  const uint64_t feeds = ~(((t & (0x7F * kOnes)) + 0x7F * kOnes) | t) & (0x80 * kOnes);
  return eight + (feeds >> 7) * 3;
}

// How many of eight bytes, in memory order, come before the first one whose top bit `high` marks
// (high not zero).
unsigned BytesBeforeHigh(uint64_t high) {
  return static_cast<unsigned>(std::endian::native == std::endian::little ? std::countr_zero(high)
                                                                          : std::countl_zero(high)) / 8;
}

// The ASCII bytes at the start of `size` bytes copied to `out`, each line feed as a carriage
// return when asked; gives how many. Eight bytes at a time: those after the first byte from 0x80
// on are copied too, and written again by what comes after them.
size_t CopyAsciiPlain(const char* in, size_t size, char* out, bool line_feeds) {
  size_t k = 0;
  for (; size - k >= 8; k += 8) {
    uint64_t eight;
    std::memcpy(&eight, in + k, 8);
    const uint64_t high = eight & (0x80 * kOnes);
    if (line_feeds) eight = LineFeedsAsReturns(eight);
    std::memcpy(out + k, &eight, 8);
    if (high != 0) return k + BytesBeforeHigh(high);
  }
  for (; k < size && static_cast<uint8_t>(in[k]) < 0x80; ++k) out[k] = line_feeds && in[k] == '\n' ? '\r' : in[k];
  return k;
}

#ifdef ZORVA_CODES_AVX2
// The same, 32 bytes at a time.
__attribute__((target("avx2"))) size_t CopyAsciiAvx2(const char* in, size_t size, char* out, bool line_feeds) {
  const __m256i feed = _mm256_set1_epi8('\n');
  const __m256i feed_to_return = _mm256_set1_epi8('\r' - '\n');
  size_t k = 0;
  for (; size - k >= 32; k += 32) {
    __m256i x = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(in + k));
    const auto high = static_cast<uint32_t>(_mm256_movemask_epi8(x));
    if (line_feeds) x = _mm256_add_epi8(x, _mm256_and_si256(_mm256_cmpeq_epi8(x, feed), feed_to_return));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + k), x);
    if (high != 0) return k + static_cast<size_t>(std::countr_zero(high));
  }
  return k + CopyAsciiPlain(in + k, size - k, out + k, line_feeds);
}
#endif

CodeReader::CopyAscii CopyAsciiForThisProcessor() {
#ifdef ZORVA_CODES_AVX2
  if (__builtin_cpu_supports("avx2")) return CopyAsciiAvx2;
#endif
  return CopyAsciiPlain;
}

char CodeByte(int code) { return code == kForeignChar ? kForeignCode : static_cast<char>(code); }

}  // namespace

CodeReader::CodeReader(TextReader& text)
    : text_(text),
      encoding_(text.Form().encoding),
      line_feeds_(text.Form().line_ends == LineEnds::kLineFeed),
      copy_ascii_(CopyAsciiForThisProcessor()),
      codes_(std::make_unique<char[]>(kPiece)) {
  static const TwoByteCodes table;
  two_byte_codes_ = table.code.data();
}

__attribute__((always_inline)) inline TextChar CodeReader::CodeAt(std::string_view bytes, size_t at) const {
  const auto lead = static_cast<uint8_t>(bytes[at]);
  if (encoding_ == Encoding::kCp437) return {lead, 1};
  if (lead >= 0xC2 && lead < 0xE0 && at + 1 < bytes.size() && !StartsChar(bytes[at + 1])) {
    return {two_byte_codes_[(lead & 0x1Fu) << 6 | (static_cast<uint8_t>(bytes[at + 1]) & 0x3Fu)], 2};
  }
  return CharAt(bytes, at, encoding_);
}

void CodeReader::Decode() {
  pos_ = size_ = 0;
  std::string_view bytes = text_.Ahead();
  if (bytes.empty()) return;
  // A character gives one code, so kPiece bytes give at most kPiece codes.
  bytes = bytes.substr(0, kPiece);
  bytes = bytes.substr(0, WholeCharsEnd(bytes, encoding_));
  if (bytes.empty()) {
    DecodeCutChar();
    return;
  }
  char* const out = codes_.get();
  size_t at = 0;
  size_t n = 0;
  for (;;) {
    // A character gives one code, so the codes never get ahead of the bytes.
    const size_t ascii = copy_ascii_(bytes.data() + at, bytes.size() - at, out + n, line_feeds_);
    at += ascii;
    n += ascii;
    if (at == bytes.size()) break;
    const TextChar c = CodeAt(bytes, at);
    out[n++] = CodeByte(c.code);
    at += c.length;
  }
  text_.Skip(at);
  size_ = n;
}

void CodeReader::DecodeCutChar() {
  std::string bytes(1, static_cast<char>(text_.ReadByte()));
  const size_t length = Utf8SequenceLength(static_cast<uint8_t>(bytes[0]));
  while (bytes.size() < length && !text_.AtEnd() && !StartsChar(text_.Ahead()[0])) {
    bytes.push_back(static_cast<char>(text_.ReadByte()));
  }
  // Bytes that make no character are each a foreign character of their own.
  for (size_t at = 0; at < bytes.size();) {
    const TextChar c = CodeAt(bytes, at);
    codes_[size_++] = CodeByte(c.code);
    at += c.length;
  }
}

}  // namespace zorva
