// Paths of requests as files under the served folder, and Basic credentials.
#include <sys/stat.h>

#include "server_impl.h"

namespace updserver {

// Turns request paths into file names under the served folder, decodes Basic credentials and
// parses the text form of a fault; the three share no state. resolve walks the path part by part
// and looks at each with lstat, so a link is refused wherever it stands below the folder. When the
// result is empty, refused tells a forbidden path from one that is missing or of the wrong kind.
std::string resolve(const std::string& folder, const std::string& path, bool want_folder,
                    bool& refused) {
  refused = true;
  if (path.empty() || path[0] != '/' || path.find_first_of("%\\") != std::string::npos ||
      path.find('\0') != std::string::npos)
    return {};
  std::string out = folder;
  size_t at = 1;
  while (at <= path.size()) {
    size_t end = path.find('/', at);
    if (end == std::string::npos) end = path.size();
    std::string part = path.substr(at, end - at);
    at = end + 1;
    if (part.empty()) continue;
    if (part == "." || part == "..") return {};
    out += "/" + part;
    struct stat st {};
    if (::lstat(out.c_str(), &st) != 0) {
      refused = false;
      return {};
    }
    if (S_ISLNK(st.st_mode)) return {};
    // A slash after the name keeps this false: "/a/b.bin/" leaves at at 9 with size 9, so the file
    // is taken as a folder and counts as missing.
    bool last = at > path.size();
    if (!last && !S_ISDIR(st.st_mode)) {
      refused = false;
      return {};
    }
  }
  struct stat st {};
  refused = false;
  if (::lstat(out.c_str(), &st) != 0) return {};
  if (want_folder ? !S_ISDIR(st.st_mode) : !S_ISREG(st.st_mode)) return {};
  return out;
}

std::string basic_credentials(const std::string& value) {
  if (value.size() < 6 || value.compare(0, 6, "Basic ") != 0) return {};
  static const std::string kAlphabet =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  uint32_t bits = 0;
  int count = 0;
  for (size_t i = 6; i < value.size(); ++i) {
    char ch = value[i];
    if (ch == '=' || ch == ' ') break;
    size_t v = kAlphabet.find(ch);
    if (v == std::string::npos) return {};
    bits = (bits << 6) | static_cast<uint32_t>(v);
    count += 6;
    // "Zg" gives 25 and 32: 12 bits holding 1632, which shifted right by 4 is 102, "f"; the 4 bits
    // left over are dropped.
    if (count >= 8) {
      count -= 8;
      out += static_cast<char>((bits >> count) & 0xFF);
    }
  }
  return out;
}

bool parse_fault(const std::string& text, fault& out) {
  auto number_after = [&](size_t at, uint64_t& n) {
    // At least one digit is required: "cut:" fails, "cut:0" is taken.
    if (at >= text.size()) return false;
    n = 0;
    for (size_t i = at; i < text.size(); ++i) {
      if (text[i] < '0' || text[i] > '9') return false;
      n = n * 10 + static_cast<uint64_t>(text[i] - '0');
    }
    return true;
  };
  // Cleared first, but "cut:x" still returns false with kind set to cut, so out counts only when
  // the result is true.
  out = fault{};
  if (text == "html")
    out.kind = fault::html;
  else if (text == "stall")
    out.kind = fault::stall;
  else if (text == "endless")
    out.kind = fault::endless;
  else if (text == "no-range")
    out.kind = fault::no_range;
  else if (text.rfind("cut:", 0) == 0)
    return out.kind = fault::cut, number_after(4, out.number);
  else if (text.rfind("status:", 0) == 0)
    return out.kind = fault::status, number_after(7, out.number);
  else if (text.rfind("delay:", 0) == 0)
    return out.kind = fault::delay, number_after(6, out.number);
  else if (text.rfind("trickle:", 0) == 0)
    return out.kind = fault::trickle, number_after(8, out.number);
  else if (text.rfind("auth:", 0) == 0 && text.find(':', 5) != std::string::npos) {
    out.kind = fault::auth;
    out.text = text.substr(5);
  } else {
    return false;
  }
  return true;
}

}  // namespace updserver
