// Converter modules: found through the Paths key or hb_log's folder, never
// by the system's search; GetFieldText's texts ended within the buffer;
// message 201 for a module without the export; raw selection conditions.
#include <gtest/gtest.h>

#include <hb_testing.h>

#include <filesystem>
#include <string>

#include "columns/field_info.h"
#include "hb_test.h"
#include "interfaces/field_types.h"
#include "log_fixture.h"

namespace logtest {
namespace {

constexpr char kPathsKey[] = "Software\\Quellor\\Harbelt Firewall\\Paths";

void set_paths_value(const char* name, const char* value) {
  HKEY key = nullptr;
  ASSERT_EQ(RegCreateKeyExA(HKEY_LOCAL_MACHINE, kPathsKey, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr,
                            &key, nullptr),
            ERROR_SUCCESS);
  if (value)
    RegSetValueExA(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(value),
                   static_cast<DWORD>(std::strlen(value) + 1));
  else
    RegDeleteValueA(key, name);
  RegCloseKey(key);
}

class Converters : public LogDatabase {
 protected:
  void SetUp() override {
    LogDatabase::SetUp();
    HbTestReset(HB_RESET_MESSAGE_BOXES);
    window = CreateWindowExA(0, "STATIC", "grid", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr,
                             nullptr);
    create_table(engine, "plug",
                 {{"Value", 1, field_type::long_int}, {"Other", 2, field_type::long_int}});
    add_record(engine, "plug", {{1, bytes_of_value(int32_t(3))}, {2, bytes_of_value(int32_t(4))}});
    add_record(engine, "plug", {{1, bytes_of_value(int32_t(5))}, {2, bytes_of_value(int32_t(6))}});
  }
  void TearDown() override {
    set_paths_value("hb_test_conv.hfp", nullptr);
    DestroyWindow(window);
    LogDatabase::TearDown();
  }
  // A column of field id over a converter display type.
  std::unique_ptr<field_info> column(const char* display_type, int32_t field_id = 1,
                                     int32_t index = 0) {
    auto f = std::make_unique<field_info>();
    f->set_view_window(window);
    field_description description;
    const std::string alias = "fld_" + std::to_string(field_id) + "_7";
    description.label = alias.c_str();
    description.field_id = static_cast<uint32_t>(field_id);
    description.type_code = field_type::long_int;
    f->bind_column(index, &description, nullptr);
    const std::string definition = std::string("\"Plug\", VISIBLE, 80, ") + display_type;
    EXPECT_TRUE(f->parse_definition(definition.c_str()));
    return f;
  }
  std::string message(int index) {
    HB_MSGBOX_RECORD record{};
    if (!HbMessageBoxGet(index, &record)) return "<none>";
    return std::string(record.caption) + ": " + record.text;
  }
  HWND window = nullptr;
};

TEST_F(Converters, ModulesAreFoundInTheirOwnPlacesOnly) {
  // Not beside hb_log, not in the Paths key: no module, whatever the
  // system's search would find.
  auto missing = column("<hb_test_conv.hfp>");
  EXPECT_FALSE(missing->has_converter());
  EXPECT_EQ(HbMessageBoxCount(), 1);
  EXPECT_EQ(message(0), "Error: Cannot load converter from '" + folder +
                            "hb_test_conv.hfp' module. Invalid converter '<hb_test_conv.hfp>' for "
                            "field 'fld_1_7'");
  // The Paths key's folder, ending in a separator, gets the name appended.
  set_paths_value("hb_test_conv.hfp", (hbtest::test_dir() + "/").c_str());
  EXPECT_TRUE(column("<hb_test_conv.hfp>")->has_converter());
  // A full path in the key.
  set_paths_value("hb_test_conv.hfp", (hbtest::test_dir() + "/hb_test_conv.hfp").c_str());
  EXPECT_TRUE(column("<hb_test_conv.hfp>")->has_converter());
  // hb_log's own folder.
  set_paths_value("hb_test_conv.hfp", nullptr);
  std::filesystem::copy_file(hbtest::test_dir() + "/hb_test_conv.hfp", folder + "hb_test_conv.hfp");
  EXPECT_TRUE(column("<hb_test_conv.hfp>")->has_converter());
  // Names with folders, drives or parent references are refused.
  HbTestReset(HB_RESET_MESSAGE_BOXES);
  for (const char* type : {"<../hb_test_conv.hfp>", "<sub\\hb_test_conv.hfp>", "<C:x.hfp>", "<>"})
    EXPECT_FALSE(column(type)->has_converter()) << type;
  EXPECT_EQ(HbMessageBoxCount(), 4);
  EXPECT_EQ(message(3),
            "Error: Cannot load converter from '' module. Invalid converter '<>' for "
            "field 'fld_1_7'");
  // Without an owner window nothing is shown.
  HbTestReset(HB_RESET_MESSAGE_BOXES);
  field_info quiet;
  field_description description;
  description.label = "fld_1_7";
  description.field_id = 1;
  description.type_code = field_type::long_int;
  quiet.bind_column(0, &description, nullptr);
  EXPECT_TRUE(quiet.parse_definition("\"Q\", VISIBLE, 80, <nothing.hfp>"));
  EXPECT_EQ(HbMessageBoxCount(), 0);
}

TEST_F(Converters, CellsComeFromGetFieldText) {
  std::filesystem::copy_file(hbtest::test_dir() + "/hb_test_conv.hfp", folder + "hb_test_conv.hfp");
  std::filesystem::copy_file(hbtest::test_dir() + "/hb_test_noconv.hfp",
                             folder + "hb_test_noconv.hfp");
  harbelt_log2* records = nullptr;
  ASSERT_EQ(engine->open_query("select * from plug", query_flag::read_only, &records), 0);
  ASSERT_EQ(records->move_first(), 0);
  char text[64];
  auto cell = [&](field_info& f) -> std::string {
    field_value_request request;
    request.text = text;
    request.text_size = sizeof text;
    request.mode = value_mode::cell;
    request.record = records;
    text[0] = '\0';
    if (!f.get_text(&request)) return "<false>";
    EXPECT_EQ(request.image_index, -1);
    return text;
  };
  auto converted = column("<hb_test_conv.hfp>");
  EXPECT_EQ(cell(*converted), "value 3");
  EXPECT_TRUE(converted->supports_selection_filter());
  // A text that fills the buffer is ended at its last byte.
  auto filling = column("<hb_test_conv.hfp>", 2, 1);
  EXPECT_EQ(cell(*filling), std::string(63, 'x'));
  // A field the module does not convert stays empty.
  auto other = column("<hb_test_conv.hfp>", 9);
  EXPECT_EQ(cell(*other), "<false>");
  HbTestReset(HB_RESET_MESSAGE_BOXES);
  auto without = column("<hb_test_noconv.hfp>");
  EXPECT_EQ(cell(*without), "<false>");
  EXPECT_FALSE(without->supports_selection_filter());
  EXPECT_NE(without->get_converter(), nullptr);
  EXPECT_EQ(HbMessageBoxCount(), 1);
  // Selection conditions compare the stored number, not the text.
  for (const auto& [mode, condition] : {std::pair{value_mode::include, "( fld_1_7=3 )"},
                                        std::pair{value_mode::exclude, "( fld_1_7<>3 )"}}) {
    field_value_request request;
    request.text = text;
    request.text_size = sizeof text;
    request.mode = mode;
    request.record = records;
    ASSERT_TRUE(converted->build_selection_condition(&request));
    EXPECT_STREQ(text, condition);
  }
  records->Release();
}

}  // namespace
}  // namespace logtest
