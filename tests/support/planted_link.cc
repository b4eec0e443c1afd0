/*
 * Sets up a symbolic link to a private file and later tells whether a writer went through the link
 * or replaced it.
 */
#include "tests/support/planted_link.h"

#include <sys/stat.h>

#include <fstream>
#include <iterator>

namespace mfd::test {
namespace {

constexpr char kVictimText[] = "the victim's own text\n";

}  // namespace

PlantedLink::PlantedLink(std::filesystem::path at)
    : at_(std::move(at)), victim_(at_.string() + ".victim") {
  // create_symlink fails on an existing path, so a leftover is removed first.
  std::filesystem::remove(at_);
  { std::ofstream(victim_) << kVictimText; }
  ::chmod(victim_.c_str(), 0600);
  std::filesystem::create_symlink(victim_, at_);
}

bool PlantedLink::VictimUntouched() const {
  std::ifstream in(victim_, std::ios::binary);
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  struct stat info {};
  // lstat does not follow links, so a link put in the victim's place fails the regular-file test.
  return text == kVictimText && ::lstat(victim_.c_str(), &info) == 0 &&
         S_ISREG(info.st_mode) && (info.st_mode & 07777) == 0600;
}

bool PlantedLink::ReplacedByPrivateFile() const {
  struct stat info {};
  return ::lstat(at_.c_str(), &info) == 0 && S_ISREG(info.st_mode) &&
         (info.st_mode & 07777) == 0600;
}

}  // namespace mfd::test
