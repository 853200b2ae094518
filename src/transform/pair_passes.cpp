#include "transform/pair_passes.h"

#include "platform/byte_sinks.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>
#include <span>
#include <type_traits>

#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#define ZORVA_AVX2 1
#endif

namespace zorva {

namespace {

// The pairs one scan looks for: one bit each in a mask of ranks.
constexpr size_t kPassPairs = 32;
constexpr size_t kScanSlack = PairPasses::kReadableAfter;
// The text is scanned for candidates this much at a time, then they are checked.
constexpr size_t kWindowBytes = 8 * 1024;
// Past this many occurrences in a text, or this many overlapping one another, the pairs of a pass
// are applied one after the other instead: settling them at once would cost more memory, or time
// growing with the square of the cluster. Ordinary text stays far below either.
constexpr size_t kMostFound = 64 * 1024;
constexpr size_t kLargestCluster = 64;

// Whether `later` placed `offset` bytes after the start of `inserted` (before it, when negative)
// agrees with it on every byte the two share, sharing at least one.
bool AgreesWhereOverlapping(std::string_view inserted, std::string_view later, ptrdiff_t offset) {
  const ptrdiff_t begin = std::max<ptrdiff_t>(0, offset);
  const ptrdiff_t end = std::min<ptrdiff_t>(static_cast<ptrdiff_t>(inserted.size()),
                                            offset + static_cast<ptrdiff_t>(later.size()));
  if (begin >= end) return false;
  for (ptrdiff_t at = begin; at < end; ++at) {
    if (inserted[static_cast<size_t>(at)] != later[static_cast<size_t>(at - offset)]) return false;
  }
  return true;
}

}  // namespace

bool PairsInteract(const ReplacementPair& earlier, const ReplacementPair& later) {
  if (earlier.From.empty() || later.From.empty()) return false;
  // A deletion joins the bytes around it: any string of two bytes or more may appear across.
  if (earlier.To.empty()) return later.From.size() >= 2;
  const auto longest = static_cast<ptrdiff_t>(later.From.size());
  for (ptrdiff_t offset = 1 - longest; offset < static_cast<ptrdiff_t>(earlier.To.size()); ++offset) {
    if (AgreesWhereOverlapping(earlier.To, later.From, offset)) return true;
  }
  return false;
}

// Each pair of a pass belongs to one of eight buckets. For the first three bytes of a string (a
// shorter one allows any byte after its end), the tables of each byte position give, for the low
// and for the high half of a byte, the buckets whose strings allow it there; a start where the
// three bytes' buckets meet is a candidate, compared in full with the strings of those buckets.
struct PairPasses::Pass {
  static constexpr size_t kHeadBytes = 3;
  // A string of a DOS text is compared in one 32-byte load; one of a UTF-8 text, whose 25
  // characters may take up to four bytes each, compares its bytes past 32 on their own.
  struct Key {
    static constexpr size_t kLoadBytes = 32;
    static_assert(kPairWordBytes <= kLoadBytes && 4 * kPairWordBytes <= kScanSlack);
    alignas(32) char bytes[4 * kLoadBytes];  // the string, then zeros
    uint32_t size;
    uint32_t mask;  // one bit per byte of the string within the first load
    explicit Key(std::string_view s)
        : size(static_cast<uint32_t>(s.size())),
          mask(static_cast<uint32_t>((uint64_t{1} << std::min(s.size(), kLoadBytes)) - 1)) {
      std::memset(bytes, 0, sizeof bytes);
      s.copy(bytes, std::min(s.size(), sizeof bytes));
    }
    // The bytes after the first load match at `at` (a string no longer than a load has none).
    bool RestAt(const char* at) const {
      return size <= kLoadBytes || std::memcmp(at + kLoadBytes, bytes + kLoadBytes, size - kLoadBytes) == 0;
    }
  };
  std::vector<const ReplacementPair*> pairs;
  std::vector<Key> froms, tos;  // by rank
  alignas(32) uint8_t low[kHeadBytes][32] = {};   // each 16-entry table twice, once per lane
  alignas(32) uint8_t high[kHeadBytes][32] = {};
  uint32_t ranks_of_buckets[256] = {};  // the ranks in any of the buckets of a bucket mask
  uint32_t ranks_starting_with[256] = {};
  std::vector<size_t> growths;  // by rank: how many bytes a replacement adds, if any
  bool line_feed_first = false;  // a string begins with a line feed
  bool longer_than_a_load = false;  // a string (of a UTF-8 text) is compared in more than one load

