// rawdirectory BEHAVIOUR: the hostile LDAP server (RawDirectory) in a
// process of its own, serving until it is killed. It writes "port N" once
// it listens and "search SIZE TIME" (the request's limits) as each search
// comes, before it is answered.
#include <unistd.h>

#include <iostream>
#include <optional>

#include "tests/peers/ldap/raw_directory.h"

int main(int argc, char** argv) {
  using mfd::test::RawDirectory;
  const std::optional<RawDirectory::Behaviour> behaviour =
      argc == 2 ? RawDirectory::Named(argv[1]) : std::nullopt;
  if (!behaviour) {
    std::cerr << "usage: rawdirectory silent|time-limit|flood|huge-value|empty\n";
    return 2;
  }
  RawDirectory directory(*behaviour, [](int size_limit, int time_limit) {
    std::cout << "search " << size_limit << ' ' << time_limit << std::endl;
  });
  if (!directory.listening()) {
    std::cerr << "rawdirectory: cannot listen\n";
    return 1;
  }
  std::cout << "port " << directory.port() << std::endl;
  while (true) ::pause();
}
