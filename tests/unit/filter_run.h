// Runs an operation's function over bytes in memory: no screen, no keyboard, no disk.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "platform/byte_sinks.h"
#include "platform/text_reader.h"
#include "platform/text_writer.h"

namespace zorva::testing {

// What a filter writes for a text (every write checked).
inline std::string Filtered(const std::string& text, const std::function<void(TextReader&, TextWriter&)>& filter) {
  TextReader in;
  in.OpenBytes(text);
  std::string written;
  TextWriter out;
  out.Attach(std::make_unique<StringSink>(written));
  filter(in, out);
  EXPECT_TRUE(out.Close());
  return written;
}

}  // namespace zorva::testing