  void Add(const ReplacementPair& pair) {
    const auto rank = static_cast<uint32_t>(pairs.size());
    const unsigned bucket = 1u << ChooseBucket(pair.From);
    pairs.push_back(&pair);
    froms.emplace_back(pair.From);
    tos.emplace_back(pair.To);
    growths.push_back(pair.To.size() > pair.From.size() ? pair.To.size() - pair.From.size() : 0);
    for (size_t at = 0; at < kHeadBytes; ++at) {
      for (unsigned nibble = 0; nibble < 16; ++nibble) {
        for (size_t lane : {0u, 16u}) {
          if (NibblesAt(pair.From, at, 0) >> nibble & 1) low[at][lane + nibble] |= bucket;
          if (NibblesAt(pair.From, at, 4) >> nibble & 1) high[at][lane + nibble] |= bucket;
        }
      }
    }
    for (unsigned buckets = 0; buckets < 256; ++buckets) {
      if (buckets & bucket) ranks_of_buckets[buckets] |= 1u << rank;
    }
    ranks_starting_with[static_cast<uint8_t>(pair.From[0])] |= 1u << rank;
    line_feed_first = line_feed_first || pair.From[0] == '\n';
    longer_than_a_load = longer_than_a_load || pair.From.size() > Key::kLoadBytes;
  }

 private:
  // The low (shift 0) or high (shift 4) nibbles a string allows at byte `at`: one, or all past
  // its end.
  static uint32_t NibblesAt(std::string_view from, size_t at, unsigned shift) {
    return at < from.size() ? 1u << ((static_cast<uint8_t>(from[at]) >> shift) & 0x0F) : 0xFFFFu;
  }

  // How many three-byte heads bucket b lets through; with `added`, once that string is in it too.
  size_t Heads(unsigned b, const std::string_view* added) const {
    size_t heads = 1;
    for (size_t at = 0; at < kHeadBytes; ++at) {
      const uint32_t added_lows = added ? NibblesAt(*added, at, 0) : 0;
      const uint32_t added_highs = added ? NibblesAt(*added, at, 4) : 0;
      size_t lows = 0, highs = 0;
      for (unsigned nibble = 0; nibble < 16; ++nibble) {
        lows += ((low[at][nibble] >> b) | (added_lows >> nibble)) & 1;
        highs += ((high[at][nibble] >> b) | (added_highs >> nibble)) & 1;
      }
      heads *= lows * highs;
    }
    return heads;
  }

