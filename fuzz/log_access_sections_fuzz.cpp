// Fuzz target: the registration and request sections as a viewer in another
// process may write them. The input fills the registration section, then
// the request section; a request whose statement passes the single-select
// guard goes on to the driver's rewriter, as the engine would run it.
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "access_dialect.h"
#include "fuzz_support.h"
#include "interfaces/log_access_protocol.h"
#include "log_access/request_sections.h"
#include "select_shape.h"

namespace {

// A section of exactly its size, the input's bytes first and zeros after.
std::vector<uint8_t> section(hbfuzz::input& in, size_t size) {
  std::string_view bytes = in.rest();
  std::vector<uint8_t> out(size, 0);
  const size_t taken = std::min(size, bytes.size());
  std::memcpy(out.data(), bytes.data(), taken);
  // What is left stays for the next section.
  in = hbfuzz::input(reinterpret_cast<const uint8_t*>(bytes.data()) + taken, bytes.size() - taken);
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  hbfuzz::input in(data, size);
  const std::vector<uint8_t> registration = section(in, registration_layout::size);
  const std::vector<uint8_t> request = section(in, request_layout::size);

  const registration_entry listener = read_registration(registration.data());
  HB_FUZZ_CHECK(listener.table.size() < channel_capacity::name);
  HB_FUZZ_CHECK(listener.table.find('\0') == std::string::npos);

  const request_entry asked = read_request(request.data());
  HB_FUZZ_CHECK(asked.statement.size() < channel_capacity::statement);
  HB_FUZZ_CHECK(asked.payload.size() <= channel_capacity::payload);
  if (!is_single_select(asked.statement.c_str())) return 0;
  std::vector<std::string> statements;
  std::string error;
  if (hb::odbc::rewrite_access_sql(asked.statement, statements, error)) {
    // One select stays one statement.
    HB_FUZZ_CHECK(statements.size() == 1);
    hb::odbc::single_table_select(hb::odbc::tokens_of(statements.front()));
  }
  return 0;
}
