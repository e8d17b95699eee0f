// The event record of a handled attachment and its texts: the action names,
// the sender's parts and the file type.
#include "mail_event.h"

#include <cstring>
#include <string_view>

#include "attachguard_ids.h"

namespace {

// Turns a handled attachment into the texts that an event record shows. get_text picks one
// column's value and puts it in a single buffer that all records share, so the next call replaces
// the text returned before. split_sender and mail_extension work apart from the record: they take
// a raw sender or file name and return copies, with the sender's parts cut to the limit below.
constexpr size_t kSenderPartLimit = 199;
constexpr int kMaxText = 512;

// The text cut within limit bytes, never inside a UTF-8 sequence.
std::string cut_at_character(const char* begin, size_t length, size_t limit) {
  // begin[length] is the first byte left out. While it is a continuation byte the cut moves back,
  // so a three-byte character at bytes 198 to 200 with limit 199 gives a cut at 198 and is dropped
  // whole.
  if (length > limit) {
    length = limit;
    while (length > 0 && (static_cast<unsigned char>(begin[length]) & 0xC0) == 0x80) --length;
  }
  return std::string(begin, length);
}

// Converts to the ANSI code page in two calls, one for the size and one for the bytes. The length
// is passed explicitly, so no terminator is counted; a null or empty BSTR gives an empty string.
std::string utf8_of(BSTR text) {
  if (!text) return {};
  const int length = static_cast<int>(SysStringLen(text));
  const int size = WideCharToMultiByte(CP_ACP, 0, text, length, nullptr, 0, nullptr, nullptr);
  std::string out(static_cast<size_t>(size > 0 ? size : 0), '\0');
  if (size > 0) WideCharToMultiByte(CP_ACP, 0, text, length, out.data(), size, nullptr, nullptr);
  return out;
}

// One buffer for the texts of every record.
std::string& text_buffer() {
  static std::string buffer;
  return buffer;
}

}  // namespace

UINT action_text_id(uint8_t actions) {
  switch (actions) {
    case 1: return IDS_ACTION_RENAMED;
    case 2: return IDS_ACTION_REPORTED;
    case 3: return IDS_ACTION_RENAMED_REPORTED;
    default: return IDS_ACTION_NONE;
  }
}

sender_parts split_sender(const char* sender) {
  sender_parts parts;
  const size_t length = std::strlen(sender);
  const char* open = std::strchr(sender, '<');
  if (!open) {
    parts.address = cut_at_character(sender, length, kSenderPartLimit);
    const char* at = std::strchr(sender, '@');
    parts.name = cut_at_character(sender, at ? static_cast<size_t>(at - sender) : length, kSenderPartLimit);
    return parts;
  }
  const char* address = open + 1;
  const char* close = std::strchr(address, '>');
  parts.address = cut_at_character(address, close ? static_cast<size_t>(close - address) : std::strlen(address),
                                   kSenderPartLimit);
  if (sender[0] == '"') {
    const char* quote = std::strchr(sender + 1, '"');
    // Without a closing quote the name runs up to the "<", which it keeps.
    const char* end = quote ? quote : open + 1;
    parts.name = cut_at_character(sender + 1, static_cast<size_t>(end - sender - 1), kSenderPartLimit);
  } else {
    size_t end = static_cast<size_t>(open - sender);
    while (end > 0 && sender[end - 1] == ' ') --end;
    parts.name = cut_at_character(sender, end, kSenderPartLimit);
  }
  return parts;
}

std::optional<std::string> mail_extension(const char* name) {
  if (!name) return std::nullopt;
  size_t end = std::strlen(name);
  // A name that ends in dots or blanks still opens by the extension before them.
  while (end > 0 && (name[end - 1] == '.' || name[end - 1] == ' ')) --end;
  const std::string_view kept(name, end);
  // The last kept character is not a dot, so an extension found here is never empty: "a.exe. "
  // gives "exe", while "a." gives none.
  const size_t dot = kept.rfind('.');
  if (dot == std::string_view::npos) return std::nullopt;
  return std::string(kept.substr(dot + 1));
}

std::optional<std::string> file_type_text(const char* file_name) {
  const std::optional<std::string> extension = mail_extension(file_name);
  if (!extension) return std::nullopt;
  return "." + *extension;
}

const char* CMailEventInfo::get_text(UINT column) {
  std::string& text = text_buffer();
  // Clearing first makes an unknown column or a failed conversion return an empty text, not the
  // previous call's.
  text.clear();
  char loaded[kMaxText] = {};
  switch (column) {
    case IDS_DATE_TIME: {
      BSTR date = nullptr;
      if (SUCCEEDED(VarBstrFromDate(time, LOCALE_USER_DEFAULT, 0, &date))) text = utf8_of(date);
      SysFreeString(date);
      break;
    }
    case IDS_SENDER: text = sender.value_or(""); break;
    case IDS_FILE_NAME: text = file_name.value_or(""); break;
    case IDS_ACTION:
      if (LoadStringA(strings, action_text_id(actions), loaded, sizeof loaded) > 0) text = loaded;
      break;
    default: break;
  }
  return text.c_str();
}
