// Sends its standard input to a DOS device, the way the program's reports and print runs do:
// in pieces, each line a piece, then closes the device. Exit status 0 when everything arrived.
//
//   zorva_device_write NAME < text
#include <signal.h>

#include <cstdio>
#include <cstring>
#include <iostream>
#include <string>

#include "platform/devices.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "uso: %s DISPOSITIVO < testo\n", argv[0]);
    return 2;
  }
  signal(SIGPIPE, SIG_IGN);
  int error = 0;
  std::unique_ptr<zorva::ByteSink> sink = zorva::OpenDevice(argv[1], error);
  if (!sink) {
    std::fprintf(stderr, "%s: %s\n", argv[1], std::strerror(error));
    return 1;
  }
  std::string line;
  bool sent = true;
  while (sent && std::getline(std::cin, line)) {
    if (!std::cin.eof()) line.push_back('\n');
    sent = sink->Write(line.data(), line.size());
  }
  if (!sink->Close() || !sent) {
    std::fprintf(stderr, "%s: %s\n", argv[1], std::strerror(sink->Error()));
    return 1;
  }
  return 0;
}
