// For fuzz targets that run an operation on real files: a scratch directory, in memory where the
// system has one, becomes the current directory for the whole run and is removed at its end.
#pragma once

#include <stdlib.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace zorva::fuzz {

inline std::string& ScratchDir() {
  static std::string dir;
  return dir;
}

inline void EnterScratchDirectory() {
  for (const char* base : {"/dev/shm", "/tmp"}) {
    std::string pattern = std::string(base) + "/zorva-fuzz-XXXXXX";
    if (::mkdtemp(pattern.data())) {
      ScratchDir() = pattern;
      break;
    }
  }
  if (ScratchDir().empty() || ::chdir(ScratchDir().c_str()) != 0) abort();
  std::atexit([] {
    std::error_code ignored;
    std::filesystem::remove_all(ScratchDir(), ignored);
  });
}

inline void WriteBytes(const std::string& name, const std::string& bytes) {
  std::ofstream(name, std::ios::binary | std::ios::trunc) << bytes;
}

inline std::string ReadBytes(const std::string& name) {
  std::ifstream in(name, std::ios::binary | std::ios::ate);
  std::string bytes(in ? static_cast<size_t>(in.tellg()) : 0, '\0');
  in.seekg(0);
  in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  return bytes;
}

inline void Check(bool condition) {
  if (!condition) __builtin_trap();
}

}  // namespace zorva::fuzz
