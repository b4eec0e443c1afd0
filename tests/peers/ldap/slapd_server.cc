/*
 * Sets up a throwaway slapd with its own configuration, database and ports, and tears it down
 * again. The constructor goes in a fixed order: a temporary folder, the shared certificates if TLS
 * is wanted, WriteConfig(), which also loads the entries, and last Start(). A step that fails
 * reports a test failure and skips the later ones. The certificates lie outside the temporary
 * folder, so they outlast the server and serve later tests.
 */
#include "tests/peers/ldap/slapd_server.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/file.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <optional>
#include <system_error>

#include "tests/support/test_env.h"

namespace mfd::test {
namespace {

namespace fs = std::filesystem;

// Certificates are valid for two days and made again after one, so a build
// tree left for a while still gets valid ones.
constexpr auto kCertificateAge = std::chrono::hours(24);

// Gives 0 only when the shell ran the command and it exited with 0.
int Run(const std::string& command) { return std::system(command.c_str()); }

// Keeps spaces and shell signs in a path literal. The path must hold no single quote, which would
// end the quoting.
std::string Quote(const fs::path& path) { return "'" + path.string() + "'"; }

// Makes two self-signed authorities and a server certificate signed by "ca". "other-ca" signs
// nothing here, so a client that trusts only that one has to reject the server.
bool MakeCertificates(const fs::path& dir) {
  const std::string openssl = "openssl";
  std::string d = Quote(dir);
  std::string quiet = " >/dev/null 2>&1";
  auto make_ca = [&](const std::string& name, const std::string& cn) {
    return Run(openssl + " req -x509 -newkey rsa:2048 -nodes -days 2 -subj '/CN=" + cn +
               "' -keyout " + d + "/" + name + "-key.pem -out " + d + "/" + name +
               ".pem" + quiet) == 0;
  };
  if (!make_ca("ca", "Test CA") || !make_ca("other-ca", "Other CA")) return false;
  // The stream is a temporary, closed at the end of this statement, so the file is complete when
  // openssl reads it below. It names the address and host that clients check the certificate
  // against.
  std::ofstream(dir / "ext.cnf") << "subjectAltName=IP:127.0.0.1,DNS:localhost\n";
  return Run(openssl + " req -newkey rsa:2048 -nodes -subj '/CN=127.0.0.1' -keyout " + d +
             "/server-key.pem -out " + d + "/server.csr" + quiet) == 0 &&
         Run(openssl + " x509 -req -days 2 -in " + d + "/server.csr -CA " + d +
             "/ca.pem -CAkey " + d + "/ca-key.pem -CAcreateserial -extfile " + d +
             "/ext.cnf -out " + d + "/server.pem" + quiet) == 0;
}

// Goes by server.pem because MakeCertificates() writes it last. A missing file sets `error` and
// counts as not fresh.
bool Fresh(const fs::path& dir) {
  std::error_code error;
  const fs::file_time_type made = fs::last_write_time(dir / "server.pem", error);
  return !error && fs::file_time_type::clock::now() - made < kCertificateAge;
}

// Making keys costs about a second, so the CA and certificates are made once
// into the build tree and shared. Tests running in parallel wait on the
// lock for the first one; the folder is replaced whole, never seen half made.
std::optional<fs::path> SharedCertificates() {
  const fs::path dir = MFD_LDAP_CERTIFICATE_DIR;
  std::error_code error;
  fs::create_directories(dir.parent_path(), error);
  // The lock file lies beside the folder, not in it, because the folder is removed and replaced
  // while the lock is held.
  const int lock = ::open((dir.string() + ".lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  if (lock < 0) return std::nullopt;
  std::optional<fs::path> result;
  if (::flock(lock, LOCK_EX) == 0) {
    // Checked under the lock, so a test that waited finds the certificates the first one made and
    // does not make them again.
    if (Fresh(dir)) {
      result = dir;
    } else {
      const fs::path fresh = dir.string() + ".new";
      // Clears what an interrupted run may have left; create_directory() gives false for a folder
      // that already exists.
      fs::remove_all(fresh, error);
      if (fs::create_directory(fresh, error) && MakeCertificates(fresh)) {
        // rename() cannot replace a folder that has files in it, so the old one goes first. Both
        // names share a parent folder, so the rename need not copy anything.
        fs::remove_all(dir, error);
        fs::rename(fresh, dir, error);
        if (!error) result = dir;
      }
    }
  }
  ::close(lock);  // also releases the lock
  return result;
}

}  // namespace

SlapdServer::SlapdServer(const std::string& ldif, bool with_tls) {
  std::string pattern = (fs::temp_directory_path() / "slapd.XXXXXX").string();
  // mkdtemp() writes the real name over the X's in `pattern`, so the path is taken from it only
  // afterwards. On failure dir_ stays empty, and the destructor removes nothing.
  if (::mkdtemp(pattern.data()) == nullptr) {
    ADD_FAILURE() << "mkdtemp failed";
    return;
  }
  dir_ = pattern;
  // slapd's mdb database does not create its own directory.
  fs::create_directories(dir_ / "db");
  if (with_tls) {
    std::optional<fs::path> certificates = SharedCertificates();
    if (!certificates) {
      ADD_FAILURE() << "could not make test certificates";
      return;
    }
    certificates_ = *certificates;
  }
  if (!WriteConfig(ldif, with_tls)) {
    ADD_FAILURE() << "could not load the test directory";
    return;
  }
  if (testing::AssertionResult started = Start(with_tls); !started) {
    ADD_FAILURE() << started.message();
  }
}

SlapdServer::~SlapdServer() {
  // slapd has its database open in dir_, so it is stopped before the folder is deleted.
  process_.Stop();
  if (!dir_.empty()) {
    std::error_code ignored;
    fs::remove_all(dir_, ignored);
  }
}

bool SlapdServer::WriteConfig(const std::string& ldif, bool with_tls) {
  std::ofstream conf(dir_ / "slapd.conf");
  conf << "include /etc/ldap/schema/core.schema\n"
          "include /etc/ldap/schema/cosine.schema\n"
          "include /etc/ldap/schema/inetorgperson.schema\n"
          "modulepath /usr/lib/ldap\n"
          "moduleload back_mdb\n"
          "pidfile "
       << (dir_ / "slapd.pid").string() << "\n";
  // These are settings of the whole server, so they stand before the "database" line, which opens
  // the section of one database.
  if (with_tls) {
    conf << "TLSCertificateFile " << (certificates_ / "server.pem").string() << "\n"
         << "TLSCertificateKeyFile " << (certificates_ / "server-key.pem").string() << "\n";
  }
  conf << "database mdb\n"
          "maxsize 268435456\n"  // room for the benchmarks' 30,000 people
          "suffix \""
       << kSuffix << "\"\nrootdn \"" << kRootDn << "\"\nrootpw " << kRootPassword
       << "\ndirectory " << (dir_ / "db").string() << "\n";
  // Closing writes out what the stream still buffers; slapadd below would otherwise read a file
  // cut short.
  conf.close();

  std::ofstream data(dir_ / "data.ldif");
  // The suffix entry comes first, as entries below it need their parent. The empty line ends its
  // record, so `ldif` must start with a "dn:" line of its own.
  data << "dn: " << kSuffix << "\nobjectClass: dcObject\nobjectClass: organization\n"
       << "dc: example\no: Example\n\n"
       << ldif << "\n";
  data.close();
  return Run("/usr/sbin/slapadd -q -f " + Quote(dir_ / "slapd.conf") + " -l " +
             Quote(dir_ / "data.ldif") + " >" + Quote(dir_ / "slapadd.log") + " 2>&1") == 0;
}

testing::AssertionResult SlapdServer::Start(bool with_tls) {
  const std::string conf = (dir_ / "slapd.conf").string();
  const fs::path log = dir_ / "slapd.log";
  return RetryOnPortClash([&]() -> testing::AssertionResult {
    // Chosen anew on each try, since another program can take a free port before slapd binds it.
    port_ = FreeTcpPort();
    std::string urls = "ldap://127.0.0.1:" + std::to_string(port_) + "/";
    if (with_tls) {
      tls_port_ = FreeTcpPort();
      urls += " ldaps://127.0.0.1:" + std::to_string(tls_port_) + "/";
    }
    // With -d, even at level 0, slapd stays in the foreground, so process_ holds the server itself
    // and not a parent that exits at once.
    if (!process_.Start({"/usr/sbin/slapd", "-d", "0", "-f", conf, "-h", urls}, log)) {
      return testing::AssertionFailure() << "cannot start slapd";
    }
    if (process_.WaitUntilReady([&] {
          return process_.Accepts(static_cast<std::uint16_t>(port_)) &&
                 (!with_tls || process_.Accepts(static_cast<std::uint16_t>(tls_port_)));
        })) {
      return testing::AssertionSuccess();
    }
    // Stopped before the log is read, so that its text is final and no slapd is left over when
    // another try starts.
    process_.Stop();
    std::ifstream in(log);
    std::string output((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return testing::AssertionFailure() << "slapd did not start on ports " << port_ << " and "
                                       << tls_port_ << ":\n" << output;
  });
}

}  // namespace mfd::test
