// FTP over the connection's login: the current folder, files opened for
// reading with their size, and the server's last reply.
#include <cstring>

#include "core/last_error.h"
#include "internet/internet_objects.h"

namespace hb::inet {
namespace {

// Folder changes and file opens each build a request of their own and run it through probe without
// a body, so a refusal shows before anything is kept. A folder is stored in the connection once
// its probe succeeds; a file's probe yields its size, then the transfer is reset and
// start_ftp_file sets it up again for the data. The connection's lock guards the folder, the last
// reply and the request list. It must be free while probe runs, since ftp_reply_line takes it.
// InternetGetLastResponseInfoA reads the calling thread's copy of the reply.
thread_local std::string t_last_response;

// As pump's condition this lets a transfer stop only at its end, a cancellation or a time-out.
bool nothing(const transfer&) {
  return false;
}

// "pub" and "a.txt" give "pub/a.txt", while "/etc" replaces the folder altogether; ".." is not
// folded but left to the server.
std::string joined(const std::string& folder, const std::string& name) {
  if (!name.empty() && name[0] == '/') return name;
  if (folder.empty()) return name;
  return folder.back() == '/' ? folder + name : folder + "/" + name;
}

// Runs a transfer without a body (login, folder change, SIZE) to its end.
DWORD probe(request& r, const std::string& path) {
  if (!prepare_ftp(r, path, false)) return ERROR_INTERNET_INTERNAL_ERROR;
  DWORD error = pump(r, nothing);
  {
    // Copied before the result is judged, so that the text of a refusal can be read as well.
    std::lock_guard<std::mutex> g(r.owner->lock);
    t_last_response = r.owner->last_response;
  }
  // pump also returns 0 for a transfer that ended badly; libcurl's own result then decides.
  return error ? error : error_of(r.t);
}

std::shared_ptr<request> ftp_request(const std::shared_ptr<connection>& c) {
  auto r = std::make_shared<request>();
  r->owner = c;
  r->ftp = true;
  r->receive_timeout_ms = c->receive_timeout_ms.load();
  // The multi handle outlives transfer::reset and holds libcurl's connection cache, so the data
  // transfer can reuse the probe's login.
  r->t.multi = curl_multi_init();
  return r;
}

}  // namespace

DWORD start_ftp_file(request& r) {
  if (!prepare_ftp(r, r.object_name, true)) return ERROR_INTERNET_INTERNAL_ERROR;
  r.reading_started = true;
  return 0;
}

}  // namespace hb::inet

using namespace hb;
using namespace hb::inet;

BOOL WINAPI FtpSetCurrentDirectoryA(HINTERNET hConnect, LPCSTR lpszDirectory) {
  auto c = get_as<connection>(hConnect, object_kind::connection);
  if (!c || c->service != INTERNET_SERVICE_FTP) return fail(ERROR_INVALID_HANDLE, FALSE);
  if (!lpszDirectory || !*lpszDirectory) return fail(ERROR_INVALID_PARAMETER, FALSE);
  std::string folder;
  {
    std::lock_guard<std::mutex> g(c->lock);
    folder = joined(c->ftp_directory, lpszDirectory);
  }
  auto r = ftp_request(c);
  // The closing slash makes libcurl treat the path as a folder to enter, not a file.
  std::string path = folder.back() == '/' ? folder : folder + "/";
  if (DWORD error = probe(*r, path)) return fail(error, FALSE);
  std::lock_guard<std::mutex> g(c->lock);
  c->ftp_directory = folder;
  return TRUE;
}

HINTERNET WINAPI FtpOpenFileA(HINTERNET hConnect, LPCSTR lpszFileName, DWORD dwAccess,
                              DWORD dwFlags, DWORD_PTR dwContext) {
  auto c = get_as<connection>(hConnect, object_kind::connection);
  if (!c || c->service != INTERNET_SERVICE_FTP)
    return fail(ERROR_INVALID_HANDLE, HINTERNET(nullptr));
  // Files are only read here.
  if (!lpszFileName || !*lpszFileName || dwAccess != GENERIC_READ)
    return fail(ERROR_INVALID_PARAMETER, HINTERNET(nullptr));
  auto r = ftp_request(c);
  r->flags = dwFlags;
  r->context = dwContext;
  {
    std::lock_guard<std::mutex> g(c->lock);
    r->object_name = joined(c->ftp_directory, lpszFileName);
  }
  if (DWORD error = probe(*r, r->object_name)) return fail(error, HINTERNET(nullptr));
  curl_off_t size = -1;
  // Must be read before the reset below frees the easy handle; an unknown size (-1) is kept as 0.
  curl_easy_getinfo(r->t.easy, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &size);
  r->ftp_size = size > 0 ? static_cast<uint64_t>(size) : 0;
  r->t.reset();
  {
    std::lock_guard<std::mutex> g(c->lock);
    // InternetCloseHandle sets closed before it empties the list under this lock, so a request is
    // either in the list it takes or refused here.
    if (c->closed) return fail(ERROR_INVALID_HANDLE, HINTERNET(nullptr));
    c->requests.push_back(r);
  }
  return add(r);
}

DWORD WINAPI FtpGetFileSize(HINTERNET hFile, LPDWORD lpdwFileSizeHigh) {
  auto r = get_as<request>(hFile, object_kind::request);
  if (!r || !r->ftp) return fail(ERROR_INVALID_HANDLE, DWORD(0xFFFFFFFF));
  // A file of 5368709120 bytes gives 1 here and 0x40000000 as the result.
  if (lpdwFileSizeHigh) *lpdwFileSizeHigh = static_cast<DWORD>(r->ftp_size >> 32);
  // 0xFFFFFFFF can be a genuine low half, so the last error is what tells it from a failure.
  hb::set_last_error(ERROR_SUCCESS);
  return static_cast<DWORD>(r->ftp_size);
}

BOOL WINAPI InternetGetLastResponseInfoA(LPDWORD lpdwError, LPSTR lpszBuffer,
                                         LPDWORD lpdwBufferLength) {
  if (!lpdwError || !lpdwBufferLength) return fail(ERROR_INVALID_PARAMETER, FALSE);
  std::string text = t_last_response;
  *lpdwError = text.size() >= 3
                   ? static_cast<DWORD>(std::strtoul(text.substr(0, 3).c_str(), nullptr, 10))
                   : 0;
  // A text of exactly the buffer's length is refused too, as its terminator would not fit; the
  // length asked for counts it, the one reported on success does not.
  if (!lpszBuffer || *lpdwBufferLength <= text.size()) {
    *lpdwBufferLength = static_cast<DWORD>(text.size() + 1);
    return fail(ERROR_INSUFFICIENT_BUFFER, FALSE);
  }
  std::memcpy(lpszBuffer, text.c_str(), text.size() + 1);
  *lpdwBufferLength = static_cast<DWORD>(text.size());
  return TRUE;
}
