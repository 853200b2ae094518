// The names of a directory by their letters whatever their case, read once and kept as they are
// on disk by the directory's notices, so that a name is matched ignoring case without reading the
// whole directory at every look-up.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace zorva {

// The name in `directory` ("" for the current one, otherwise ending in '/') that equals `name`
// when a-z and A-Z count as the same letters; nothing when there is none. With several, the one
// met first.
std::optional<std::string> FindNameIgnoringCase(const std::string& directory, std::string_view name);

}  // namespace zorva
