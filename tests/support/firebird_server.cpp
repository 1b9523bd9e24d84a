#include "support/firebird_server.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string_view>
#include <thread>
#include <vector>

#include "support/test_database.h"

extern char** environ;

namespace incorpora::testing {
namespace {

namespace fs = std::filesystem;

const fs::path kServer = "/usr/sbin/firebird";
const fs::path kSystemSecurity = "/var/lib/firebird/3.0/system/security3.fdb";

// The folder of the server's libraries, plugins and messages, e.g.
// /usr/lib/x86_64-linux-gnu/firebird/3.0.
fs::path packageFolder() {
  std::error_code ec;
  for (const auto& entry : fs::directory_iterator("/usr/lib", ec)) {
    fs::path candidate = entry.path() / "firebird" / "3.0";
    if (fs::exists(candidate / "plugins", ec)) return candidate;
  }
  return {};
}

sockaddr_in loopback(int port) {
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(static_cast<std::uint16_t>(port));
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  return address;
}

// A port nobody listens on now: the one the kernel gives to a socket bound to port 0.
int freePort() {
  int s = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address = loopback(0);
  socklen_t length = sizeof address;
  int port = 0;
  if (bind(s, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
      getsockname(s, reinterpret_cast<sockaddr*>(&address), &length) == 0)
    port = ntohs(address.sin_port);
  close(s);
  return port;
}

std::string slurp(const fs::path& file) {
  std::ifstream in(file);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// The private folder: links to the package's files, a copy of the security database and a
// configuration that keeps the server on loopback and inside the folder.
bool prepare(const fs::path& root, int port, std::string& whyNot) {
  fs::path package = packageFolder();
  if (package.empty()) return whyNot = "as bibliotecas do Firebird 3.0 não estão instaladas", false;
  if (!fs::exists(kSystemSecurity))
    return whyNot = kSystemSecurity.string() + " não existe (pacote firebird3.0-server)", false;
  fs::create_directories(root / "lock");
  for (const char* name :
       {"UDF", "include", "lib", "plugins", "plugins.conf", "firebird.msg", "fbtrace.conf"})
    if (fs::exists(package / name)) fs::create_symlink(package / name, root / name);
  // The character sets are found only through a real folder of real files.
  fs::create_directories(root / "intl");
  for (const auto& entry : fs::directory_iterator(package / "intl"))
    fs::copy_file(entry.path(), root / "intl" / entry.path().filename());
  fs::copy_file(kSystemSecurity, root / "security3.fdb");
  std::ofstream(root / "firebird.conf")
      << "RemoteServicePort = " << port << "\nRemoteBindAddress = 127.0.0.1\n"
      << "SecurityDatabase = " << (root / "security3.fdb").string() << "\nServerMode = Super\n";
  std::ofstream(root / "databases.conf")
      << "security.db = " << (root / "security3.fdb").string() << "\n";
  return true;
}

// The users, written into the private security database by the package's isql in embedded
// mode under the private configuration.
bool addUsers(const fs::path& root, std::string& whyNot) {
  std::string command = "FIREBIRD='" + root.string() + "' FIREBIRD_LOCK='" +
                        (root / "lock").string() + "' isql-fb -q -u SYSDBA '" +
                        (root / "security3.fdb").string() + "' > '" + (root / "isql.log").string() +
                        "' 2>&1";
  FILE* isql = popen(command.c_str(), "w");
  if (!isql) return whyNot = "isql-fb não pôde ser executado", false;
  std::fprintf(isql,
               "create or alter user SYSDBA password '%s';\n"
               "create or alter user KTOVELU8 password 'ktovelu8';\ncommit;\n",
               FirebirdServer::kSysdbaPassword);
  if (pclose(isql) != 0)
    return whyNot = "isql-fb falhou ao criar os usuários: " + slurp(root / "isql.log"), false;
  return true;
}

}  // namespace

std::unique_ptr<FirebirdServer> FirebirdServer::start(std::string& whyNot) {
  if (access(kServer.c_str(), X_OK) != 0) {
    whyNot = kServer.string() + " não está instalado (pacote firebird3.0-server)";
    return nullptr;
  }
  static int count = 0;
  fs::path root = scratchDir() / ("servidor-firebird-" + std::to_string(++count));
  std::unique_ptr<FirebirdServer> server(new FirebirdServer(root, freePort()));
  if (server->port_ == 0) {
    whyNot = "nenhuma porta livre em 127.0.0.1";
    return nullptr;
  }
  if (!prepare(root, server->port_, whyNot) || !addUsers(root, whyNot) || !server->launch(whyNot))
    return nullptr;
  return server;
}

bool FirebirdServer::launch(std::string& whyNot) {
  // Everything the child needs is made before the fork: between fork and exec it only calls
  // what is safe in a process with other threads.
  std::string log = (root_ / "server.log").string();
  std::vector<std::string> variables = {"FIREBIRD=" + root_.string(),
                                        "FIREBIRD_LOCK=" + (root_ / "lock").string(),
                                        "FIREBIRD_TMP=" + (root_ / "lock").string()};
  std::vector<char*> env;
  for (std::string& v : variables) env.push_back(v.data());
  for (char** e = environ; *e; ++e)
    if (std::string_view(*e).substr(0, 8) != "FIREBIRD") env.push_back(*e);
  env.push_back(nullptr);
  char* argv[] = {const_cast<char*>(kServer.c_str()), nullptr};
  pid_t parent = getpid();
  pid_t pid = fork();
  if (pid < 0) return whyNot = "fork falhou", false;
  if (pid == 0) {
    // Ends with the test process, however that ends.
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (getppid() != parent) _exit(1);
    int out = open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    int none = open("/dev/null", O_RDONLY);
    dup2(none, 0);
    dup2(out, 1);
    dup2(out, 2);
    execve(argv[0], argv, env.data());
    _exit(127);
  }
  pid_ = pid;
  // Start-up takes about two seconds; a server that has not come up in a minute will not.
  for (int tries = 0; tries < 600; ++tries) {
    if (answers()) return true;
    int status = 0;
    if (waitpid(pid_, &status, WNOHANG) == pid_) {
      pid_ = -1;
      whyNot = "o servidor Firebird terminou ao iniciar: " + slurp(root_ / "server.log");
      return false;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  whyNot = "o servidor Firebird não respondeu em 127.0.0.1:" + std::to_string(port_);
  return false;
}

bool FirebirdServer::answers() const {
  int s = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address = loopback(port_);
  bool connected = connect(s, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
  close(s);
  return connected;
}

FirebirdServer::~FirebirdServer() {
  if (pid_ <= 0) return;
  // The server's own shutdown may wait on its attachments: a short grace, then it is killed.
  kill(pid_, SIGTERM);
  for (int tries = 0; tries < 20; ++tries) {
    if (waitpid(pid_, nullptr, WNOHANG) == pid_) return;
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  kill(pid_, SIGKILL);
  waitpid(pid_, nullptr, 0);
}

void FirebirdServer::stop() {
  if (pid_ <= 0) return;
  kill(pid_, SIGKILL);
  waitpid(pid_, nullptr, 0);
  pid_ = -1;
}

bool FirebirdServer::restart(std::string& whyNot) {
  stop();
  return launch(whyNot);
}

std::string FirebirdServer::host() const { return "127.0.0.1/" + std::to_string(port_); }

std::string FirebirdServer::address(const fs::path& file) const {
  return host() + ":" + fs::absolute(file).string();
}

bool ServerRequired() {
  const char* required = std::getenv("INCORPORA_REQUIRE_SERVER");
  return required && std::string(required) == "1";
}

}  // namespace incorpora::testing
