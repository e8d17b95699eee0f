// The texts of the Internet functions' errors, which FormatMessageA answers
// for the module handle of "wininet.dll".
#include "win/types.h"

namespace hb {
namespace {

// Turns a numeric Internet error code into a fixed English sentence by walking a constant table,
// and gives null for a code that has no row. The texts are string literals, so a returned pointer
// stays valid for the life of the process and must not be freed.
struct internet_message {
  DWORD code;
  const char* text;
};

// The codes have gaps (12007 is followed by 12016), so a row's position says nothing about its
// code and the lookup has to compare codes.
const internet_message kInternetMessages[] = {
    {12001, "No more handles could be generated at this time."},
    {12002, "The operation timed out."},
    {12003, "The server returned extended information."},
    {12004, "An internal error occurred in the Internet functions."},
    {12005, "The URL is invalid."},
    {12006, "The URL does not use a recognized protocol."},
    {12007, "The server name or address could not be resolved."},
    {12016, "The requested operation is invalid."},
    {12017, "The operation was canceled."},
    {12018, "The type of handle supplied is incorrect for this operation."},
    {12019, "The handle is in the wrong state for the requested operation."},
    {12029, "A connection with the server could not be established."},
    {12030, "The connection with the server was terminated abnormally."},
    {12031, "The connection with the server was reset."},
    {12037, "The date in the certificate is invalid or has expired."},
    {12038, "The host name in the certificate is invalid or does not match."},
    {12045, "The certificate authority is invalid or incorrect."},
    {12150, "The requested header was not found."},
    {12152, "The server returned an invalid or unrecognized response."},
    {12157, "An error occurred in the secure channel support."},
    {12169, "The certificate is invalid."},
};

}  // namespace

const char* internet_message_text(DWORD code) {
  // The first matching row wins, so a second row with the same code would never be reached.
  for (const auto& m : kInternetMessages)
    if (m.code == code) return m.text;
  return nullptr;
}

}  // namespace hb
