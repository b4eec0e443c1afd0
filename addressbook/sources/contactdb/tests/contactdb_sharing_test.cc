// Books shared between processes: the viewer, the manager and the import
// tools of one user store into the same book at once, and a program can be
// killed in the middle of a store. Children are forked from the test and
// report each acknowledged store (the export answered 1) through a pipe.
//
// A kill by time rarely lands between the two writes of one store, so a
// child that is to be killed dies at a chosen write to a book file instead:
// this program's pwrite stands in for the C library's and raises SIGKILL
// just before or just after that write.

#include <dlfcn.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <cstring>
#include <map>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "common/bookapi/contactdb.h"
#include "addressbook/sources/contactdb/tests/book_fixture.h"
#include "tests/support/wait.h"

namespace contactdb_test {
namespace {

using namespace std::chrono_literals;

// Where a child dies: at its `write`-th pwrite (0: never), before the write
// reaches the file or after it.
struct KillPoint {
  int write = 0;
  bool after = false;
};
KillPoint g_kill_point;  // set in children only
int g_writes = 0;

constexpr std::size_t kContactAt(int id) { return 2004 + static_cast<std::size_t>(id - 1) * 2888; }

// One acknowledged store as a child reports it.
struct Ack {
  std::int32_t id;
  std::array<char, 28> name;
};

// Stores a contact named `name` by the callers' sequence (open with one
// retry, store, close); its id, or 0 when the store was not acknowledged.
int StoreByCallersSequence(const std::string& name) {
  ContactEntry entry = SimpleEntry(name);
  if (Open("KVConDB", 'w') != 1) {
    Close();
    if (Open("KVConDB", 'w') != 1) return 0;
  }
  const int result = AddNewContact(&entry, 0, kAddContactStore, "KVConDB");
  Close();
  return result == 1 ? entry.contact_id : 0;
}

// A forked child that stores `count` contacts named prefix + number and
// writes an Ack to `ack_fd` after each one answered 1; exits 0 when all were
// and it was not killed at `kill_point`.
pid_t StartStoring(const std::string& prefix, int count, int ack_fd, KillPoint kill_point = {}) {
  const pid_t child = fork();
  if (child != 0) return child;
  g_kill_point = kill_point;
  bool all = true;
  for (int n = 0; n < count; ++n) {
    Ack ack{};
    const std::string name = prefix + std::to_string(n);
    std::strncpy(ack.name.data(), name.c_str(), ack.name.size() - 1);
    ack.id = StoreByCallersSequence(name);
    if (ack.id == 0) {
      all = false;
      continue;
    }
    if (write(ack_fd, &ack, sizeof ack) != static_cast<ssize_t>(sizeof ack)) _exit(3);
  }
  _exit(all ? 0 : 1);
}

// The pipe children report on; the test reads it without blocking.
struct AckPipe {
  AckPipe() {
    EXPECT_EQ(pipe(fds), 0);
    EXPECT_EQ(fcntl(fds[0], F_SETFL, O_NONBLOCK), 0);
  }
  ~AckPipe() {
    close(fds[0]);
    close(fds[1]);
  }
  // Whatever the children wrote so far.
  std::vector<Ack> Drain() {
    std::vector<Ack> acks;
    Ack ack;
    while (read(fds[0], &ack, sizeof ack) == static_cast<ssize_t>(sizeof ack)) acks.push_back(ack);
    return acks;
  }
  int fds[2] = {-1, -1};
};

// Checks that the book's header agrees with its records: every used slot
// holds the record of its id (no ghost), and the count is the number of used
// slots. Returns the first names by id.
std::map<int, std::string> ExpectBookWhole() {
  const Bytes file = ReadBook("KVConDB");
  std::map<int, std::string> names;
  if (file.empty()) return names;
  EXPECT_GE(file.size(), 2004u);
  if (file.size() < 2004u) return names;
  for (int id = 1; id <= 2000; ++id) {
    if (file[3 + id] == 0) continue;
    SCOPED_TRACE("slot " + std::to_string(id));
    EXPECT_GE(file.size(), kContactAt(id) + 2888) << "a used slot without its record";
    if (file.size() < kContactAt(id) + 2888) continue;
    EXPECT_EQ(file[kContactAt(id) + 1284], 1) << "a used slot with a blank record";
    EXPECT_EQ(I32(file, kContactAt(id) + 1280), id);
    names[id] = TextAt(file, kContactAt(id) + 33);
  }
  EXPECT_EQ(I32(file, 0), static_cast<std::int32_t>(names.size())) << "count and used slots";
  return names;
}

// Every acknowledged store is in the book, under the id it was given.
void ExpectAcknowledgedPresent(const std::vector<Ack>& acks,
                               const std::map<int, std::string>& names) {
  for (const Ack& ack : acks) {
    const auto found = names.find(ack.id);
    ASSERT_NE(found, names.end()) << ack.name.data() << " lost: slot " << ack.id << " free";
    EXPECT_EQ(found->second, ack.name.data()) << "slot " << ack.id << " given to two names";
  }
}

TEST(ContactDbSharingTest, TwoProcessesStoringIntoOneBookLoseNothing) {
  constexpr int kEach = 800;
  AckPipe pipe;
  const pid_t first = StartStoring("a", kEach, pipe.fds[1]);
  const pid_t second = StartStoring("b", kEach, pipe.fds[1]);
  ASSERT_GT(first, 0);
  ASSERT_GT(second, 0);
  std::vector<Ack> acks;
  for (pid_t child : {first, second}) {
    const std::optional<int> status = mfd::test::WaitForChildExit(child, 120s);
    ASSERT_TRUE(status) << "child " << child << " still ran after 120 s";
    EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0) << "a store was refused";
  }
  acks = pipe.Drain();
  EXPECT_EQ(acks.size(), 2u * kEach);
  const std::map<int, std::string> names = ExpectBookWhole();
  EXPECT_EQ(names.size(), 2u * kEach);
  ExpectAcknowledgedPresent(acks, names);
}

// A store killed at any point leaves the book as before the store or as
// after it, never a counted slot without its record.
TEST(ContactDbSharingTest, StoresKilledAtRandomPointsLeaveNoGhostSlot) {
  constexpr int kKills = 30;
  std::mt19937 random(std::random_device{}());
  AckPipe pipe;
  std::vector<Ack> acks;
  for (int round = 0; round < kKills; ++round) {
    // A new book's first store writes three times, every later one twice.
    const KillPoint point{std::uniform_int_distribution<int>(1, 9)(random),
                          std::uniform_int_distribution<int>(0, 1)(random) == 1};
    SCOPED_TRACE("round " + std::to_string(round) + ": killed at write " +
                 std::to_string(point.write) + (point.after ? " after it" : " before it"));
    const pid_t child = StartStoring("k" + std::to_string(round) + "-", 60, pipe.fds[1], point);
    ASSERT_GT(child, 0);
    const std::optional<int> status = mfd::test::WaitForChildExit(child, 20s);
    ASSERT_TRUE(status) << "child " << child << " still ran after 20 s";
    EXPECT_TRUE(WIFSIGNALED(*status) && WTERMSIG(*status) == SIGKILL);
    for (const Ack& ack : pipe.Drain()) acks.push_back(ack);
    const std::map<int, std::string> names = ExpectBookWhole();
    ExpectAcknowledgedPresent(acks, names);
    if (HasFailure()) break;
  }
}

}  // namespace
}  // namespace contactdb_test

extern "C" ssize_t pwrite(int fd, const void* data, size_t size, off_t offset) {
  using Write = ssize_t (*)(int, const void*, size_t, off_t);
  static const auto real = reinterpret_cast<Write>(dlsym(RTLD_NEXT, "pwrite"));
  using contactdb_test::g_kill_point;
  const bool dies = g_kill_point.write != 0 && ++contactdb_test::g_writes == g_kill_point.write;
  if (dies && !g_kill_point.after) raise(SIGKILL);
  const ssize_t written = real(fd, data, size, offset);
  if (dies) raise(SIGKILL);
  return written;
}
