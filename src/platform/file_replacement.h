// Safe replacement of a file's content.
#pragma once

#include <sys/types.h>

#include <string>
#include <string_view>

#include "platform/file_stamps.h"
#include "platform/text_writer.h"

namespace zorva {

// What a target that is a symbolic link gets. The text the user named is rewritten through its
// link, as an editor would; every file the program derives from it or works with replaces a link
// planted under its name, so that the file the link points to is never written.
enum class AtLink { kReplaceLink, kFollowLink };

// Writes a new content beside the target and puts it in place with one rename, so that the
// target is at every instant either wholly old or wholly new. Mode and stamp are carried over.
// The new content is a hidden sibling named after the run (".zorva-PID-XXXXXXXX.new") and locked
// while it is written, so that a later run can tell what a dead run left (see
// RemoveDeadRunLeftovers).
class FileReplacement {
 public:
  ~FileReplacement();
  bool Begin(std::string_view target, AtLink at_link = AtLink::kReplaceLink);
  // The file that Commit replaces: with kFollowLink, the one the link leads to.
  const std::string& Target() const { return target_; }
  TextWriter& Out() { return out_; }
  // Puts the new content in place with the given stamp; false (old content kept) on any failure.
  bool Commit(const FileStamp& stamp);
  // Drops the new content; the target stays as it was.
  void Abandon();
  int Error() const { return error_; }

 private:
  std::string target_;
  std::string temp_;
  mode_t new_file_mode_ = 0644;  // of a target that is no regular file yet
  TextWriter out_;
  int error_ = 0;
};

}  // namespace zorva
