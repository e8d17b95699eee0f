// The corporate protocol's client against the update server's stand-in:
// greetings, calls with their payloads, downloads in chunks and replies
// that break the rules.
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <hb_test.h>
#include <hb_testing.h>

#include "interfaces/corporate_update_protocol.h"
#include "update/corporate/system_text.h"
#include "update/corporate/update_client.h"
#include "update/settings/engine_settings.h"
#include "updserver.h"

namespace {

namespace cu = corporate_update;
using updserver::corporate_fault;

// A server of one file, "files/got.zip", with a fault for every connection;
// the client's settings point at it.
class corporate_server {
 public:
  // Starts the server and points the process-wide settings at it, so it must be constructed before
  // the client connects. A later instance redirects the settings to itself.
  corporate_server(corporate_fault fault, const std::string& file = "") {
    const std::string folder = hbtest::make_temp_dir("served");
    CreateDirectoryA((folder + "/files").c_str(), nullptr);
    hbtest::write_file(folder + "/files/got.zip", file);
    updserver::options o;
    o.folder = folder;
    o.http_port = -1;
    // Port 0 lets the system pick a free one; the number actually taken is read back from bound()
    // after the start.
    o.corporate_port = 0;
    o.corporate = fault;
    std::string reason;
    started_ = server_.start(o, reason);
    // EXPECT and not ASSERT, because a constructor cannot use the returning form.
    EXPECT_TRUE(started_) << reason;
    settings().aus_addr[0] = 127, settings().aus_addr[1] = 0, settings().aus_addr[2] = 0,
    settings().aus_addr[3] = 1;
    settings().aus_port = static_cast<uint16_t>(server_.bound().corporate);
  }
  // The calls as the server logged them: method and payload.
  std::vector<std::pair<uint32_t, std::string>> calls() const {
    std::vector<std::pair<uint32_t, std::string>> out;
    for (const std::string& line : server_.requests()) {
      unsigned method = 0;
      // Cleared for each line, so a call logged without a payload yields an empty string and not
      // the digits of the call before. 2047 digits make 1023 whole bytes, well above the 439 of
      // the largest payload checked here.
      char hex[2048] = {};
      // One converted field is enough: the method must be there, the payload may be missing. Other
      // log lines convert nothing and are skipped.
      if (std::sscanf(line.c_str(), "CALL %u %2047s", &method, hex) < 1) continue;
      std::string bytes;
      for (size_t i = 0; hex[i] && hex[i + 1]; i += 2)
        bytes += static_cast<char>(std::stoi(std::string(hex + i, 2), nullptr, 16));
      out.emplace_back(method, bytes);
    }
    return out;
  }

