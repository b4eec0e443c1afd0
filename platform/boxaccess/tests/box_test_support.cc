/*
 * Builds and reads the byte streams the box tests work with, and runs outside commands. BilevelDib
 * and ProgressiveJpeg return whole images as strings, which a test can pass, altered or not, to
 * WriteTempFile and then name by path in a fault given to its peer. ReadPnm goes the other way,
 * from a file to pixels, and RunTool returns a command's exit code and text. The functions share
 * no state, so their order is the caller's choice.
 */
#include "platform/boxaccess/tests/box_test_support.h"

#include <sys/wait.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>

#include <jpeglib.h>  // after <cstdio>: it uses FILE

namespace mfd::test {

PnmImage ReadPnm(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::string data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  PnmImage image;
  std::size_t at = 0;
  std::vector<std::string> fields;
  // A bilevel P4 header has no maximum sample value, so it ends one field sooner.
  std::size_t wanted = data.compare(0, 2, "P4") == 0 ? 3 : 4;
  while (fields.size() < wanted && at < data.size()) {
    while (at < data.size() && std::isspace(static_cast<unsigned char>(data[at]))) ++at;
    // A comment is recognised only where a field would start; the scan resumes at its newline,
    // which is skipped as white space.
    if (data[at] == '#') {
      at = data.find('\n', at);
      continue;
    }
    std::size_t start = at;
    while (at < data.size() && !std::isspace(static_cast<unsigned char>(data[at]))) ++at;
    fields.push_back(data.substr(start, at - start));
  }
  // Exactly one white-space byte ends the header. Skipping more could eat pixel bytes that happen
  // to look like spaces.
  ++at;
  image.kind = fields[0][1] - '0';
  image.width = std::stoi(fields[1]);
  image.height = std::stoi(fields[2]);
  image.rows.assign(data.begin() + at, data.begin() + at + image.stride() * image.height);
  return image;
}

namespace {

void PutLittle(std::string& out, std::uint32_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) out.push_back(static_cast<char>(value >> (8 * i)));
}

}  // namespace

std::string BilevelDib(int width, int height) {
  // Rows are padded to 32 bits: a width of 385 gives 416 / 32 = 13 words, or 52 bytes.
  const std::size_t stride = ((static_cast<std::size_t>(width) + 31) / 32) * 4;
  std::string dib;
  for (std::uint32_t field : {40u, static_cast<std::uint32_t>(width), static_cast<std::uint32_t>(height)}) {
    PutLittle(dib, field, 4);
  }
  PutLittle(dib, 1, 2);  // planes
  PutLittle(dib, 1, 2);  // bits
  for (std::uint32_t field : {0u, static_cast<std::uint32_t>(stride * height), 7874u, 7874u, 0u, 0u}) {
    PutLittle(dib, field, 4);
  }
  PutLittle(dib, 0x000000, 4);
  PutLittle(dib, 0xFFFFFF, 4);
  // Every bit set picks the second palette entry, white.
  dib.append(stride * height, '\xff');
  return dib;
}

// The last scan ends up in the stream repeats + 1 times.
std::string ProgressiveJpeg(int side, ScanScript script, int repeats) {
  jpeg_compress_struct info;
  jpeg_error_mgr errors;
  info.err = jpeg_std_error(&errors);
  jpeg_create_compress(&info);
  unsigned char* buffer = nullptr;
  unsigned long size = 0;
  // With a null buffer libjpeg allocates the output itself, and the caller must free it.
  jpeg_mem_dest(&info, &buffer, &size);
  info.image_width = info.image_height = static_cast<JDIMENSION>(side);
  info.input_components = 1;
  info.in_color_space = JCS_GRAYSCALE;
  jpeg_set_defaults(&info);
  // component count, its index, Ss, Se, Ah, Al
  static const jpeg_scan_info kSpectral[] = {{1, {0}, 0, 0, 0, 0}, {1, {0}, 1, 63, 0, 0}};
  static const jpeg_scan_info kRefinement[] = {
      {1, {0}, 0, 0, 0, 0}, {1, {0}, 1, 63, 0, 1}, {1, {0}, 1, 63, 1, 0}};
  if (script == ScanScript::kSimple) {
    jpeg_simple_progression(&info);
  } else {
    info.scan_info = script == ScanScript::kSpectral ? kSpectral : kRefinement;
    info.num_scans = script == ScanScript::kSpectral ? 2 : 3;
  }
  jpeg_start_compress(&info, TRUE);
  std::vector<JSAMPLE> row(static_cast<std::size_t>(side), 128);
  while (info.next_scanline < info.image_height) {
    JSAMPROW rows[] = {row.data()};
    jpeg_write_scanlines(&info, rows, 1);
  }
  jpeg_finish_compress(&info);
  jpeg_destroy_compress(&info);
  std::string stream(reinterpret_cast<const char*>(buffer), size);
  std::free(buffer);
  // The last scan runs from the last start-of-scan marker to the end marker.
  const std::size_t last_scan = stream.rfind("\xff\xda");
  // Entropy-coded data follows each 0xFF with a zero, so rfind cannot match inside it. The two
  // bytes left off are the end marker, put back once after the copies.
  const std::string scan = stream.substr(last_scan, stream.size() - 2 - last_scan);
  std::string out = stream.substr(0, stream.size() - 2);
  out.reserve(out.size() + scan.size() * repeats + 2);
  for (int i = 0; i < repeats; ++i) out += scan;
  return out + "\xff\xd9";
}

std::string WriteTempFile(const std::string& name, const std::string& bytes) {
  const std::filesystem::path path = std::filesystem::path(testing::TempDir()) / name;
  // The temporary stream closes at the end of this statement, so the bytes are flushed before the
  // path is returned.
  std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
  return path.string();
}

// Returns -1 if the shell cannot start or does not exit normally; timeout itself exits with 124
// when the limit passes.
int RunTool(const std::string& command, std::string* output, std::chrono::seconds limit) {
  FILE* pipe = popen(("timeout " + std::to_string(limit.count()) + " " + command + " 2>&1").c_str(), "r");
  if (!pipe) return -1;
  std::string text;
  char buffer[4096];
  while (std::size_t n = std::fread(buffer, 1, sizeof buffer, pipe)) text.append(buffer, n);
  int status = pclose(pipe);
  if (output) *output = text;
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace mfd::test
