// hb_cmn's port and protocol dialogs as hb_log's filters run them: the
// input shown with names, texts typed, OK refused and accepted, Cancel, and
// the dialogs' own results.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cmn_library.h"
#include "dialog_script.h"
#include "hb_input.h"
#include "hb_pictures.h"
#include "hb_recording.h"
#include "interfaces/hb_cmn_ids.h"

namespace {

// Runs the port and protocol dialogs through drive, which enters one text per step and reports the
// text first shown, the number of steps and the answer of run. A refused text leaves the dialog
// open, so the script is called again with the next one; an accepted text ends the loop. The tests
// then compare the dialog's result with the expected ranges or numbers, and check reference counts
// and the call log.
struct dialog_run {
  std::string shown;
  int steps = 0;
  bool confirmed = false;
};

// Shows the dialog, types each text in turn and presses OK (Cancel when
// typed is empty); all texts but the last must be refused.
template <class Dialog>
dialog_run drive(Dialog* dialog, int edit, const std::vector<std::string>& typed,
                 const char* picture = nullptr) {
  dialog_run out;
  hbtest::modal_script script([&](HWND d, int step) {
    // Overwritten at each step, so it ends as the number of steps taken: "99999" refused and then
    // "https, 8000-8080" accepted gives 2.
    out.steps = step + 1;
    if (step == 0) {
      out.shown = cmntest::control_text(d, edit);
      if (picture) {
        EXPECT_TRUE(hbtest::matches_reference(d, picture));
      }
    }
    if (typed.empty()) {
      cmntest::press(d, IDCANCEL);
      return false;
    }
    // A step beyond the last text means that a text expected to pass was refused. The test fails
    // here, and Cancel ends the modal loop, which would otherwise wait for more input.
    if (static_cast<size_t>(step) >= typed.size()) {
      ADD_FAILURE() << "still open after \"" << typed.back() << "\"";
      cmntest::press(d, IDCANCEL);
      return false;
    }
    cmntest::type_over(d, edit, typed[static_cast<size_t>(step)]);
    cmntest::press(d, IDOK);
    // True even after the last text: if OK is accepted the dialog closes and no further step
    // comes; if not, the check above reports it.
    return true;
  });
  HWND parent = hbtest::make_parent();
  out.confirmed = dialog->run(parent);
  DestroyWindow(parent);
  return out;
}

TEST(PortDialog, ShowsTheRangesWithNamesAndParsesWithTheCallersTokenizer) {
  cmntest::cmn_library lib;
  ASSERT_NE(lib.create_port_dlg, nullptr);
  // In each case the last typed text must be accepted and those before it refused: 99999 is above
  // 65535, an empty text names no port, and 2000-1000 runs backwards. An empty typed list stands
  // for Cancel.
  const struct {
    int kind;
    const char* input;  // null: no list
    const char* shown;
    std::vector<std::string> typed;
    std::vector<std::string> result;
    const char* picture;
  } cases[] = {
      {1,
       "80, 1000-2000",
       "http, 1000-2000",
       {"99999", "https, 8000-8080"},
       {"443", "8000-8080"},
       "port_dialog"},
      {1, nullptr, "", {"", "2000-1000", "21"}, {"21"}, nullptr},
      {2,
       "ntp,netbios-ns-netbios-dgm",
       "ntp, netbios-ns-netbios-dgm",
       {"DOMAIN, 67-68"},
       {"53", "67-68"},
       nullptr},
      {1, "smtp", "smtp", {}, {}, nullptr},
  };
  for (const auto& c : cases) {
    cmn_tokenizer* tokenizer = lib.create_tokenizer(c.kind, 0);
    cmn_range_list* input = nullptr;
    if (c.input) {
      ASSERT_TRUE(tokenizer->parse(&input, c.input, 0, 0));
    }
    cmn_port_dialog* dialog = lib.create_port_dlg();
    ASSERT_NE(dialog, nullptr);
    dialog->set_input(input, tokenizer);
    dialog->set_title("Remote port Filter");
    auto run = drive(dialog, IDC_HB_CMN_PORTS, c.typed, c.picture);
    EXPECT_EQ(run.shown, c.shown);
    EXPECT_EQ(run.confirmed, !c.typed.empty());
    // Cancel is pressed in the first step, hence 1; otherwise there is one step per text.
    EXPECT_EQ(run.steps, c.typed.empty() ? 1 : static_cast<int>(c.typed.size()));
    // The caller lets its tokenizer and list go before the dialog.
    tokenizer->release();
    if (input) input->release();
    if (c.typed.empty()) {
      EXPECT_EQ(dialog->result(), nullptr);
    } else {
      // The result belongs to the dialog, so it is read before the dialog's release and is not
      // released here.
      EXPECT_EQ(cmntest::range_texts(dialog->result()), c.result) << c.shown;
    }
    EXPECT_EQ(dialog->release(), 0);
  }
}

TEST(PortDialog, EveryCallIsWrittenToTheCallLog) {
  cmntest::cmn_library lib;
  ASSERT_NE(lib.create_port_dlg, nullptr);
  cmn_tokenizer* tokenizer = lib.create_tokenizer(1, 0);
  cmn_port_dialog* dialog = lib.create_port_dlg();
  // Cleared after both create calls, so the expected log begins with what set_input causes.
  cmntest::clear_log();
  dialog->set_input(nullptr, tokenizer);
  dialog->set_title("Port Filter");
  drive(dialog, IDC_HB_CMN_PORTS, {"80"});
  dialog->result();
  tokenizer->release();
  dialog->release();
  // The dialog takes its own reference to the tokenizer in set_input and gives it back when
  // released, which accounts for the second "tcp release". The parsed list also lives until then.
  // A null input list is logged as -1.
  EXPECT_EQ(cmntest::log_lines(), (std::vector<std::string>{
                                      "tcp add_ref",
                                      "port_dlg set_input -1 tokenizer",
                                      "port_dlg set_title \"Port Filter\"",
                                      "tcp parse \"80\" -> 1",
                                      "port_dlg run -> 1",
                                      "port_dlg result 1",
                                      "tcp release",
                                      "port_dlg release",
                                      "tcp release",
                                      "range_list release 1",
                                  }));
}

TEST(ProtocolDialog, ShowsNamesAndAnswersAListOfItsOwn) {
  cmntest::cmn_library lib;
  ASSERT_NE(lib.create_proto_dlg, nullptr);
  // The number 300, the range 1-5 and the unknown name foo are each refused. Order and duplicates
  // survive, as 17,6,17 shows, and 99 appears in digits because it has no name. Unlike in the port
  // dialog, an empty text is accepted.
  const struct {
    std::vector<uint16_t> input;
    const char* shown;
    std::vector<std::string> typed;
    std::vector<uint16_t> result;
    const char* picture;
  } cases[] = {
      {{6, 17},
       "TCP, UDP",
       {"icmp, 47, 300", "1-5", "tcp, foo", "ICMP, gre, 50, 132"},
       {1, 47, 50, 132},
       "protocol_dialog"},
      {{}, "", {"17,6,17"}, {17, 6, 17}, nullptr},
      {{99, 1}, "99, ICMP", {""}, {}, nullptr},
      {{6}, "TCP", {}, {}, nullptr},
  };
  for (const auto& c : cases) {
    auto* protocols = new _cloneable_list_t<uint16_t>;
    for (uint16_t p : c.input) protocols->add(p);
    cmn_protocol_dialog* dialog = lib.create_proto_dlg();
    ASSERT_NE(dialog, nullptr);
    dialog->set_title("Protocol Filter");
    dialog->set_input(protocols);
    // The dialog holds a reference of its own until it is released.
    EXPECT_EQ(protocols->add_ref(), 3);
    // Gives back the reference taken just to read the count: one came from new, one is the
    // dialog's, and this was the third.
    protocols->release();
    auto run = drive(dialog, IDC_HB_CMN_PROTOCOLS, c.typed, c.picture);
    EXPECT_EQ(run.shown, c.shown);
    EXPECT_EQ(run.confirmed, !c.typed.empty());
    _cloneable_list_t<uint16_t>* result = dialog->result();
    if (c.typed.empty()) {
      // Null means cancelled; an accepted empty text gives a list without items instead.
      EXPECT_EQ(result, nullptr);
    } else {
      ASSERT_NE(result, nullptr);
      std::vector<uint16_t> numbers;
      for (auto* n = result->first; n; n = n->next) numbers.push_back(n->data);
      EXPECT_EQ(numbers, c.result) << c.shown;
    }
    EXPECT_EQ(dialog->release(), 0);
    // With the dialog gone, the caller's reference is the last one, so the count reaches zero.
    EXPECT_EQ(protocols->release(), 0);
  }
}

}  // namespace
