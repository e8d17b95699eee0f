// The choosers' dialogs in the machine's language: each opened through its
// export with German chosen, its caption and its controls' texts read.
#include <functional>
#include <string>
#include <vector>

#include "ctrls_fixture.h"
#include "hb_input.h"
#include "hb_recording.h"
#include "res/resource_ids.h"
#include "test_columns.h"

namespace ctrlstest {
namespace {

// The texts a dialog's visible controls show, in their order; lists, edits
// and places show none.
std::vector<std::string> control_texts(HWND dialog) {
  // The walk covers direct children only and goes from the top of the z-order down. The expected
  // texts must be listed in that order, which is why the group boxes come last.
  std::vector<std::string> texts;
  for (HWND child = GetWindow(dialog, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
    std::string text = hbtest::text_of(child);
    // The emptiness check comes before the move, as the string must not be read once it has been
    // moved from.
    if (IsWindowVisible(child) && !text.empty()) texts.push_back(std::move(text));
  }
  return texts;
}

// Serves both for the dialogs a case expects and for those the script meets, so the two are
// compared field by field.
struct dialog_seen {
  std::string caption;
  std::vector<std::string> texts;
};

class DialogLanguage : public CtrlsModule {
 protected:
  // The protocol list is cut down to a single TCP line. `install` sets the language before it
  // loads the module, so the module starts with German already chosen.
  void SetUp() override { install(hbtest::read_file(hbtest::out_dir() + "/service.lst"), "6,tcp,TCP\n", "DE"); }
  // The language is kept in the registry and would outlast this test, so it is put back to the
  // default for the tests that follow.
  void TearDown() override {
    CtrlsModule::TearDown();
    set_language("");
  }
};

// Each case opens its dialog through an export that does not return until the dialog closes. A
// shared script meanwhile notes the captions and texts and cancels, and what it saw is then
// compared with the expected dialogs in order.
TEST_F(DialogLanguage, TheChoosersOpenInGerman) {
  // `columns` keeps a pointer to this record, so it lives in the test's own scope and outlasts
  // both column cases. Its caption appears only inside lists, so it is not among the expected
  // texts.
  COLUMN_INFO time{};
  time.caption = "Zeit";
  time.visible = 1;
  test_columns columns;
  columns.entries.push_back(&time);

  struct dialog_case {
    const char* name;
    std::function<void()> open;
    std::vector<dialog_seen> expected;  // the dialogs in the order they open
  } const cases[] = {
      {"protocol",
       [this]() {
         CHOOSE_PROTOCOL block{};
         // Matches the one protocol that the fixture's list file names.
         block.nProtocol = 6;
         export_of<choose_protocol_fn>("ChooseProtocol")(&block);
       },
       {{"Protokoll auswählen", {"Protokoll auswählen:", "&TCP", "&UDP", "&IP", "U&nbekannt", "OK", "Abbrechen"}}}},
      {"direction",
       [this]() {
         CHOOSE_DIRECTION block{};
         block.cbSize = sizeof block;
         block.bInbound = 1;
         export_of<choose_direction_fn>("ChooseDirection")(&block);
       },
       {{"Richtung",
         {"Wählen Sie die Richtung der Verbindung:", "Eingehend. Vom Remotehost zu Ihrem Computer.",
          "Ausgehend. Von Ihrem Computer zum Remotehost.", "OK", "Abbrechen"}}}},
      {"IP protocols",
       [this]() {
         CHOOSE_IP_PROTOCOLS block{};
         block.cbSize = sizeof block;
         export_of<choose_ip_protocols_fn>("ChooseIPProtocols")(&block);
         // The second export gets the same block, which therefore has to live until both calls are
         // done.
         export_of<choose_ip_protocols_fn>("ChooseIPProtocolsClose")(&block);
       },
       {{"IP-Protokolle", {"Regel auf folgende Protokolle &anwenden:", "OK", "Abbrechen"}}}},
      {"ICMP",
       [this]() {
         CHOOSE_ICMP_TYPES block{};
         block.cbSize = sizeof block;
         export_of<choose_icmp_types_fn>("ChooseICMPTypes")(&block);
       },
       {{"ICMP-Einstellungen",
         {"Legen Sie fest, welche ICMP-Nachrichten bei eingehenden und ausgehenden Verbindungen erlaubt sind. "
          "Ein Häkchen erlaubt die Verbindung.",
          "&Standard", "&OK", "&Abbrechen"}}}},
      {"address and resolver",
       [this]() {
         CHOOSE_ADDRESS block{};
         export_of<choose_address_fn>("ChooseAddress")(&block);
         export_of<choose_address_fn>("ChooseAddressClose")(&block);
       },
       {{"Remoteadresse auswählen",
         {"Domänenname (Internetverbindung nötig)", "IP-Nummer (Platzhalter erlaubt)", "IP-Adresse mit Subnetzmaske",
          "Beispiel: 195.168.1.*", "&Hinzufügen", "Än&dern", "&Entfernen", "OK", "Abbrechen"}},
        {"IP-Adresse auflösen", {"Die IP-Adresse wird aufgelöst. Bitte warten...", "Abbrechen"}}}},
      {"column check list",
       [this, &columns]() {
         CHOOSE_COLUMNS block{};
         block.cbSize = sizeof block;
         // With the flags left at 0 this opens the check list; the next case sets them to 1 and
         // gets the three lists from the same columns.
         block.pColumns = &columns;
         export_of<choose_columns_fn>("ChooseColumns")(&block);
       },
       {{"Spalten",
         {"Wählen Sie die Spalten, die die Ansicht zeigen soll. Mit „Nach oben“ und „Nach unten“ verschieben Sie "
          "die markierten Spalten.",
          "Nach &oben", "Nach &unten", "&Zurücksetzen", "OK", "Abbrechen"}}}},
      {"column lists",
       [this, &columns]() {
         CHOOSE_COLUMNS block{};
         block.cbSize = sizeof block;
         block.pColumns = &columns;
         block.fFlags = 1;
         export_of<choose_columns_fn>("ChooseColumns")(&block);
       },
       {{"Spalten",
         {"Verfügbare Felder", "Hinzufügen >", "< Entfernen", "Hinzufügen >", "< Entfernen", "Spaltenüberschriften",
          "Aufgeführte Felder", "Erweitert...", "OK", "Abbrechen"}}}},
      {"view settings",
       [this]() {
         CHOOSE_ADVANCED block{};
         block.cbSize = sizeof block;
         export_of<choose_advanced_fn>("ChooseAdvancedSettings")(&block);
       },
       {{"Erweitert",
         // The group boxes lie behind the buttons they hold.
         {"&Nie", "Wenn &zwischengespeichert", "&Immer", "N&ummer", "Nam&e", "Automatisch", "Bytes", "KB", "MB", "OK",
          "Abbrechen", "Namen auflösen", "Port anzeigen als", "Datenverkehr anzeigen als"}}}},
  };

  // Manual-reset and unsignalled at first: it stays signalled once a look-up is held, until the
  // loop resets it for the next case.
  HANDLE held = CreateEventA(nullptr, TRUE, FALSE, nullptr);
  for (const dialog_case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<dialog_seen> seen;
    bool looked_up = false;
    // Set before the dialog opens, so that no look-up can finish before the resolver has been
    // seen.
    HbHoldNameLookups(held);
    // Most cases take the short way: note the dialog once and cancel it. The address case takes
    // three stages: note the address dialog and start a look-up, note the resolver and cancel it,
    // then cancel the address dialog without noting it again.
    hbtest::modal_script script([&](HWND d, int) {
      const std::string caption = hbtest::text_of(d);
      if (caption == "Remoteadresse auswählen" && !looked_up) {
        // A name to look up brings the resolver up; its look-up is held until it is cancelled.
        seen.push_back({caption, control_texts(d)});
        looked_up = true;
        // Domain mode is chosen before the name is entered, and Add then starts the look-up that
        // opens the resolver.
        HbInputClickWindow(GetDlgItem(d, IDC_MODE_DOMAIN), VK_LBUTTON);
        SetDlgItemTextA(d, IDC_ADDRESS_DOMAIN, "one.example");
        HbInputClickWindow(GetDlgItem(d, IDC_ADDRESS_ADD), VK_LBUTTON);
        return true;
      }
      if (caption == "IP-Adresse auflösen") {
        // The script may be called again while the resolver is closing, and this keeps it from
        // being noted twice. `seen` is not empty here, because the address dialog was noted first.
        if (seen.back().caption == caption) return true;  // cancelled, closing
        seen.push_back({caption, control_texts(d)});
        // Waits until the look-up is really being held, so that Cancel interrupts one in progress
        // and not one still to start.
        EXPECT_TRUE(hbtest::wait_signalled(held, hbtest::kWaitMs, "the held name look-up"));
        HbInputClickWindow(GetDlgItem(d, IDCANCEL), VK_LBUTTON);
        return true;
      }
      // `looked_up` is true only when control is back in the address dialog, which has its entry
      // already.
      if (!looked_up) seen.push_back({caption, control_texts(d)});
      HbInputClickWindow(GetDlgItem(d, IDCANCEL), VK_LBUTTON);
      return true;
    });
    c.open();
    // Lets the held look-up go once the dialogs are closed; the event is then reset so the next
    // case does not find it signalled.
    HbReleaseNameLookups();
    ResetEvent(held);
    // The counts must agree before the loop, which uses the same index for both vectors.
    ASSERT_EQ(seen.size(), c.expected.size());
    for (size_t i = 0; i < seen.size(); ++i) {
      EXPECT_EQ(seen[i].caption, c.expected[i].caption);
      EXPECT_EQ(seen[i].texts, c.expected[i].texts);
    }
  }
  CloseHandle(held);
}

}  // namespace
}  // namespace ctrlstest
