// The corporate update protocol: the greeting, then open, start session,
// download and close calls answered from the folder, each call logged.
#include <sys/socket.h>
#include <unistd.h>

#include <cstring>
#include <fstream>
#include <iterator>

#include "interfaces/corporate_update_protocol.h"
#include "server_impl.h"

namespace cu = corporate_update;

namespace updserver {

namespace {

bool read_all(int fd, void* data, size_t length) {
  char* at = static_cast<char*>(data);
  while (length) {
    ssize_t n = ::recv(fd, at, length, 0);
    if (n <= 0) return false;
    at += n;
    length -= static_cast<size_t>(n);
  }
  return true;
}

bool write_all(int fd, const std::string& bytes) {
  size_t done = 0;
  while (done < bytes.size()) {
    ssize_t n = ::send(fd, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL);
    if (n <= 0) return false;
    done += static_cast<size_t>(n);
  }
  return true;
}

std::string u32(uint32_t v) {
  uint8_t b[4];
  cu::put_u32(b, v);
  return std::string(reinterpret_cast<char*>(b), 4);
}

std::string hex(const std::string& bytes) {
  static const char digits[] = "0123456789ABCDEF";
  std::string out;
  for (unsigned char c : bytes) out += {digits[c >> 4], digits[c & 15]};
  return out;
}

std::string greeting(uint16_t status) {
  std::string g(reinterpret_cast<const char*>(cu::server_identity), 16);
  for (int i = 0; i < 16; ++i) g += static_cast<char>(0xA0 + i);
  g += static_cast<char>(status & 0xFF);
  g += static_cast<char>(status >> 8);
  return g;
}

// The chunk of the named file at a position; empty past its end or for a
// name the folder does not hold.
std::string chunk_of(server::impl& s, const std::string& name, uint32_t position, uint32_t size) {
  bool refused = false;
  const std::string path = resolve(s.opts.folder, "/" + name, false, refused);
  if (path.empty()) return {};
  std::ifstream in(path, std::ios::binary);
  in.seekg(position);
  std::string chunk(size, '\0');
  in.read(chunk.data(), size);
  chunk.resize(static_cast<size_t>(in.gcount()));
  return chunk;
}

// The download reply: its head, the chunk, and the length it announces.
std::string download_reply(server::impl& s, const std::string& payload, uint32_t& announced,
                           bool& end) {
  const auto* p = reinterpret_cast<const uint8_t*>(payload.data());
  if (payload.size() < cu::download_payload::size) return {};
  const uint32_t position = cu::get_u32(p + cu::download_payload::position);
  const uint32_t asked =
      std::min<uint32_t>(cu::get_u32(p + cu::download_payload::chunk_size), 1u << 20);
  const std::string name(reinterpret_cast<const char*>(p + cu::download_payload::file_name),
                         strnlen(reinterpret_cast<const char*>(p + cu::download_payload::file_name),
                                 cu::download_payload::file_name_size));
  const corporate_fault fault = s.opts.corporate;
  std::string chunk = chunk_of(s, name, position, asked);
  if (fault == corporate_fault::long_chunk) chunk += std::string(asked, 'x');
  std::string head(cu::download_reply::head_size, '\0');
  if (fault != corporate_fault::wrong_kind)
    head.replace(cu::download_reply::kind, 16, reinterpret_cast<const char*>(cu::client_kind), 16);
  uint32_t next = position + static_cast<uint32_t>(chunk.size());
  if (fault == corporate_fault::wrong_position) next = 0;
  head.replace(cu::download_reply::next_position, 4, u32(next));
  head.replace(cu::download_reply::chunk_length, 4, u32(static_cast<uint32_t>(chunk.size())));
  std::string reply = head + chunk;
  announced = static_cast<uint32_t>(reply.size());
  if (fault == corporate_fault::cut_reply) announced += 100, end = true;
  if (fault == corporate_fault::huge_length) announced = 0xFFFFFFFFu, reply.clear(), end = true;
  return reply;
}

}  // namespace

bool parse_corporate_fault(const std::string& text, corporate_fault& out) {
  static const std::pair<const char*, corporate_fault> names[] = {
      {"short-greeting", corporate_fault::short_greeting},
      {"silence", corporate_fault::silence},
      {"refuse", corporate_fault::refuse},
      {"cut-reply", corporate_fault::cut_reply},
      {"wrong-kind", corporate_fault::wrong_kind},
      {"long-chunk", corporate_fault::long_chunk},
      {"wrong-position", corporate_fault::wrong_position},
      {"huge-length", corporate_fault::huge_length},
  };
  for (const auto& [name, fault] : names)
    if (text == name) return out = fault, true;
  return false;
}

void serve_corporate(server::impl& s, int fd) {
  const corporate_fault fault = s.opts.corporate;
  if (fault == corporate_fault::short_greeting) {
    write_all(fd, greeting(cu::greeting::accepted).substr(0, cu::greeting::size - 1));
    return;
  }
  if (fault == corporate_fault::silence) {
    write_all(fd, greeting(cu::greeting::accepted).substr(0, 16));
    // Nothing more until the client leaves (or the server stops).
    char rest[64];
    while (::recv(fd, rest, sizeof rest, 0) > 0) {
    }
    return;
  }
  if (!write_all(fd, greeting(fault == corporate_fault::refuse ? 0 : cu::greeting::accepted)))
    return;
  for (;;) {
    uint8_t token[cu::token_length], header[cu::call_header::size];
    if (!read_all(fd, token, sizeof token) || !read_all(fd, header, sizeof header)) return;
    const uint32_t method = cu::get_u32(header + cu::call_header::method);
    const uint32_t length = cu::get_u32(header + cu::call_header::payload_length);
    if (length >= cu::max_payload) return;
    std::string payload(length, '\0');
    if (!read_all(fd, payload.data(), payload.size())) return;
    s.record("CALL " + std::to_string(method) + " " + hex(payload) + "\n");
    std::string reply;
    uint32_t announced = 0;
    bool end = false;
    if (method == cu::method_download) reply = download_reply(s, payload, announced, end);
    const std::string answer =
        std::string(reinterpret_cast<char*>(token), sizeof token) + u32(0) + u32(announced);
    if (!write_all(fd, answer + reply) || end) return;
  }
}

}  // namespace updserver