  // An empty bucket while there is one; then the bucket that lets the fewest more heads through,
  // so that few candidates are compared in vain.
  unsigned ChooseBucket(std::string_view from) const {
    if (pairs.size() < 8) return static_cast<unsigned>(pairs.size());
    unsigned best = 0;
    size_t best_growth = SIZE_MAX;
    for (unsigned b = 0; b < 8; ++b) {
      const size_t growth = Heads(b, &from) - Heads(b, nullptr);
      if (growth < best_growth) best = b, best_growth = growth;
    }
    return best;
  }
};

PairPasses::PairPasses(const std::vector<ReplacementPair>& pairs) {
  for (const ReplacementPair& pair : pairs) {
    if (pair.From.empty()) continue;  // never matches
    const bool joins = !passes_.empty() && passes_.back().pairs.size() < kPassPairs &&
                       std::none_of(passes_.back().pairs.begin(), passes_.back().pairs.end(),
                                    [&pair](const ReplacementPair* earlier) { return PairsInteract(*earlier, pair); });
    if (!joins) passes_.emplace_back();
    passes_.back().Add(pair);
  }
#ifdef ZORVA_AVX2
  vector_ = __builtin_cpu_supports("avx2");
#endif
}

PairPasses::~PairPasses() = default;

size_t PairPasses::PassCount() const { return passes_.size(); }

void PairPasses::Write(std::string_view text, TextWriter& out) {
  for (size_t k = 0; k < passes_.size(); ++k) {
    const Pass& pass = passes_[k];
    // Settled at once unless the occurrences are too many or too thick (a failed settling
    // leaves found_ spent).
    bool settles = FindAll(pass, text);
    if (settles && found_count_ == 0) continue;
    // The last pass writes straight into the writer's buffer when it has room.
    if (settles && k + 1 == passes_.size()) {
      if (char* room = out.Room(MostWritten(pass, text))) {
        const char* end = WriteReplaced(pass, text, room);
        if (end != nullptr) {
          out.Wrote(static_cast<size_t>(end - room));
          return;
        }
        settles = false;
      }
    }
    // What a pass writes goes to the buffer that its text is not in, and is followed by zeros
    // for the next pass's scan.
    std::string& passed = text.data() == passed_[0].data() ? passed_[1] : passed_[0];
    if (!settles || !WriteReplaced(pass, text, passed)) ApplyOneByOne(pass, text, passed);
    const size_t size = passed.size();
    passed.append(kScanSlack, '\0');
    text = std::string_view(passed.data(), size);
  }
  out.Write(text);
}

void PairPasses::Apply(std::string& text) {
  const size_t size = text.size();
  text.append(kScanSlack, '\0');
  std::string replaced;
  TextWriter out;
  out.Attach(std::make_unique<StringSink>(replaced));
  Write(std::string_view(text.data(), size), out);
  out.Close();
  text.swap(replaced);
}

// The pass's pairs one after the other over each line: for a text whose strings overlap so
// thickly that settling them all at once would take more memory or time than the text is worth.
// (In a text of line feeds, where no string holds a line feed, the whole text is one line to it.)
void PairPasses::ApplyOneByOne(const Pass& pass, std::string_view text, std::string& out) {
  out.clear();
  std::string line, replaced;
  for (size_t start = 0; start < text.size();) {
    const size_t end = std::min(text.find("\r\n", start), text.size());
    line.assign(text.substr(start, end - start));
    for (const ReplacementPair* pair : pass.pairs) {
      replaced.clear();
      ReplacePairInto(line, *pair, replaced, true);
      line.swap(replaced);
    }
    out += line;
    if (end < text.size()) out += "\r\n";
    start = end + 2;
  }
}

// Room in found_ for `more` occurrences after those recorded.
void PairPasses::MakeRoom(size_t more) {
  if (found_.size() - found_count_ < more) found_.resize(std::max<size_t>(2 * found_.size(), found_count_ + more + 1024));
}

namespace {

#ifdef ZORVA_AVX2
// The nibble tables of a pass in vector registers, loaded once for a whole scan.
struct HeadTables {
  __m256i low[3], high[3];
};

__attribute__((target("avx2"))) HeadTables LoadHeadTables(const uint8_t (*low)[32], const uint8_t (*high)[32]) {
  HeadTables tables;
  for (size_t k = 0; k < 3; ++k) {
    tables.low[k] = _mm256_load_si256(reinterpret_cast<const __m256i*>(low[k]));
    tables.high[k] = _mm256_load_si256(reinterpret_cast<const __m256i*>(high[k]));
  }
  return tables;
}

// The buckets that allow the bytes at p, p + 1 and p + 2 as a string's first three, for the 32
// starts p from `at` on.
__attribute__((target("avx2"))) __m256i BucketsAt(const char* at, const HeadTables& tables) {
  const __m256i nibble = _mm256_set1_epi8(0x0F);
  __m256i buckets = _mm256_set1_epi8(-1);
  for (size_t k = 0; k < 3; ++k) {
    const __m256i x = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(at + k));
    const __m256i by_low = _mm256_shuffle_epi8(tables.low[k], _mm256_and_si256(x, nibble));
    const __m256i by_high = _mm256_shuffle_epi8(tables.high[k], _mm256_and_si256(_mm256_srli_epi16(x, 4), nibble));
    buckets = _mm256_and_si256(buckets, _mm256_and_si256(by_low, by_high));
  }
  return buckets;
}

// The first three bytes of a pass's only string, each compared as it is: three compares cost less
// than the nibble tables, which serve any number of strings. A string shorter than three bytes
// allows any byte after its end.
struct OneHead {
  __m256i bytes[3], any[3];
};

__attribute__((target("avx2"))) OneHead LoadOneHead(std::string_view from) {
  OneHead head;
  for (size_t k = 0; k < 3; ++k) {
    head.bytes[k] = _mm256_set1_epi8(k < from.size() ? from[k] : '\0');
    head.any[k] = _mm256_set1_epi8(k < from.size() ? 0 : -1);
  }
  return head;
}

// As BucketsAt, for a pass of one string, which is in the first bucket.
__attribute__((target("avx2"))) __m256i OneBucketAt(const char* at, const OneHead& head) {
  __m256i fit = _mm256_set1_epi8(1);
  for (size_t k = 0; k < 3; ++k) {
    const __m256i x = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(at + k));
    fit = _mm256_and_si256(fit, _mm256_or_si256(_mm256_cmpeq_epi8(x, head.bytes[k]), head.any[k]));
  }
  return fit;
}

