#include "frame/current_form.h"

#include <map>
#include <string>

#include "frame/run_state.h"
#include "platform/file_stamps.h"
#include "platform/host_paths.h"

namespace zorva {

bool ForceDosForm = false;

namespace {

struct KnownForm {
  ContentStamp stamp;
  TextForm form;
};
// By the file's name on disk.
std::map<std::string, KnownForm> g_known;

}  // namespace

TextForm FormOfText(std::string_view file) {
  if (ForceDosForm) return kDosForm;
  ContentStamp stamp;
  if (!ReadContentStamp(file, stamp)) return kDosForm;
  KnownForm& known = g_known[HostPath(file)];
  if (!(known.stamp == stamp)) known = KnownForm{stamp, DetectFileForm(file)};
  return known.form;
}

TextForm CurrentForm() { return FormOfText(CurrentFile); }

void NoteFormWritten(std::string_view file, const TextForm& form) {
  ContentStamp stamp;
  if (ReadContentStamp(file, stamp)) g_known[HostPath(file)] = KnownForm{stamp, form};
}

void ResetCurrentForm() {
  ForceDosForm = false;
  g_known.clear();
}

}  // namespace zorva
