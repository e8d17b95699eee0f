// FormatMessageA: the system's texts for its error codes, and message
// strings with inserts.
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>

#include "core/handles.h"
#include "core/message_table.h"

namespace hb {
namespace {

// Builds message texts in two stages: find a source string, then expand its percent sequences.
// FormatMessageA takes the source from the caller's string, from a module's message table or the
// built-in Internet texts, or from kMessages as the fallback for system codes. It then scans the
// source for the highest insert number, gathers that many arguments and hands both to expand. The
// result goes into the caller's buffer or into a block from LocalAlloc.
struct system_message {
  DWORD code;
  const char* text;
};

// The platform's English texts for the codes the system shows.
const system_message kMessages[] = {
    {0, "The operation completed successfully."},
    {1, "Incorrect function."},
    {2, "The system cannot find the file specified."},
    {3, "The system cannot find the path specified."},
    {4, "The system cannot open the file."},
    {5, "Access is denied."},
    {6, "The handle is invalid."},
    {8, "Not enough storage is available to process this command."},
    {13, "The data is invalid."},
    {14, "Not enough storage is available to complete this operation."},
    {15, "The system cannot find the drive specified."},
    {18, "There are no more files."},
    {19, "The media is write protected."},
    {21, "The device is not ready."},
    {32, "The process cannot access the file because it is being used by another process."},
    {33, "The process cannot access the file because another process has locked a portion of the file."},
    {38, "Reached the end of the file."},
    {39, "The disk is full."},
    {50, "The request is not supported."},
    {53, "The network path was not found."},
    {80, "The file exists."},
    {87, "The parameter is incorrect."},
    {109, "The pipe has been ended."},
    {112, "There is not enough space on the disk."},
    {120, "This function is not supported on this system."},
    {122, "The data area passed to a system call is too small."},
    {123, "The filename, directory name, or volume label syntax is incorrect."},
    {126, "The specified module could not be found."},
    {127, "The specified procedure could not be found."},
    {145, "The directory is not empty."},
    {170, "The requested resource is in use."},
    {183, "Cannot create a file when that file already exists."},
    {193, "%1 is not a valid Win32 application."},
    {203, "The system could not find the environment option that was entered."},
    {206, "The filename or extension is too long."},
    {234, "More data is available."},
    {258, "The wait operation timed out."},
    {259, "No more data is available."},
    {267, "The directory name is invalid."},
    {288, "Attempt to release mutex not owned by caller."},
    {998, "Invalid access to memory location."},
    {1009, "The configuration registry database is corrupt."},
    {1010, "The configuration registry key is invalid."},
    {1011, "The configuration registry key could not be opened."},
    {1012, "The configuration registry key could not be read."},
    {1013, "The configuration registry key could not be written."},
    {1018, "Illegal operation attempted on a registry key that has been marked for deletion."},
    {1060, "The specified service does not exist as an installed service."},
    {1056, "An instance of the service is already running."},
    {1062, "The service has not been started."},
    {1072, "The specified service has been marked for deletion."},
    {1073, "The specified service already exists."},
    {1300, "Not all privileges or groups referenced are assigned to the caller."},
    {1313, "A specified privilege does not exist."},
    {1114, "A dynamic link library (DLL) initialization routine failed."},
    {1223, "The operation was canceled by the user."},
    {1400, "Invalid window handle."},
    {1460, "This operation returned because the timeout period expired."},
    {10060, "A connection attempt failed because the connected party did not properly respond after a period of "
            "time, or established connection failed because connected host has failed to respond."},
    {10061, "No connection could be made because the target machine actively refused it."},
};

}  // namespace

// The Internet functions' texts (internet_messages.cpp).
const char* internet_message_text(DWORD code);

namespace {

// A linear search, because the table is not in strict order of code: 1060 stands before 1056. Null
// means the code has no text here.
const char* system_text(DWORD code) {
  for (const auto& m : kMessages)
    if (m.code == code) return m.text;
  return nullptr;
}

// Expands %1..%99 (with an optional !printf-format!), %0, %%, %n, %t, %r
// and %\, %., %! as the platform does; args[i-1] is insert i.
std::string expand(const char* text, bool ignore_inserts, const DWORD_PTR* args, size_t nargs, bool& bad) {
  std::string out;
  bad = false;
  for (const char* p = text; *p; ++p) {
    if (*p != '%') {
      out += *p;
      continue;
    }
    char c = p[1];
    if (c >= '1' && c <= '9') {
      size_t index = static_cast<size_t>(c - '0');
      const char* q = p + 2;
      // At most two digits are taken, so the index stays within 1 to 99: "%12" is insert 12, and
      // "%123" is insert 12 followed by a literal 3.
      if (*q >= '0' && *q <= '9') index = index * 10 + static_cast<size_t>(*q++ - '0');
      std::string spec = "s";
      // Without a closing mark the format is not consumed: the insert is treated as a string and
      // the text from the first mark on is copied as it stands.
      if (*q == '!') {
        const char* end = std::strchr(q + 1, '!');
        if (end) {
          spec.assign(q + 1, end);
          q = end + 1;
        }
      }
      // The whole sequence, with its format, is copied unchanged. Escapes such as %n are still
      // expanded in this mode.
      if (ignore_inserts) {
        out.append(p, q);
      } else if (!args || index > nargs) {
        // An insert without an argument spoils the whole message. System text 193 contains %1, so
        // asking for it with neither Arguments nor FORMAT_MESSAGE_IGNORE_INSERTS ends in
        // ERROR_INVALID_PARAMETER.
        bad = true;
        return {};
      } else {
        std::string fmt = "%" + spec;
        char buf[512];
        DWORD_PTR v = args[index - 1];
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
        // The format decides how the argument is read: as a string pointer when it contains an s,
        // otherwise as the number itself.
        if (spec.find('s') != std::string::npos)
          std::snprintf(buf, sizeof buf, fmt.c_str(), v ? reinterpret_cast<const char*>(v) : "(null)");
        else
          std::snprintf(buf, sizeof buf, fmt.c_str(), v);
#pragma GCC diagnostic pop
        out += buf;
      }
      // q is just past the sequence, and the loop's own ++p makes up for the step back.
      p = q - 1;
      continue;
    }
    switch (c) {
      case '0': return out;  // ends the text, no line break after it
      case 'n': out += "\r\n"; break;
      case 'r': out += '\r'; break;
      case 't': out += '\t'; break;
      case '%':
      case '\\':
      case '.':
      case '!': out += c; break;
      // A single percent sign at the very end is dropped. Returning here keeps p from stepping
      // over the terminator.
      case '\0': return out;
      default: out += c; break;
    }
    ++p;
  }
  return out;
}

}  // namespace
}  // namespace hb

