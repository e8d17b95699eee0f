// updserver: the update server's stand-in as a program. Serves a folder over
// HTTP (and HTTPS, a forward proxy and FTP when asked) on loopback until
// SIGINT or SIGTERM; prints the ports it took and writes them to a file.
#include <hb_testing.h>
#include <sys/stat.h>
#include <windows.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iostream>

#include "updserver.h"

namespace {

const char kUsage[] =
    "usage: updserver --folder DIR [--http-port N] [--https-port N --cert PEM --key PEM]\n"
    "                 [--proxy-port N [--proxy-auth USER:PASSWORD]] [--ftp-port N [--ftp-auth "
    "USER:PASSWORD]]\n"
    "                 [--fault PATH=KIND]... [--log FILE] [--ports-file FILE] [--connect-name "
    "HOST]\n"
    "                 [--corporate-port N [--corporate-fault FAULT]]\n"
    "  Serves DIR on 127.0.0.1 until SIGINT or SIGTERM and prints the ports it took.\n"
    "  A port of 0 takes any free one; --http-port -1 serves no plain HTTP.\n"
    "  KIND: html, cut:N, status:N, auth:USER:PASSWORD, delay:MS, stall, endless, no-range,\n"
    "  trickle:MS (the answer goes out one byte every MS ms).\n"
    "  FAULT (every corporate connection): short-greeting, silence, refuse, cut-reply,\n"
    "  wrong-kind, long-chunk, wrong-position, huge-length.\n"
    "  --connect-name writes HOST's entries into the machine root's connect table.\n";

bool parse_port(const char* text, int& port) {
  char* end = nullptr;
  long v = std::strtol(text, &end, 10);
  if (*end || v < -1 || v > 65535) return false;
  port = static_cast<int>(v);
  return true;
}

// The command line into options; false with a message on a mistake.
bool parse(int argc, char** argv, updserver::options& o, std::string& ports_file,
           std::string& connect_name) {
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    static const char* const kOptions[] = {"--folder",     "--http-port",      "--https-port",      "--proxy-port",
                                           "--ftp-port",   "--corporate-port", "--corporate-fault", "--cert",
                                           "--key",        "--proxy-auth",     "--ftp-auth",        "--log",
                                           "--ports-file", "--connect-name",   "--fault"};
    if (std::find(std::begin(kOptions), std::end(kOptions), a) == std::end(kOptions))
      return std::cerr << "updserver: unknown option '" << a << "' (updserver --help lists the options)\n", false;
    if (i + 1 >= argc)
      return std::cerr << "updserver: " << a << " needs a value (updserver --help lists the options)\n", false;
    const char* v = argv[++i];
    bool ok = true;
    if (a == "--folder")
      o.folder = v;
    else if (a == "--http-port")
      ok = parse_port(v, o.http_port);
    else if (a == "--https-port")
      ok = parse_port(v, o.https_port);
    else if (a == "--proxy-port")
      ok = parse_port(v, o.proxy_port);
    else if (a == "--ftp-port")
      ok = parse_port(v, o.ftp_port);
    else if (a == "--corporate-port")
      ok = parse_port(v, o.corporate_port);
    else if (a == "--corporate-fault")
      ok = updserver::parse_corporate_fault(v, o.corporate);
    else if (a == "--cert")
      o.cert = v;
    else if (a == "--key")
      o.key = v;
    else if (a == "--proxy-auth")
      o.proxy_credentials = v;
    else if (a == "--ftp-auth")
      o.ftp_credentials = v;
    else if (a == "--log")
      o.log_path = v;
    else if (a == "--ports-file")
      ports_file = v;
    else if (a == "--connect-name")
      connect_name = v;
    else if (a == "--fault") {
      const char* eq = std::strchr(v, '=');
      updserver::fault f;
      ok = eq && updserver::parse_fault(eq + 1, f);
      if (ok) o.faults[std::string(v, eq)] = f;
    }
    if (!ok)
      return std::cerr << "updserver: bad value for " << a << ": " << v << " (updserver --help lists the options)\n",
             false;
  }
  if (o.folder.empty()) return std::cerr << "updserver: --folder DIR is needed (updserver --help)\n", false;
  struct stat st {};
  if (::stat(o.folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode))
    return std::cerr << "updserver: --folder " << o.folder << ": no such folder\n", false;
  return true;
}

// The connect table of the machine root: the name's standard ports go to ours.
bool write_connect_table(const std::string& name, const updserver::ports& p) {
  std::ofstream out(std::string(HbWindowsPath()) + "/connect.txt", std::ios::trunc);
  const std::pair<int, int> entries[] = {{80, p.http}, {443, p.https}, {21, p.ftp}};
  for (auto [standard, ours] : entries)
    if (ours > 0) out << name << ":" << standard << " 127.0.0.1:" << ours << "\n";
  return static_cast<bool>(out);
}

}  // namespace

int main(int argc, char** argv) {
  updserver::options o;
  std::string ports_file, connect_name;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) {
      std::cout << kUsage;
      return 0;
    }
  }
  if (!parse(argc, argv, o, ports_file, connect_name)) return 2;
  // The signals are taken by sigwait, not by the serving threads.
  sigset_t ending;
  sigemptyset(&ending);
  sigaddset(&ending, SIGINT);
  sigaddset(&ending, SIGTERM);
  pthread_sigmask(SIG_BLOCK, &ending, nullptr);
  signal(SIGPIPE, SIG_IGN);
  updserver::server s;
  std::string reason;
  if (!s.start(o, reason)) return std::cerr << "updserver: " << reason << "\n", 1;
  updserver::ports p = s.bound();
  std::string text;
  const std::pair<const char*, int> named[] = {
      {"http", p.http}, {"https", p.https}, {"proxy", p.proxy}, {"ftp", p.ftp}, {"corporate", p.corporate}};
  for (auto [name, port] : named)
    if (port > 0) text += std::string(name) + " 127.0.0.1:" + std::to_string(port) + "\n";
  if (!connect_name.empty() && !write_connect_table(connect_name, p))
    return std::cerr << "updserver: cannot write the connect table\n", 1;
  if (!ports_file.empty()) {
    std::string temp = ports_file + ".tmp";
    std::ofstream(temp, std::ios::trunc) << text;
    std::rename(temp.c_str(), ports_file.c_str());
  }
  std::cout << text << std::flush;
  int sig = 0;
  sigwait(&ending, &sig);
  s.stop();
  return 0;
}
