// The feed's lines of the host's filters and of the person before its
// dialogs:
//
//   web <request> <code> <text> [<first> [<second>]]
//       the request's text is registered with the request-information
//       service and added to the site names; command 20 (category 6, now
//       as the event time, the two texts after the record) goes to every
//       loaded plug-in
//   site-names             the site names seen so far, journaled
//   conn-end <id> <code>   command 20 of category 3 about connection id
//                          (at bytes 12-15 and 32-35)
//   mail <conn> header <Name>: <value>
//   mail <conn> start
//   mail <conn> end [<the host's file name>]
//       command 20 of category 12 (codes 1, 2, 3): a mail's header line,
//       an attachment's start and end on connection conn
//   dialog <control id> [<text>]
//       what a person does in the next modal dialog: a click, or the
//       control's text set ("" empties it)
//
// The host ends once the feed has run out, no question waits in the rule
// assistant queue and no dialog waits for a line.
#pragma once

#include <atomic>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <windows.h>

#include "dialog_feed.h"
#include "host_services.h"
#include "plugin_host.h"

class event_feed {
 public:
  event_feed(host_services& host, std::vector<hosted_plugin>& plugins);

  // The dialog handler goes in before anything runs when a line needs it.
  void prepare(const std::vector<std::string>& lines);
  // true when verb is one of these lines'; ran says whether the line did
  // (false: it is not of its verb's form).
  bool run(const std::string& verb, std::istringstream& rest, bool& ran);
  // The feed has run out.
  void finish();
  // Nothing more will happen by itself.
  bool settled();

 private:
  bool run_web(std::istringstream& rest);
  bool run_connection_end(std::istringstream& rest);
  bool run_mail(std::istringstream& rest);
  bool run_dialog(std::istringstream& rest);
  bool run_site_names();
  // The payload: the bytes after the record's 16.
  void deliver(uint8_t category, uint8_t code, uint32_t request_id, const std::string& payload);
  // Wakes the host's loop to look at settled() again.
  void wake_host();

  host_services& host;
  std::vector<hosted_plugin>& plugins;
  std::unique_ptr<dialog_feed> dialogs;
  DWORD host_thread = 0;
  std::atomic<bool> dialog_left{false};
};