 private:
  updserver::server server_;
  bool started_ = false;
};

// Whether the debugger output since the last check holds the text.
bool traced(const std::string& text) {
  // The output is copied before the reset and cleared whether or not the text was found, so a
  // second question about the same output finds nothing.
  const bool found = std::string(HbDebugOutput()).find(text) != std::string::npos;
  HbTestReset(HB_RESET_DEBUG_OUTPUT);
  return found;
}

// The number in the trace tells at which stage the greeting failed. Whatever the stage, the client
// must end up unconnected, and a download attempted then gives -1, apart from the positive results
// of a download that was started.
TEST(CorporateClient, GreetingsThatFail) {
  const struct {
    corporate_fault fault;
    const char* code;
  } cases[] = {
      {corporate_fault::short_greeting, "fault to initialize 6/"},  // 33 bytes, then the end
      {corporate_fault::refuse, "fault to initialize 9/"},          // status 0
      {corporate_fault::silence, "fault to initialize 8/"},  // the identity, then 2 s of nothing
  };
  for (const auto& c : cases) {
    corporate_server server(c.fault);
    // Cleared after the server has started, so the trace searched below comes from this client
    // alone.
    HbTestReset(HB_RESET_DEBUG_OUTPUT);
    update_client client;
    EXPECT_FALSE(client.connect());
    EXPECT_TRUE(traced(c.code)) << c.code;
    EXPECT_FALSE(client.connected());
    EXPECT_EQ(
        client.download_file("files/got.zip", (hbtest::make_temp_dir("corp") + "/a.zip").c_str()),
        -1);
  }
}

TEST(CorporateClient, NoServerTriesASecondSocketOnce) {
  uint16_t port = 0;
  {
    // Started only to learn a port that was free a moment ago; it stops at the end of the block,
    // leaving nobody listening there.
    corporate_server gone(corporate_fault::none);
    port = settings().aus_port;
  }
  settings().aus_port = port;
  HbTestReset(HB_RESET_DEBUG_OUTPUT);
  update_client client;
  EXPECT_FALSE(client.connect());
  // Kept as a copy because traced() clears the output, which the failure message still has to
  // show.
  const std::string output = HbDebugOutput();
  EXPECT_NE(output.find("[remote_command_client] connect_t::"), std::string::npos) << output;
  EXPECT_TRUE(traced("fault to initialize 5/")) << output;
  EXPECT_FALSE(client.open());
}

TEST(CorporateClient, SessionCallsCarryTheirPayloads) {
  corporate_server server(corporate_fault::none);
  {
    // The block ends the client before the server's log is read.
    update_client client;
    ASSERT_TRUE(client.connect());
    EXPECT_TRUE(client.open());
    EXPECT_TRUE(client.start_session());
    EXPECT_TRUE(client.close());
  }
  auto calls = server.calls();
  ASSERT_EQ(calls.size(), 3u);
  EXPECT_EQ(calls[0].first, cu::method_open);
  EXPECT_EQ(calls[1].first, cu::method_start_session);
  EXPECT_EQ(calls[2].first, cu::method_close);
  const auto* open = reinterpret_cast<const uint8_t*>(calls[0].second.data());
  ASSERT_EQ(calls[0].second.size(), cu::session_payload::size);
  // The payload begins with its own size: 4 bytes for this field, 16 for the kind and 16 for the
  // connection id make 36.
  EXPECT_EQ(cu::get_u32(open), 36u);
  EXPECT_EQ(std::memcmp(open + cu::session_payload::kind, cu::client_kind, 16), 0);
  // One connection id for every call of the connection.
  EXPECT_EQ(calls[2].second, calls[0].second);
  const std::string& start = calls[1].second;
  ASSERT_EQ(start.size(), cu::start_payload::size);
  EXPECT_EQ(cu::get_u32(reinterpret_cast<const uint8_t*>(start.data())), 439u);
  // The session start carries the same id as the open call, at an offset of its own, so the server
  // can tie the two together.
  EXPECT_EQ(start.substr(cu::start_payload::connection, 16),
            calls[0].second.substr(cu::session_payload::connection, 16));
  EXPECT_NE(start[cu::start_payload::computer_name], '\0');
  // Built from a pointer, the string ends at the field's first NUL, so padding after the text does
  // not count.
  EXPECT_EQ(std::string(start.data() + cu::start_payload::system_text), system_text());
}

TEST(CorporateClient, DownloadsInChunks) {
  // A chunk shorter than 10240 bytes ends the download. 25000 bytes arrive as 10240, 10240 and
  // 4520, in three calls; exactly 10240 needs a second call, since a full chunk does not tell that
  // it was the last. With wrong_position the first chunk is already in the file although the
  // result is 5.
  const struct {
    size_t size;
    corporate_fault fault;
    int result;
    size_t written;
    size_t calls;
  } cases[] = {
      {10240, corporate_fault::none, 0, 10240, 2},  // the second chunk is empty
      {25000, corporate_fault::none, 0, 25000, 3},
      {100, corporate_fault::cut_reply, 0, 100, 1},  // what arrived is taken
      {100, corporate_fault::wrong_kind, 6, 0, 1},
      {20480, corporate_fault::wrong_position, 5, 10240, 1},
      {100, corporate_fault::long_chunk, 5, 0, 1},
      {100, corporate_fault::huge_length, 3, 0, 1},
  };
  for (const auto& c : cases) {
    std::string file(c.size, '\0');
    // 10240 is 40 times 256, so with i * 7 alone all chunks would hold the same bytes and a
    // repeated or swapped one would go unnoticed. The slow i / 251 makes them differ.
    for (size_t i = 0; i < file.size(); ++i) file[i] = static_cast<char>(i * 7 + i / 251);
    corporate_server server(c.fault, file);
    HbTestReset(HB_RESET_DEBUG_OUTPUT);
    const std::string local = hbtest::make_temp_dir("download") + "/got.zip";
    {
      // The client's life ends with this block, before the local file and the server's log are
      // examined.
      update_client client;
      ASSERT_TRUE(client.connect());
      EXPECT_EQ(client.download_file("files/got.zip", local.c_str()), c.result) << c.size;
    }
    // A length no reply of the protocol has is refused before anything is
    // allocated.
    if (c.fault == corporate_fault::huge_length) {
      EXPECT_TRUE(traced("error during invoke: 9/"));
    }
    // A download that fails leaves exactly the bytes accepted before the failure, a prefix of the
    // served file.
    EXPECT_EQ(hbtest::read_file(local), file.substr(0, c.written)) << c.size;
    auto calls = server.calls();
    ASSERT_EQ(calls.size(), c.calls) << c.size;
    const auto* first = reinterpret_cast<const uint8_t*>(calls[0].second.data());
    EXPECT_EQ(cu::get_u32(first), 300u);
    EXPECT_STREQ(reinterpret_cast<const char*>(first + cu::download_payload::file_name),
                 "files/got.zip");
    EXPECT_EQ(cu::get_u32(first + cu::download_payload::chunk_size), 10240u);
    // Only a download that went on has a second payload to look at; it must ask for the bytes
    // right after the first chunk.
    if (c.calls > 1) {
      const auto* second = reinterpret_cast<const uint8_t*>(calls[1].second.data());
      EXPECT_EQ(cu::get_u32(second + cu::download_payload::position), 10240u);
    }
  }
}

// Result 3 is also what a reply of impossible length gives, so the empty call list is what proves
// that the name was refused before anything was sent. A name cut to fit could fetch a different
// file.
TEST(CorporateClient, LongRemoteNamesAreRefusedNotCut) {
  corporate_server server(corporate_fault::none, "data");
  {
    update_client client;
    ASSERT_TRUE(client.connect());
    EXPECT_EQ(client.download_file(std::string(256, 'n').c_str(),
                                   (hbtest::make_temp_dir("long") + "/x").c_str()),
              3);
  }
  EXPECT_TRUE(server.calls().empty());
}

}  // namespace
