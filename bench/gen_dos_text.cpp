// Writes a deterministic DOS text of the asked size: Italian-like prose with code page 437
// accents, CR LF line ends, paragraphs, tabs, runs of spaces, repeated lines and some lines over
// 300 bytes. Usage: zorva_gen_text BYTES [SEED] > FILE
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

struct Lcg {
  uint64_t state;
  uint32_t Next() {
    state = state * 6364136223846793005ULL + 1442695040888963407ULL;
    return static_cast<uint32_t>(state >> 33);
  }
  uint32_t Below(uint32_t n) { return Next() % n; }
};

// Words in code page 437: 0x8A è, 0x85 à, 0x95 ò, 0x97 ù, 0x8D ì, 0x82 é.
const std::vector<std::string> kWords = {
    "la", "casa", "del", "mare", "era", "bianca", "e", "il", "sole", "entrava", "dalle", "finestre",
    "perch\x82", "citt\x85", "pi\x97", "cos\x8D", "per\x95", "caff\x8A", "\x8A", "gi\x85", "virt\x97",
    "lettera", "Anna", "Roma", "Milano", "scrivere", "testo", "righe", "parole", "sempre", "quando",
    "questo", "quello", "nostro", "lavoro", "giorno", "notte", "strada", "libro", "pagina", "l'altro",
    "dell'anno", "3.5", "metri", "1998", "<b>", "&egrave;", "un", "una", "di", "che", "non", "con"};

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "uso: %s BYTE [SEME]\n", argv[0]);
    return 2;
  }
  const unsigned long long target = std::strtoull(argv[1], nullptr, 10);
  Lcg rng{argc > 2 ? std::strtoull(argv[2], nullptr, 10) : 1998};
  std::string out, line, previous;
  out.reserve(1 << 20);
  unsigned long long written = 0;
  while (written < target) {
    line.clear();
    const uint32_t kind = rng.Below(100);
    if (kind < 6) {
      // a paragraph break
    } else if (kind < 10 && !previous.empty()) {
      line = previous;  // a repeated line
    } else {
      const uint32_t words = kind < 13 ? 50 + rng.Below(40) : 4 + rng.Below(12);  // some over 300
      if (kind % 7 == 0) line += '\t';
      for (uint32_t w = 0; w < words; ++w) {
        std::string word = kWords[rng.Below(static_cast<uint32_t>(kWords.size()))];
        if (w == 0 && word[0] >= 'a' && word[0] <= 'z') word[0] = static_cast<char>(word[0] - 32);
        line += word;
        const uint32_t gap = rng.Below(40);
        line += gap == 0 ? "   " : gap == 1 ? "\t" : gap == 2 ? ". " : gap == 3 ? ", " : " ";
      }
      line += '.';
    }
    previous = line;
    out += line;
    out += "\r\n";
    if (out.size() >= (1 << 20)) {
      const size_t n = static_cast<size_t>(std::min<unsigned long long>(out.size(), target - written));
      std::fwrite(out.data(), 1, n, stdout);
      written += n;
      out.clear();
    }
  }
  if (written < target && !out.empty()) {
    std::fwrite(out.data(), 1, static_cast<size_t>(std::min<unsigned long long>(out.size(), target - written)), stdout);
  }
  return 0;
}
