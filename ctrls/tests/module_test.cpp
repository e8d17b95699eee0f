// hb_ctrls as the host loads it: its exports by name, its texts in the
// machine's language, and the answers of the choosers that are to come.
#include <string>

#include "allocation_counter.h"
#include "ctrls_fixture.h"

namespace ctrlstest {
namespace {

class CtrlsStartup : public CtrlsModule {};

template <class T>
T block() {
  T b{};
  b.cbSize = sizeof b;
  return b;
}

TEST_F(CtrlsStartup, ExportsEveryEntryByItsName) {
  install_shipped();
  for (const char* name :
       {"ChooseAddress", "ChooseAddressClose", "ChoosePort", "ChoosePortClose", "ChoosePort2",
        "ChoosePort2Close", "ChooseProtocol", "ChooseIPProtocols", "ChooseIPProtocolsClose",
        "ChooseDirection", "ChooseICMPTypes", "ChooseColumns", "ChooseAdvancedSettings",
        "OpenTokenizer", "CloseTokenizer", "OpenICMPTokenizer", "CloseICMPTokenizer",
        "SubclassHiperlinkButton", "SubclassRuleDescriptionCtrl"})
    EXPECT_NE(GetProcAddress(module, name), nullptr) << name;
}

// The language code names a script file: only a plain code is taken.
TEST_F(CtrlsStartup, TakesOnlyAPlainLanguageCode) {
  struct language_case {
    const char* code;
    const char* fallback_text;
  } const cases[] = {{"de", "Typ %d/%d"},     {"DE", "Typ %d/%d"},   {"en", "Type %d/%d"},
                     {"../de", "Type %d/%d"}, {"d e", "Type %d/%d"}, {"", "Type %d/%d"}};
  for (const language_case& c : cases) {
    SCOPED_TRACE(c.code);
    if (module) FreeLibrary(module);
    install_shipped();
    FreeLibrary(module);
    set_language(c.code);
    module = LoadLibraryA((folder + "hb_ctrls.dll").c_str());
    ASSERT_NE(module, nullptr);
    char text[64] = {};
    LoadStringA(module, 481, text, sizeof text);
    EXPECT_STREQ(text, c.fallback_text);
  }
}

// A host may load and unload the module as often as it likes: an unload
// frees what the load made.
TEST_F(CtrlsStartup, AnUnloadFreesWhatTheLoadMade) {
  install_shipped();
  const auto reload = [&] {
    ASSERT_TRUE(FreeLibrary(module));
    module = LoadLibraryA((folder + "hb_ctrls.dll").c_str());
    ASSERT_NE(module, nullptr);
  };
  reload();  // what the platform keeps for a module once seen is made by now
  const long before = live_blocks_of_this_thread();
  for (int i = 0; i < 3; ++i) reload();
  EXPECT_EQ(live_blocks_of_this_thread(), before);
}

TEST_F(CtrlsStartup, ChoosersRefuseNoBlock) {
  install_shipped();
  EXPECT_EQ(export_of<choose_address_fn>("ChooseAddress")(nullptr), 2);
  EXPECT_EQ(export_of<choose_address_fn>("ChooseAddressClose")(nullptr), 0);
  EXPECT_EQ(export_of<choose_ip_protocols_fn>("ChooseIPProtocolsClose")(nullptr), 0);
  EXPECT_EQ(export_of<choose_protocol_fn>("ChooseProtocol")(nullptr), 2);
  EXPECT_EQ(export_of<choose_ip_protocols_fn>("ChooseIPProtocols")(nullptr), 2);
  EXPECT_EQ(export_of<choose_direction_fn>("ChooseDirection")(nullptr), 2);
  EXPECT_EQ(export_of<choose_icmp_types_fn>("ChooseICMPTypes")(nullptr), 2);
  EXPECT_EQ(export_of<choose_columns_fn>("ChooseColumns")(nullptr), 2);
  EXPECT_EQ(export_of<choose_advanced_fn>("ChooseAdvancedSettings")(nullptr), 0);
  EXPECT_EQ(export_of<choose_port_fn>("ChoosePort")(nullptr), 2);
  EXPECT_EQ(export_of<choose_port_fn>("ChoosePortClose")(nullptr), 0);
  EXPECT_EQ(export_of<choose_port2_fn>("ChoosePort2")(nullptr), 2);
  EXPECT_EQ(export_of<choose_port2_fn>("ChoosePort2Close")(nullptr), 0);
}

}  // namespace
}  // namespace ctrlstest
