// FTP from the folder: login, TYPE, PWD, CWD, SIZE, REST, PASV, EPSV, RETR
// and QUIT, passive transfers only.
#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstring>

#include "server_impl.h"

namespace updserver {
namespace {

struct ftp_session {
  server::impl& s;
  int control;
  std::unique_ptr<stream> io;
  std::string user;
  bool logged_in = false;
  std::string folder = "/";
  uint64_t rest = 0;
  int passive = -1;

  bool reply(const std::string& text) { return io->write(text + "\r\n"); }

  // The request path of a name given relative to the current folder.
  std::string path_of(const std::string& name) const {
    if (!name.empty() && name[0] == '/') return name;
    return folder == "/" ? "/" + name : folder + "/" + name;
  }
};

bool read_line(ftp_session& f, std::string& pending, std::string& line) {
  size_t end;
  while ((end = pending.find('\n')) == std::string::npos) {
    if (pending.size() > 4096) return false;
    char buf[512];
    long n = f.io->read(buf, sizeof buf);
    if (n <= 0) return false;
    pending.append(buf, static_cast<size_t>(n));
  }
  line = pending.substr(0, end);
  pending.erase(0, end + 1);
  if (!line.empty() && line.back() == '\r') line.pop_back();
  return true;
}

bool open_passive(ftp_session& f, bool extended) {
  if (f.passive >= 0) ::close(f.passive);
  f.passive = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t len = sizeof a;
  if (f.passive < 0 || ::bind(f.passive, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 ||
      ::listen(f.passive, 1) != 0 ||
      ::getsockname(f.passive, reinterpret_cast<sockaddr*>(&a), &len) != 0)
    return f.reply("425 Cannot open a passive connection");
  int port = ntohs(a.sin_port);
  if (extended)
    return f.reply("229 Entering Extended Passive Mode (|||" + std::to_string(port) + "|)");
  return f.reply("227 Entering Passive Mode (127,0,0,1," + std::to_string(port >> 8) + "," +
                 std::to_string(port & 255) + ")");
}

// Waits for the client's data connection; gives up when the server stops.
int accept_data(ftp_session& f) {
  while (!f.s.stopping) {
    pollfd p{f.passive, POLLIN, 0};
    int n = ::poll(&p, 1, 200);
    if (n > 0) return ::accept4(f.passive, nullptr, nullptr, SOCK_CLOEXEC);
    if (n < 0 && errno != EINTR) return -1;
  }
  return -1;
}

bool retrieve(ftp_session& f, const std::string& name) {
  bool refused = false;
  std::string file = resolve(f.s.opts.folder, f.path_of(name), false, refused);
  int fd = file.empty() ? -1 : ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return f.reply("550 No such file");
  if (f.passive < 0) {
    ::close(fd);
    return f.reply("425 Use PASV or EPSV first");
  }
  f.reply("150 Opening BINARY mode data connection");
  int data = accept_data(f);
  ::close(f.passive);
  f.passive = -1;
  if (data < 0) {
    ::close(fd);
    return f.reply("425 No data connection");
  }
  f.s.track(data);
  ::lseek(fd, static_cast<off_t>(f.rest), SEEK_SET);
  f.rest = 0;
  const fault* cut = f.s.fault_of(f.path_of(name));
  uint64_t limit =
      cut && cut->kind == fault::cut && f.s.take_cut(f.path_of(name)) ? cut->number : UINT64_MAX;
  char buf[64 * 1024];
  bool whole = true;
  for (;;) {
    long n = ::read(fd, buf, static_cast<size_t>(std::min<uint64_t>(limit, sizeof buf)));
    if (n <= 0) {
      whole = n == 0 && limit != 0;
      break;
    }
    if (!plain_stream(data)->write(buf, static_cast<size_t>(n))) {
      whole = false;
      break;
    }
    limit -= static_cast<uint64_t>(n);
    if (limit == 0) {
      whole = false;
      break;
    }
  }
  ::close(fd);
  f.s.untrack(data);
  ::close(data);
  return f.reply(whole ? "226 Transfer complete" : "426 Connection closed; transfer aborted");
}

bool command(ftp_session& f, const std::string& verb, const std::string& arg) {
  const std::string& wanted = f.s.opts.ftp_credentials;
  std::string want_user = wanted.substr(0, wanted.find(':'));
  std::string want_password =
      wanted.find(':') == std::string::npos ? "" : wanted.substr(wanted.find(':') + 1);
  if (verb == "USER") {
    f.user = arg;
    f.logged_in = false;
    return f.reply("331 Password required");
  }
  if (verb == "PASS") {
    f.logged_in = f.user == want_user && (want_password.empty() || arg == want_password);
    return f.reply(f.logged_in ? "230 Logged in" : "530 Login incorrect");
  }
  if (verb == "QUIT") return f.reply("221 Goodbye"), false;
  if (!f.logged_in) return f.reply("530 Please log in with USER and PASS");
  if (verb == "TYPE")
    return f.reply(arg == "I" || arg == "A" ? "200 Type set" : "504 Type not served");
  if (verb == "PWD") return f.reply("257 \"" + f.folder + "\" is the current folder");
  if (verb == "CWD") {
    bool refused = false;
    std::string path = f.path_of(arg);
    while (path.size() > 1 && path.back() == '/') path.pop_back();
    if (resolve(f.s.opts.folder, path, true, refused).empty() && path != "/")
      return f.reply("550 No such folder");
    f.folder = path;
    return f.reply("250 Folder changed");
  }
  if (verb == "SIZE") {
    bool refused = false;
    std::string file = resolve(f.s.opts.folder, f.path_of(arg), false, refused);
    FILE* in = file.empty() ? nullptr : std::fopen(file.c_str(), "rb");
    if (!in) return f.reply("550 No such file");
    std::fseek(in, 0, SEEK_END);
    long size = std::ftell(in);
    std::fclose(in);
    return f.reply("213 " + std::to_string(size));
  }
  if (verb == "REST") {
    f.rest = std::strtoull(arg.c_str(), nullptr, 10);
    return f.reply("350 Restarting at " + std::to_string(f.rest));
  }
  if (verb == "PASV" || verb == "EPSV") return open_passive(f, verb == "EPSV");
  if (verb == "RETR") return retrieve(f, arg);
  return f.reply("502 Command not implemented");
}

}  // namespace

void serve_ftp(server::impl& s, int fd) {
  ftp_session f{s, fd, plain_stream(fd), {}};
  if (!f.reply("220 updserver ready")) return;
  std::string pending, line;
  while (read_line(f, pending, line)) {
    size_t space = line.find(' ');
    std::string verb = line.substr(0, space);
    for (char& ch : verb) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
    std::string arg = space == std::string::npos ? "" : line.substr(space + 1);
    s.record(verb == "PASS" ? "PASS ****\r\n" : line + "\r\n");
    if (!command(f, verb, arg)) break;
  }
  if (f.passive >= 0) ::close(f.passive);
}

}  // namespace updserver