// The candidates of `size` bytes (a multiple of 64) at `bytes`, to `marks`: the starts where
// the first three bytes fit a bucket, counted from `bytes`, with the buckets, as buckets_at(p)
// gives them for the 32 starts from p. They are written four at a time whether there are so
// many or not, so that few branches depend on how many a stretch holds. Returns how many there
// are.
template <typename Mark, typename BucketsOf>
__attribute__((target("avx2,bmi,popcnt"))) size_t MarkHeads(const char* bytes, size_t size, Mark* marks,
                                                             BucketsOf buckets_at) {
  size_t count = 0;
  alignas(32) uint8_t buckets[64];
  for (size_t block = 0; block < size; block += 64) {
    const __m256i first = buckets_at(bytes + block);
    const __m256i second = buckets_at(bytes + block + 32);
    const __m256i zero = _mm256_setzero_si256();
    uint64_t starts = ~(static_cast<uint64_t>(static_cast<uint32_t>(_mm256_movemask_epi8(_mm256_cmpeq_epi8(second, zero)))) << 32 |
                        static_cast<uint32_t>(_mm256_movemask_epi8(_mm256_cmpeq_epi8(first, zero))));
    if (starts == 0) continue;
    _mm256_store_si256(reinterpret_cast<__m256i*>(buckets), first);
    _mm256_store_si256(reinterpret_cast<__m256i*>(buckets + 32), second);
    const auto here = static_cast<size_t>(std::popcount(starts));
    for (size_t written = 0; written < here; written += 4) {
      for (size_t k = 0; k < 4; ++k) {
        const auto at = static_cast<unsigned>(std::countr_zero(starts)) & 63;
        marks[count + written + k] = {static_cast<uint32_t>(block + at), buckets[at]};
        starts &= starts - 1;
      }
    }
    count += here;
  }
  return count;
}

__attribute__((target("avx2"))) bool KeyAt(const char* at, const char* key, uint32_t mask) {
  const __m256i same = _mm256_cmpeq_epi8(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(at)),
                                         _mm256_load_si256(reinterpret_cast<const __m256i*>(key)));
  return (static_cast<uint32_t>(_mm256_movemask_epi8(same)) & mask) == mask;
}
#endif

}  // namespace

// Every occurrence of every string of the pass, overlapping ones included, in the order of their
// starts (of the pass's pairs at one start, in pair order). The text is followed by kScanSlack
// readable bytes, which no occurrence takes.
bool PairPasses::FindAll(const Pass& pass, std::string_view text) {
  found_count_ = 0;
  size_t scanned = 0;
#ifdef ZORVA_AVX2
  if (vector_) {
    while (text.size() - scanned >= 64) {
      const size_t window = std::min(kWindowBytes, (text.size() - scanned) & ~size_t{63});
      CheckCandidates(pass, text, scanned, MarkCandidates(pass, text.data() + scanned, window));
      if (found_count_ > kMostFound) return false;
      scanned += window;
    }
  }
#endif
  if (!FindByteByByte(pass, text, scanned)) return false;
  if (pass.line_feed_first) DropLineFeedTakers(text);
  return true;
}

// Drops the occurrences that would take the line feed of a line end.
void PairPasses::DropLineFeedTakers(std::string_view text) {
  const auto kept = std::remove_if(found_.begin(), found_.begin() + static_cast<ptrdiff_t>(found_count_),
                                   [text](const Occurrence& o) {
                                     return o.start > 0 && text[o.start - 1] == '\r' && text[o.start] == '\n';
                                   });
  found_count_ = static_cast<size_t>(kept - found_.begin());
}

