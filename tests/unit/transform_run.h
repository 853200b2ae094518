// Runs one menu operation on a file through the whole program, for the tests of the
// transformations: the keys choose the operation and answer its questions; the closing pause,
// ESC and S follow.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "program_harness.h"

namespace zorva::testing {

// The file's content after the operation, which must keep the file's date and leave no work file.
inline std::string AfterKeys(const std::string& content, const std::string& keys) {
  WriteFile("t.txt", content);
  SetOldStamp("t.txt");
  ProgramHarness program;
  EXPECT_EQ(program.Run({"t.txt"}, keys + " \x1bS"), 0) << "keys: " << keys;
  EXPECT_TRUE(SameTime(ModifiedTime("t.txt"), {1234567890, 123456789})) << "keys: " << keys;
  EXPECT_FALSE(Exists("$ZORVA$1.TMP"));
  return ReadFile("t.txt");
}

// A text of several read buffers whose lines, of 0 to 400 bytes, end mostly with carriage return
// and line feed, now and then with a lone carriage return; words, runs of spaces, lone line feeds,
// repeated lines and bytes from 0x80 up, so that every kind of line meets a buffer's end.
inline std::string MixedDosText(size_t bytes) {
  uint64_t state = 1998;
  const auto below = [&state](uint32_t n) {
    state = state * 6364136223846793005ULL + 1442695040888963407ULL;
    return static_cast<uint32_t>(state >> 33) % n;
  };
  static const char* const kPieces[] = {
      "uno", "due", "perch\x82", "citt\xE0",         "\xC8", "fine.", "?!", "a", " ",
      "   ", "\t",  "\n",        "parolalunghissima"};
  std::string text, line;
  while (text.size() < bytes) {
    if (below(8) != 0) {  // otherwise the line before again
      line.clear();
      const uint32_t length = below(10) == 0 ? 400 : below(90);
      while (line.size() < length) line += kPieces[below(sizeof kPieces / sizeof kPieces[0])];
    }
    text += line;
    text += below(30) == 0 ? "\r" : "\r\n";
  }
  return text;
}

}  // namespace zorva::testing
