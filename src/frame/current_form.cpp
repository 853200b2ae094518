#include "frame/current_form.h"

#include <map>
#include <string>
#include <utility>

#include "frame/run_state.h"
#include "platform/file_stamps.h"

namespace zorva {

bool ForceDosForm = false;

namespace {

struct KnownForm {
  ContentStamp stamp;
  TextForm form;
};
// By the file itself (device and inode), which its stamp already tells: a name is not looked up
// on disk a second time.
std::map<std::pair<dev_t, ino_t>, KnownForm> g_known;

KnownForm& KnownFormOf(const ContentStamp& stamp) { return g_known[{stamp.device, stamp.inode}]; }

}  // namespace

TextForm FormOfText(std::string_view file) {
  if (ForceDosForm) return kDosForm;
  ContentStamp stamp;
  if (!ReadContentStamp(file, stamp)) return kDosForm;
  KnownForm& known = KnownFormOf(stamp);
  if (!(known.stamp == stamp)) known = KnownForm{stamp, DetectFileForm(file)};
  return known.form;
}

TextForm CurrentForm() { return FormOfText(CurrentFile); }

void NoteFormWritten(std::string_view file, const TextForm& form) {
  ContentStamp stamp;
  if (ReadContentStamp(file, stamp)) KnownFormOf(stamp) = KnownForm{stamp, form};
}

void ResetCurrentForm() {
  ForceDosForm = false;
  g_known.clear();
}

}  // namespace zorva