#ifdef ZORVA_AVX2
// The candidates of `size` bytes (a multiple of 64) at `bytes`, in candidates_; returns how many.
__attribute__((target("avx2"))) size_t PairPasses::MarkCandidates(const Pass& pass, const char* bytes, size_t size) {
  if (candidates_.size() < size + 64) candidates_.resize(size + 64);
  // The tables in registers: read through memory, they would be read again after every store of
  // a mark.
  if (pass.pairs.size() == 1) {
    const OneHead head = LoadOneHead(pass.pairs[0]->From);
    return MarkHeads(bytes, size, candidates_.data(),
                     [&head](const char* at) __attribute__((target("avx2"))) { return OneBucketAt(at, head); });
  }
  const HeadTables tables = LoadHeadTables(pass.low, pass.high);
  return MarkHeads(bytes, size, candidates_.data(),
                   [&tables](const char* at) __attribute__((target("avx2"))) { return BucketsAt(at, tables); });
}

// The candidates of the window at `offset` that hold, to found_: each compared with the strings of
// its buckets (nearly always one), the outcome counted rather than branched on.
__attribute__((target("avx2"))) void PairPasses::CheckCandidates(const Pass& pass, std::string_view text, size_t offset,
                                                                 size_t count) {
  MakeRoom(count);
  const Candidate* const candidates = candidates_.data();
  const Pass::Key* const froms = pass.froms.data();
  Occurrence* found = found_.data();
  size_t kept = found_count_;
  size_t room = found_.size();
  // Written twice, with strings of one load only (every DOS text) and with longer ones, so that
  // the loop of the first holds no call that would push its values out of registers.
  auto check_all = [&](auto longer_than_a_load) __attribute__((target("avx2"))) {
    auto check = [&](size_t start, uint32_t rank) __attribute__((target("avx2"))) {
      const Pass::Key& key = froms[rank];
      const bool fits = start + key.size <= text.size();
      found[kept] = {start, rank, key.size};
      const char* at = text.data() + start;
      bool same = KeyAt(at, key.bytes, key.mask);
      if constexpr (decltype(longer_than_a_load)::value) same = same && key.RestAt(at);
      kept += static_cast<size_t>(int{same} & int{fits});
    };
    for (size_t i = 0; i < count; ++i) {
      const size_t start = offset + candidates[i].start;
      uint32_t ranks = pass.ranks_of_buckets[candidates[i].buckets];
      check(start, static_cast<uint32_t>(__builtin_ctz(ranks)));
      // Room is kept for one occurrence of each candidate still to come; another string at the
      // same start may need more.
      for (ranks &= ranks - 1; ranks != 0; ranks &= ranks - 1) {
        if (kept + count - i > room) [[unlikely]] {
          found_count_ = kept;
          MakeRoom(count - i + 32);
          found = found_.data();
          room = found_.size();
        }
        check(start, static_cast<uint32_t>(__builtin_ctz(ranks)));
      }
    }
  };
  if (pass.longer_than_a_load) {
    check_all(std::true_type{});
  } else {
    check_all(std::false_type{});
  }
  found_count_ = kept;
}
#endif

// The occurrences that start from `from` on, each start looked at in turn; false past kMostFound.
bool PairPasses::FindByteByByte(const Pass& pass, std::string_view text, size_t from) {
  for (size_t start = from; start < text.size(); ++start) {
    for (uint32_t ranks = pass.ranks_starting_with[static_cast<uint8_t>(text[start])]; ranks != 0; ranks &= ranks - 1) {
      const auto rank = static_cast<uint32_t>(std::countr_zero(ranks));
      if (!text.substr(start).starts_with(pass.pairs[rank]->From)) continue;
      MakeRoom(1);
      found_[found_count_++] = {start, rank, pass.froms[rank].size};
      if (found_count_ > kMostFound) return false;
    }
  }
  return true;
}

