#include "frame/work_files.h"

#include <unistd.h>

#include <array>
#include <cstdlib>
#include <set>

#include "platform/directory_lock.h"
#include "platform/file_kinds.h"
#include "platform/file_removal.h"
#include "platform/host_paths.h"
#include "platform/run_leftovers.h"
#include "platform/text.h"

namespace zorva {
namespace {

constexpr std::string_view kPrefix = "$ZORVA$";
constexpr std::string_view kSuffix = ".TMP";
constexpr int kWorkFiles = 3;

DirectoryLock g_lock;
std::set<std::string> g_cleared_directories;

std::string NameOf(int number, long owner) {
  std::string name = std::string(kPrefix) + static_cast<char>('0' + number);
  if (owner > 0) name += "-" + std::to_string(owner);
  return name + std::string(kSuffix);
}

std::array<std::string, kWorkFiles> NamesOf(long owner) { return {NameOf(1, owner), NameOf(2, owner), NameOf(3, owner)}; }

std::array<std::string, kWorkFiles> g_names = NamesOf(0);

// The run number of a work file's name: 0 for a plain name, -1 for a name that is no work file.
long WorkFileOwner(std::string_view name) {
  const std::string upper = UpperAsciiCopy(name);
  std::string_view rest(upper);
  if (rest.substr(0, kPrefix.size()) != kPrefix || rest.size() < kPrefix.size() + 1 + kSuffix.size()) return -1;
  rest.remove_prefix(kPrefix.size());
  if (rest[0] < '1' || rest[0] > '0' + kWorkFiles) return -1;
  rest.remove_prefix(1);
  if (rest.substr(rest.size() - kSuffix.size()) != kSuffix) return -1;
  rest.remove_suffix(kSuffix.size());
  if (rest.empty()) return 0;
  if (rest[0] != '-' || rest.size() < 2) return -1;
  long owner = 0;
  for (char c : rest.substr(1)) {
    if (c < '0' || c > '9') return -1;
    owner = owner * 10 + (c - '0');
  }
  return owner > 0 ? owner : -1;
}

// A stale work file is removed unless a directory stands under its name (that is the user's).
void RemoveStale(const std::string& name) {
  if (!IsDirectory(name)) RemoveFile(name);
}

// Plain names belong to the lock holder, so only a run holding the lock may clear them; a name of
// its own belongs to the run whose number it carries.
void RemoveDeadWorkFiles(bool holding_lock) {
  if (holding_lock) {
    for (const std::string& name : NamesOf(0)) RemoveStale(name);
  }
  for (const std::string& name : ListDirectory("")) {
    const long owner = WorkFileOwner(name);
    if (owner > 0 && owner != static_cast<long>(::getpid()) && ProcessIsGone(owner)) RemoveStale(name);
  }
}

}  // namespace

bool ClaimWorkFiles() {
  const bool alone = g_lock.TryLock("");
  g_names = NamesOf(alone ? 0 : static_cast<long>(::getpid()));
  RemoveDeadWorkFiles(alone);
  RemoveDeadRunLeftovers("");
  g_cleared_directories = {RealPath(".")};
  return alone;
}

void ReleaseWorkFiles() {
  g_lock.Release();
  g_names = NamesOf(0);
  g_cleared_directories.clear();
}

const std::string& WorkFile(int number) { return g_names[static_cast<size_t>(number - 1)]; }

bool IsWorkFileName(std::string_view name) { return WorkFileOwner(name) >= 0; }

void RemoveLeftoversBeside(std::string_view file) {
  // A text reached through a link has its new content written beside the file the link leads to.
  const std::string directory = SplitPath(RealPath(file)).directory;
  if (!g_cleared_directories.insert(RealPath(directory.empty() ? "." : directory)).second) return;
  RemoveDeadRunLeftovers(directory);
}

}  // namespace zorva
