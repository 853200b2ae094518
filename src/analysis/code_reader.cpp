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

char CodeByte(int code) { return code == kForeignChar ? kForeignCode : static_cast<char>(code); }

// A UTF-8 character of two bytes at in[k] (of `size`): its code put in `code`. False for any
// other character.
inline bool TakeTwoByteChar(const char* in, size_t k, size_t size, const int16_t* two_byte_codes, char& code) {
  const auto lead = static_cast<uint8_t>(in[k]);
  if (lead < 0xC2 || lead >= 0xE0 || k + 1 == size || StartsChar(in[k + 1])) return false;
  code = CodeByte(two_byte_codes[(lead & 0x1Fu) << 6 | (static_cast<uint8_t>(in[k + 1]) & 0x3Fu)]);
  return true;
}

// A DecodeRun eight bytes at a time: the eight are copied whole, and those after the first byte
// from 0x80 on are written again by what comes after it.
size_t DecodeRunPlain(const char* in, size_t size, char* out, size_t& produced, bool line_feeds,
                      const int16_t* two_byte_codes) {
  size_t k = 0;
  size_t n = 0;
  while (size - k >= 8) {
    uint64_t eight;
    std::memcpy(&eight, in + k, 8);
    const uint64_t high = eight & (0x80 * kOnes);
    if (line_feeds) eight = LineFeedsAsReturns(eight);
    std::memcpy(out + n, &eight, 8);
    if (high == 0 || two_byte_codes == nullptr) {
      k += 8;
      n += 8;
      continue;
    }
    const unsigned ascii = BytesBeforeHigh(high);
    k += ascii;
    n += ascii;
    if (!TakeTwoByteChar(in, k, size, two_byte_codes, out[n])) break;
    k += 2;
    ++n;
  }
  while (k < size && size - k < 8) {
    const auto byte = static_cast<uint8_t>(in[k]);
    if (byte < 0x80 || two_byte_codes == nullptr) {
      out[n++] = line_feeds && byte == '\n' ? '\r' : static_cast<char>(byte);
      ++k;
    } else if (TakeTwoByteChar(in, k, size, two_byte_codes, out[n])) {
      k += 2;
      ++n;
    } else {
      break;
    }
  }
  produced = n;
  return k;
}

#ifdef ZORVA_CODES_AVX2
// The same, 32 bytes at a time.
__attribute__((target("avx2"))) size_t DecodeRunAvx2(const char* in, size_t size, char* out, size_t& produced,
                                                     bool line_feeds, const int16_t* two_byte_codes) {
  const __m256i feed = _mm256_set1_epi8('\n');
  const __m256i feed_to_return = _mm256_set1_epi8('\r' - '\n');
  size_t k = 0;
  size_t n = 0;
  while (size - k >= 32) {
    __m256i x = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(in + k));
    const auto high = static_cast<uint32_t>(_mm256_movemask_epi8(x));
    if (line_feeds) x = _mm256_add_epi8(x, _mm256_and_si256(_mm256_cmpeq_epi8(x, feed), feed_to_return));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + n), x);
    if (high == 0 || two_byte_codes == nullptr) {
      k += 32;
      n += 32;
      continue;
    }
    const auto ascii = static_cast<size_t>(std::countr_zero(high));
    k += ascii;
    n += ascii;
    if (!TakeTwoByteChar(in, k, size, two_byte_codes, out[n])) {
      produced = n;
      return k;
    }
    k += 2;
    ++n;
  }
  size_t tail = 0;
  k += DecodeRunPlain(in + k, size - k, out + n, tail, line_feeds, two_byte_codes);
  produced = n + tail;
  return k;
}
#endif

CodeReader::DecodeRun DecodeRunForThisProcessor() {
#ifdef ZORVA_CODES_AVX2
  if (__builtin_cpu_supports("avx2")) return DecodeRunAvx2;
#endif
  return DecodeRunPlain;
}


}  // namespace

CodeReader::CodeReader(TextReader& text)
    : text_(text),
      encoding_(text.Form().encoding),
      line_feeds_(text.Form().line_ends == LineEnds::kLineFeed),
      decode_run_(DecodeRunForThisProcessor()),
      codes_(std::make_unique<char[]>(kPiece)) {
  static const TwoByteCodes table;
  two_byte_codes_ = table.code.data();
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
  const int16_t* const two_byte_codes = encoding_ == Encoding::kUtf8 ? two_byte_codes_ : nullptr;
  size_t at = 0;
  size_t n = 0;
  for (;;) {
    size_t produced = 0;
    at += decode_run_(bytes.data() + at, bytes.size() - at, out + n, produced, line_feeds_, two_byte_codes);
    n += produced;
    if (at == bytes.size()) break;
    const TextChar c = CharAt(bytes, at, encoding_);  // of three or four bytes, or no character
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
    const TextChar c = CharAt(bytes, at, encoding_);
    codes_[size_++] = CodeByte(c.code);
    at += c.length;
  }
}

}  // namespace zorva
