// The texts of an attachment event: senders split into name and address,
// the file type of a name, the action values' strings.
#include <gtest/gtest.h>

#include <string>

#include "attachguard_ids.h"
#include "mail_event.h"

namespace {

TEST(attach_event, senders_split_into_name_and_address) {
  std::string long_name;
  for (int i = 0; i < 150; ++i) long_name += "\xC3\xA9";  // é: two bytes each
  const struct {
    std::string sender, name, address;
  } cases[] = {
      {"\"John Smith\" <john@example.com>", "John Smith", "john@example.com"},
      {"John Smith   <john@example.com>", "John Smith", "john@example.com"},
      {"john@example.com", "john", "john@example.com"},
      {"postmaster", "postmaster", "postmaster"},
      {"<john@example.com>", "", "john@example.com"},
      {"John <john@example.com", "John", "john@example.com"},
      {"\"Unclosed <john@example.com>", "Unclosed <", "john@example.com"},
      // Cut within 199 bytes, never inside a character.
      {long_name + " <" + long_name + ">", long_name.substr(0, 198), long_name.substr(0, 198)},
      {std::string(250, 'a'), std::string(199, 'a'), std::string(199, 'a')},
  };
  for (const auto& c : cases) {
    const sender_parts parts = split_sender(c.sender.c_str());
    EXPECT_EQ(parts.name, c.name) << c.sender;
    EXPECT_EQ(parts.address, c.address) << c.sender;
  }
}

TEST(attach_event, the_file_type_is_the_last_dot_and_what_follows) {
  EXPECT_EQ(file_type_text("archive.tar.gz"), ".gz");
  EXPECT_EQ(file_type_text("Report.PDF.exe"), ".exe");
  // Trailing dots and blanks are no part of the type.
  EXPECT_EQ(file_type_text("Report.exe. "), ".exe");
  EXPECT_EQ(file_type_text("name."), std::nullopt);
  EXPECT_EQ(file_type_text("README"), std::nullopt);
  EXPECT_EQ(file_type_text(nullptr), std::nullopt);
}

TEST(attach_event, action_values_name_their_strings) {
  const struct {
    uint8_t actions;
    UINT id;
  } cases[] = {{0, IDS_ACTION_NONE},
               {1, IDS_ACTION_RENAMED},
               {2, IDS_ACTION_REPORTED},
               {3, IDS_ACTION_RENAMED_REPORTED},
               {4, IDS_ACTION_NONE},
               {255, IDS_ACTION_NONE}};
  for (const auto& c : cases) EXPECT_EQ(action_text_id(c.actions), c.id) << int(c.actions);
}

}  // namespace
