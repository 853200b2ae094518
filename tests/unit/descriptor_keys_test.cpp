#include "platform/descriptor_keys.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>

namespace zorva {
namespace {

// A display that shows the screen, or a notice in its place, as the test sets.
struct SettableDisplay : Presenter {
  SettableDisplay() { TheMachine().presenter = this; }
  ~SettableDisplay() override { TheMachine().presenter = nullptr; }
  void Present(Screen&) override {}
  void Finish(Screen&) override {}
  bool ScreenHidden() const override { return hidden; }
  bool hidden = false;
};

class PipeKeys : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_EQ(pipe(fds_), 0); }
  void TearDown() override {
    close(fds_[0]);
    if (fds_[1] >= 0) close(fds_[1]);
  }
  void Send(std::string_view bytes) {
    ASSERT_EQ(write(fds_[1], bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
  }
  void EndInput() {
    close(fds_[1]);
    fds_[1] = -1;
  }
  int ReadEnd() const { return fds_[0]; }

 private:
  int fds_[2] = {-1, -1};
};

TEST_F(PipeKeys, ScriptKeysDecodeUntilTheInputEnds) {
  DescriptorKeys keys(ReadEnd(), DescriptorKeys::Kind::kScript);
  Send("a\r\033[1;5D\033");
  EndInput();
  EXPECT_FALSE(keys.KeyWaiting());  // nothing in a script counts as typed ahead
  std::string codes;
  try {
    for (;;) codes.push_back(static_cast<char>(keys.ReadCode().code));
  } catch (const ProgramEnd& end) {
    EXPECT_EQ(end.exit_code, 3);
  }
  EXPECT_EQ(codes, std::string("a\r\0\x73\x1b", 5));  // the final Escape counts as Escape
  EXPECT_TRUE(keys.InputEnded());
}

// A script's Ctrl+C, Ctrl+\ and Ctrl+Z are keys it typed, as DOS reads them.
TEST_F(PipeKeys, ScriptControlBytesAreKeys) {
  DescriptorKeys keys(ReadEnd(), DescriptorKeys::Kind::kScript);
  Send("\x03\x1c\x1a");
  EndInput();
  std::string codes;
  for (int i = 0; i < 3; ++i) codes.push_back(static_cast<char>(keys.ReadCode().code));
  EXPECT_EQ(codes, "\x03\x1c\x1a");
}

// Whatever reads the input after the program must find the bytes the program did not need.
TEST_F(PipeKeys, ScriptKeysTakeNoByteBeyondTheKey) {
  DescriptorKeys keys(ReadEnd(), DescriptorKeys::Kind::kScript);
  Send("xyz");
  EXPECT_EQ(keys.ReadCode().code, 'x');
  char rest[8];
  EXPECT_EQ(read(ReadEnd(), rest, sizeof rest), 2);
  EXPECT_EQ(std::string(rest, 2), "yz");
}

TEST_F(PipeKeys, ScriptEscapeAloneIsDeliveredAfterTheDelay) {
  DescriptorKeys keys(ReadEnd(), DescriptorKeys::Kind::kScript);
  Send("\033");  // the script pauses here, its input still open
  EXPECT_EQ(keys.ReadCode().code, 27);
  EXPECT_FALSE(keys.InputEnded());
}

TEST_F(PipeKeys, TerminalKeysTypedAheadAreWaiting) {
  DescriptorKeys keys(ReadEnd(), DescriptorKeys::Kind::kTerminal);
  EXPECT_FALSE(keys.KeyWaiting());
  Send("\033OPk");
  EXPECT_TRUE(keys.KeyWaiting());
  EXPECT_EQ(keys.ReadCode().code, 0);
  EXPECT_EQ(keys.ReadCode().code, 0x3B);
  EXPECT_TRUE(keys.KeyWaiting());
  EXPECT_EQ(keys.ReadCode().code, 'k');
  EXPECT_FALSE(keys.KeyWaiting());
}

// The user types at what the terminal shows. Keys that were waiting when the notice went up in
// place of the screen were typed at the screen and count; keys that arrive under the notice are
// dropped (an Escape settled by its delay as well), until the screen shows again.
TEST_F(PipeKeys, TerminalKeysTypedUnderTheNoticeAreDropped) {
  SettableDisplay display;
  DescriptorKeys keys(ReadEnd(), DescriptorKeys::Kind::kTerminal);
  Send("k");
  display.hidden = true;
  ASSERT_TRUE(keys.KeyWaiting());
  EXPECT_EQ(keys.ReadCode().code, 'k');
  EXPECT_FALSE(keys.KeyWaiting());  // the input is seen empty under the notice
  Send("2\033[A\033");
  EXPECT_FALSE(keys.KeyWaiting());
  std::this_thread::sleep_for(std::chrono::milliseconds(2 * KeyDecoder::kEscapeDelayMs));
  EXPECT_FALSE(keys.KeyWaiting());
  display.hidden = false;
  Send("x");
  ASSERT_TRUE(keys.KeyWaiting());
  EXPECT_EQ(keys.ReadCode().code, 'x');
  EXPECT_FALSE(keys.KeyWaiting());
}

}  // namespace
}  // namespace zorva
