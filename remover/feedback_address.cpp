// The feedback address and the encoding of its date fields.
#include "feedback_address.h"

#include <cstdio>

int encode_date_part(int value) {
  return (value * 37 + 11) & 0xFF;
}

int decode_date_part(int byte) {
  return ((byte - 11) * 173) & 0xFF;
}

std::string feedback_address(const SYSTEMTIME* date, const std::string& language) {
  const int fields[7] = {
      0,
      installation_kind,
      date ? encode_date_part(date->wYear - 1980) : 0,
      date ? encode_date_part(date->wMonth) : 0,
      date ? encode_date_part(date->wDay) : 0,
      language.size() > 0 ? static_cast<unsigned char>(language[0]) : 0,
      language.size() > 1 ? static_cast<unsigned char>(language[1]) : 0,
  };
  std::string address = std::string(feedback_endpoint) + "uninstall/";
  for (int field : fields) {
    char text[8];
    std::snprintf(text, sizeof text, "%03d", field);
    address += text;
  }
  return address + ".php";
}

bool file_change_date(const std::string& path, SYSTEMTIME& out) {
  // The log's own time: a link of its name tells nothing of what it points
  // at, and counts as no log.
  HANDLE file = CreateFileA(path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                            OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  BY_HANDLE_FILE_INFORMATION info{};
  const bool regular = GetFileInformationByHandle(file, &info) &&
                       !(info.dwFileAttributes & (FILE_ATTRIBUTE_REPARSE_POINT | FILE_ATTRIBUTE_DIRECTORY));
  CloseHandle(file);
  FILETIME local{};
  return regular && FileTimeToLocalFileTime(&info.ftLastWriteTime, &local) &&
         FileTimeToSystemTime(&local, &out);
}
