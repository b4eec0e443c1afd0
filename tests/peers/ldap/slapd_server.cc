#include "tests/peers/ldap/slapd_server.h"

#include <gtest/gtest.h>
#include <netinet/in.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>
#include <arpa/inet.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <thread>
#include <vector>

#include "tests/support/test_env.h"

namespace mfd::test {
namespace {

int Run(const std::string& command) { return std::system(command.c_str()); }

std::string Quote(const std::filesystem::path& path) { return "'" + path.string() + "'"; }

bool PortAnswers(int port) {
  int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_port = htons(static_cast<uint16_t>(port));
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  bool ok = ::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0;
  ::close(fd);
  return ok;
}

}  // namespace

SlapdServer::SlapdServer(const std::string& ldif, bool with_tls) {
  std::string pattern = (std::filesystem::temp_directory_path() / "slapd.XXXXXX").string();
  if (::mkdtemp(pattern.data()) == nullptr) {
    ADD_FAILURE() << "mkdtemp failed";
    return;
  }
  dir_ = pattern;
  std::filesystem::create_directories(dir_ / "db");
  if (with_tls && !MakeCertificates()) {
    ADD_FAILURE() << "could not make test certificates";
    return;
  }
  if (!WriteConfig(ldif, with_tls)) {
    ADD_FAILURE() << "could not load the test directory";
    return;
  }
  if (!Start(with_tls)) ADD_FAILURE() << "slapd did not start";
}

SlapdServer::~SlapdServer() {
  if (pid_ > 0) {
    ::kill(pid_, SIGTERM);
    int status = 0;
    for (int i = 0; i < 50 && ::waitpid(pid_, &status, WNOHANG) == 0; ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    if (::waitpid(pid_, &status, WNOHANG) == 0) {
      ::kill(pid_, SIGKILL);
      ::waitpid(pid_, &status, 0);
    }
  }
  if (!dir_.empty()) {
    std::error_code ignored;
    std::filesystem::remove_all(dir_, ignored);
  }
}

bool SlapdServer::MakeCertificates() {
  const std::string openssl = "openssl";
  std::string d = Quote(dir_);
  std::string quiet = " >/dev/null 2>&1";
  auto make_ca = [&](const std::string& name, const std::string& cn) {
    return Run(openssl + " req -x509 -newkey rsa:2048 -nodes -days 2 -subj '/CN=" + cn +
               "' -keyout " + d + "/" + name + "-key.pem -out " + d + "/" + name +
               ".pem" + quiet) == 0;
  };
  if (!make_ca("ca", "Test CA") || !make_ca("other-ca", "Other CA")) return false;
  std::ofstream(dir_ / "ext.cnf") << "subjectAltName=IP:127.0.0.1,DNS:localhost\n";
  return Run(openssl + " req -newkey rsa:2048 -nodes -subj '/CN=127.0.0.1' -keyout " + d +
             "/server-key.pem -out " + d + "/server.csr" + quiet) == 0 &&
         Run(openssl + " x509 -req -days 2 -in " + d + "/server.csr -CA " + d +
             "/ca.pem -CAkey " + d + "/ca-key.pem -CAcreateserial -extfile " + d +
             "/ext.cnf -out " + d + "/server.pem" + quiet) == 0;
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
  if (with_tls) {
    conf << "TLSCertificateFile " << (dir_ / "server.pem").string() << "\n"
         << "TLSCertificateKeyFile " << (dir_ / "server-key.pem").string() << "\n";
  }
  conf << "database mdb\n"
          "maxsize 10485760\n"
          "suffix \""
       << kSuffix << "\"\nrootdn \"" << kRootDn << "\"\nrootpw " << kRootPassword
       << "\ndirectory " << (dir_ / "db").string() << "\n";
  conf.close();

  std::ofstream data(dir_ / "data.ldif");
  data << "dn: " << kSuffix << "\nobjectClass: dcObject\nobjectClass: organization\n"
       << "dc: example\no: Example\n\n"
       << ldif << "\n";
  data.close();
  return Run("/usr/sbin/slapadd -q -f " + Quote(dir_ / "slapd.conf") + " -l " +
             Quote(dir_ / "data.ldif") + " >" + Quote(dir_ / "slapadd.log") + " 2>&1") == 0;
}

bool SlapdServer::Start(bool with_tls) {
  port_ = FreeTcpPort();
  std::string urls = "ldap://127.0.0.1:" + std::to_string(port_) + "/";
  if (with_tls) {
    tls_port_ = FreeTcpPort();
    urls += " ldaps://127.0.0.1:" + std::to_string(tls_port_) + "/";
  }
  std::string conf = (dir_ / "slapd.conf").string();
  pid_ = ::fork();
  if (pid_ == 0) {
    std::string log = (dir_ / "slapd.log").string();
    FILE* out = std::freopen(log.c_str(), "w", stderr);
    (void)out;
    ::execl("/usr/sbin/slapd", "slapd", "-d", "0", "-f", conf.c_str(), "-h", urls.c_str(),
            static_cast<char*>(nullptr));
    ::_exit(127);
  }
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(15);
  while (std::chrono::steady_clock::now() < deadline) {
    int status = 0;
    if (::waitpid(pid_, &status, WNOHANG) == pid_) {
      pid_ = -1;
      return false;
    }
    if (PortAnswers(port_) && (!with_tls || PortAnswers(tls_port_))) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(25));
  }
  return false;
}

}  // namespace mfd::test
