#include "platform/boxaccess/tests/box_test_support.h"

#include <sys/wait.h>

#include <cctype>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <sstream>

namespace mfd::test {

PnmImage ReadPnm(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::string data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  PnmImage image;
  std::size_t at = 0;
  std::vector<std::string> fields;
  std::size_t wanted = data.compare(0, 2, "P4") == 0 ? 3 : 4;
  while (fields.size() < wanted && at < data.size()) {
    while (at < data.size() && std::isspace(static_cast<unsigned char>(data[at]))) ++at;
    if (data[at] == '#') {
      at = data.find('\n', at);
      continue;
    }
    std::size_t start = at;
    while (at < data.size() && !std::isspace(static_cast<unsigned char>(data[at]))) ++at;
    fields.push_back(data.substr(start, at - start));
  }
  ++at;
  image.kind = fields[0][1] - '0';
  image.width = std::stoi(fields[1]);
  image.height = std::stoi(fields[2]);
  image.rows.assign(data.begin() + at, data.begin() + at + image.stride() * image.height);
  return image;
}

int RunTool(const std::string& command, std::string* output) {
  FILE* pipe = popen(("timeout 30 " + command + " 2>&1").c_str(), "r");
  if (!pipe) return -1;
  std::string text;
  char buffer[4096];
  while (std::size_t n = std::fread(buffer, 1, sizeof buffer, pipe)) text.append(buffer, n);
  int status = pclose(pipe);
  if (output) *output = text;
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace mfd::test