// The occurrences of cluster_ that are replaced, written to found_ from `kept` on, by start; returns
// where they end. Pair by pair in their order, each one left to right: an occurrence is replaced
// unless it overlaps one its own pair replaces just before it or one an earlier pair replaces.
size_t PairPasses::ChooseInCluster(size_t kept) {
  const size_t cluster_start = kept;
  uint32_t ranks = 0;
  for (const Occurrence& o : cluster_) ranks |= 1u << o.rank;
  for (; ranks != 0; ranks &= ranks - 1) {
    const auto rank = static_cast<uint32_t>(std::countr_zero(ranks));
    const auto earlier = std::span(found_).subspan(cluster_start, kept - cluster_start);
    size_t free_from = 0;
    for (const Occurrence& o : cluster_) {
      if (o.rank != rank || o.start < free_from) continue;
      if (std::any_of(earlier.begin(), earlier.end(),
                      [&o](const Occurrence& r) { return r.start < o.End() && o.start < r.End(); })) {
        continue;
      }
      found_[kept++] = o;
      free_from = o.End();
    }
  }
  std::sort(found_.begin() + static_cast<ptrdiff_t>(cluster_start), found_.begin() + static_cast<ptrdiff_t>(kept),
            [](const Occurrence& a, const Occurrence& b) { return a.start < b.start; });
  return kept;
}

namespace {

// Copies `count` bytes 64 at a time, reading and writing up to 127 bytes past both ends, which
// the callers keep readable and writable: a few wide moves cost less than a call for the short
// stretches between occurrences. The first 128 bytes are copied whatever the count, so that the
// loop is seldom entered (its end is hard to guess). Returns the end of what it copied.
char* CopyWide(char* to, const char* from, size_t count) {
  std::memcpy(to, from, 128);
  for (size_t done = 128; done < count; done += 64) std::memcpy(to + done, from + done, 64);
  return to + count;
}

}  // namespace

// How many bytes WriteReplaced may write: the text with every occurrence replaced, whether it is
// or not, and the wide copies' overrun.
size_t PairPasses::MostWritten(const Pass& pass, std::string_view text) const {
  size_t most = text.size() + 128;
  for (const Occurrence& o : std::span(found_).first(found_count_)) most += pass.growths[o.rank];
  return most;
}

bool PairPasses::WriteReplaced(const Pass& pass, std::string_view text, std::string& out) {
  out.resize(MostWritten(pass, text));
  const char* end = WriteReplaced(pass, text, out.data());
  out.resize(end == nullptr ? 0 : static_cast<size_t>(end - out.data()));
  return end != nullptr;
}

// The text with the occurrences that the pairs one after the other replace, written from `to` on
// (MostWritten bytes may be written); returns the end of the text written. Only occurrences that
// overlap decide anything between them, so each cluster of overlapping ones is settled on its own
// and a lone occurrence is simply replaced, as it is met. Null for a cluster too large to settle
// this way. The text is followed by kScanSlack readable bytes.
char* PairPasses::WriteReplaced(const Pass& pass, std::string_view text, char* to) {
  size_t taken = 0;
  auto replace = [&](const Occurrence& o) {
    to = CopyWide(to, text.data() + taken, o.start - taken);
    const Pass::Key& replacement = pass.tos[o.rank];
    // A load's worth, of which only its size counts; a longer one, of a UTF-8 text, whole.
    if (replacement.size <= Pass::Key::kLoadBytes) [[likely]] {
      std::memcpy(to, replacement.bytes, Pass::Key::kLoadBytes);
    } else {
      std::memcpy(to, replacement.bytes, replacement.size);
    }
    to += replacement.size;
    taken = o.End();
  };
  for (size_t first = 0; first < found_count_;) {
    size_t last = first + 1;
    for (size_t reach = found_[first].End(); last < found_count_ && found_[last].start < reach; ++last) {
      reach = std::max(reach, found_[last].End());
    }
    if (last == first + 1) {
      replace(found_[first]);
    } else if (last == first + 2) {
      // Two that overlap: the earlier pair's, or of one pair the one further left, which its pair
      // meets first.
      const Occurrence& left = found_[first];
      const Occurrence& right = found_[first + 1];
      replace(right.rank < left.rank ? right : left);
    } else if (last - first > kLargestCluster) {
      return nullptr;
    } else {
      // The cluster's entries are copied out first, so its chosen ones may take their places.
      cluster_.assign(found_.begin() + static_cast<ptrdiff_t>(first), found_.begin() + static_cast<ptrdiff_t>(last));
      const size_t chosen_end = ChooseInCluster(first);
      for (size_t k = first; k < chosen_end; ++k) replace(found_[k]);
    }
    first = last;
  }
  return CopyWide(to, text.data() + taken, text.size() - taken);
}

}  // namespace zorva