using namespace hb;

// The unnamed language argument has no effect. A caller's string takes precedence over the module
// and system flags. The return value counts the characters without the terminator, and 0 is
// returned on failure.
DWORD WINAPI FormatMessageA(DWORD dwFlags, LPCVOID lpSource, DWORD dwMessageId, DWORD, LPSTR lpBuffer, DWORD nSize,
                            va_list* Arguments) {
  if (!lpBuffer) return fail(ERROR_INVALID_PARAMETER, DWORD(0));
  std::string source;
  if (dwFlags & FORMAT_MESSAGE_FROM_STRING) {
    if (!lpSource) return fail(ERROR_INVALID_PARAMETER, DWORD(0));
    source = static_cast<const char*>(lpSource);
  } else {
    // A module's table first; the system's texts when it has none of the id.
    message_lookup found = message_lookup::missing;
    // GetModuleHandleA gives one handle for all the platform's module names, so a handle obtained
    // for kernel32.dll takes this branch as well. A null lpSource must not, since it stands for
    // the program's own table.
    if ((dwFlags & FORMAT_MESSAGE_FROM_HMODULE) && lpSource && lpSource == GetModuleHandleA("wininet.dll")) {
      // The Internet functions' texts are kept in the layer itself.
      if (const char* text = internet_message_text(dwMessageId)) {
        source = std::string(text) + "%n";
        found = message_lookup::found;
      }
    } else if (dwFlags & FORMAT_MESSAGE_FROM_HMODULE) {
      const uint8_t* table = nullptr;
      DWORD size = 0;
      HMODULE module = static_cast<HMODULE>(const_cast<void*>(lpSource));
      if (!module) module = GetModuleHandleA(nullptr);
      if (module_message_table(module, &table, &size)) found = find_message(table, size, dwMessageId, source);
      // A damaged table ends the call, even when the system's texts were allowed as a fallback. A
      // module without a table leaves found at missing and goes on.
      if (found == message_lookup::damaged) return fail(ERROR_INVALID_DATA, DWORD(0));
    }
    if (found != message_lookup::found && (dwFlags & FORMAT_MESSAGE_FROM_SYSTEM)) {
      const char* text = system_text(dwMessageId);
      if (text) {
        source = std::string(text) + "%n";  // system texts end with a line break
        found = message_lookup::found;
      }
    }
    if (found != message_lookup::found) return fail(static_cast<DWORD>(ERROR_MR_MID_NOT_FOUND), DWORD(0));
  }
  // Inserts come as an array, or one by one from the va_list (up to the
  // highest number the text uses).
  DWORD_PTR collected[99] = {};
  const DWORD_PTR* args = nullptr;
  size_t nargs = 0;
  bool ignore = dwFlags & FORMAT_MESSAGE_IGNORE_INSERTS;
  if (!ignore && Arguments) {
    // Neither form of Arguments says how many inserts it holds, so the count is taken from the
    // text. An array must be filled up to the highest number used: "%3 %1" needs three entries.
    size_t highest = 0;
    for (const char* p = source.c_str(); *p; ++p)
      if (*p == '%' && p[1] >= '1' && p[1] <= '9') {
        size_t n = static_cast<size_t>(p[1] - '0');
        if (p[2] >= '0' && p[2] <= '9') n = n * 10 + static_cast<size_t>(p[2] - '0');
        if (n > highest) highest = n;
      } else if (*p == '%' && p[1]) {
        // Steps over the escaped character, so that "%%1" is read as a percent sign and a 1, not
        // as insert 1.
        ++p;
      }
    if (dwFlags & FORMAT_MESSAGE_ARGUMENT_ARRAY) {
      args = reinterpret_cast<const DWORD_PTR*>(Arguments);
    } else {
      va_list copy;
      // Reading from a copy leaves the caller's va_list where it was.
      va_copy(copy, *Arguments);
      for (size_t i = 0; i < highest && i < 99; ++i) collected[i] = va_arg(copy, DWORD_PTR);
      va_end(copy);
      args = collected;
    }
    nargs = highest;
  }
  bool bad = false;
  std::string text = expand(source.c_str(), ignore, args, nargs, bad);
  if (bad) return fail(ERROR_INVALID_PARAMETER, DWORD(0));
  // Here lpBuffer is really the address of a pointer that receives the new block, and nSize is
  // only a minimum size. The block has the header of LocalAlloc in front, so it must be released
  // with LocalFree and not with free.
  if (dwFlags & FORMAT_MESSAGE_ALLOCATE_BUFFER) {
    size_t size = std::max<size_t>(text.size() + 1, nSize);
    auto* out = static_cast<char*>(LocalAlloc(LMEM_FIXED, size));
    if (!out) return fail(ERROR_NOT_ENOUGH_MEMORY, DWORD(0));
    std::memcpy(out, text.c_str(), text.size() + 1);
    *reinterpret_cast<LPSTR*>(lpBuffer) = out;
    return static_cast<DWORD>(text.size());
  }
  // The terminator needs room too. Code 5 gives "Access is denied." and a line break, 19
  // characters, so nSize must be at least 20; nothing is written when it is too small.
  if (nSize <= text.size()) return fail(ERROR_INSUFFICIENT_BUFFER, DWORD(0));
  std::memcpy(lpBuffer, text.c_str(), text.size() + 1);
  return static_cast<DWORD>(text.size());
}
