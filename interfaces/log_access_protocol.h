// Cross-process log access, as both ends see it: the engine inside the
// host serves, log viewers in other processes are its clients.
//
// Every section is a named file mapping guarded by a named mutex "mutex_"
// followed by the section's name (a name longer than 245 characters is
// refused). Integers are little-endian 32-bit words at the offsets below.
//
// What a client does: find the host's notify window (window_names.h); read
// a message number from a message-number section (mutex wait 0 ms; a
// missing section or a busy mutex means that no engine serves); write the
// registration or request section under its mutex (waiting 100 ms); send
// the message number to the notify window with SendMessageTimeoutA
// (SMTO_NORMAL; 1500 ms for a registration, 200 ms for a request). The
// engine answers a request with msg_reply_ready once the reply section is
// written, and tells a registered window of a change with
// msg_record_changed once the change section is written. A client has one
// request waiting at a time: the engine answers a further one with
// reply_status::busy, after the reply to the one that waits.
//
// Two clients may write the registration or the request section one after
// the other before the engine reads the first: the engine sets the
// section's window word to entry_taken once it has taken the entry, and a
// client writes only into a section whose entry was taken (or is its own),
// looking again without the mutex for up to entry_wait_ms, then writing
// anyway.
#pragma once

#include <cstdint>

// Names of the channel's kernel objects (GUID form, no braces).
namespace channel_names {
inline constexpr const char* instance_mutex = "5B1E7C20-94D3-4A6F-8E21-C07A3D5F1B90";  // held by the serving engine
inline constexpr const char* listener_number = "5B1E7C21-94D3-4A6F-8E21-C07A3D5F1B90";  // message-number section
inline constexpr const char* request_number = "5B1E7C22-94D3-4A6F-8E21-C07A3D5F1B90";   // message-number section
inline constexpr const char* registration = "5B1E7C23-94D3-4A6F-8E21-C07A3D5F1B90";
inline constexpr const char* request = "5B1E7C24-94D3-4A6F-8E21-C07A3D5F1B90";
inline constexpr const char* change = "5B1E7C25-94D3-4A6F-8E21-C07A3D5F1B90";
inline constexpr const char* reply = "5B1E7C26-94D3-4A6F-8E21-C07A3D5F1B90";
}  // namespace channel_names

// Messages the engine sends to its clients (wParam 0, lParam 0).
constexpr unsigned int msg_reply_ready = 1800;
constexpr unsigned int msg_record_changed = 1801;

// The window word of a registration or request section once the engine
// has taken the entry; and how long a client waits for that.
constexpr uint32_t entry_taken = 0;
constexpr unsigned int entry_wait_ms = 2000;

// A message-number section: the number of the registered message that the
// notify window takes for this purpose.
namespace number_layout {
constexpr uint32_t size = 4;
constexpr uint32_t number = 0;
}  // namespace number_layout

// The registration section, written by a client.
namespace registration_layout {
constexpr uint32_t size = 1038;
constexpr uint32_t window = 0;       // the listener window
constexpr uint32_t flags = 4;        // listener_flag
constexpr uint32_t registering = 8;  // one byte: 1 register, 0 unregister
constexpr uint32_t name_length = 9;  // the table name's length without its NUL
constexpr uint32_t name = 13;        // the table name, NUL-terminated
}  // namespace registration_layout

namespace listener_flag {
constexpr uint32_t record_changes = 1;  // changes of the table's records are wanted
constexpr uint32_t log_grid = 3;        // what the log grid writes
}  // namespace listener_flag

// The request section, written by a client.
namespace request_layout {
constexpr uint32_t size = 1549;
constexpr uint32_t window = 0;            // the reply window
constexpr uint32_t statement_length = 4;  // without the NUL; the engine does not read it
constexpr uint32_t statement = 8;         // one select statement, NUL-terminated
constexpr uint32_t payload_length = 520;
constexpr uint32_t payload = 524;         // the client's own bytes, returned in the reply
}  // namespace request_layout

// The change section, written by the engine before msg_record_changed.
namespace change_layout {
constexpr uint32_t size = 1037;
constexpr uint32_t key = 0;  // the value of the table's key column
constexpr uint32_t kind = 4;  // change_kind
constexpr uint32_t name_length = 8;
constexpr uint32_t name = 12;  // the table name, NUL-terminated
}  // namespace change_layout

namespace change_kind {
constexpr int added = 1;
constexpr int changed = 2;
constexpr int deleted = 4;
}  // namespace change_kind

// The reply section, written by the engine before msg_reply_ready: a
// header, the request's payload, then one entry per field of the first
// record in column order.
namespace reply_layout {
constexpr uint32_t size = 10240;
constexpr uint32_t status = 0;          // reply_status
constexpr uint32_t field_count = 4;     // entries that follow; 0 unless the status is record
constexpr uint32_t payload_length = 8;
constexpr uint32_t payload = 12;        // the request's payload, then the entries
}  // namespace reply_layout

// A field entry of the reply: a description, then the value's bytes as the
// record set returns them.
namespace reply_entry_layout {
constexpr uint32_t field_id = 0;
constexpr uint32_t type_code = 4;
constexpr uint32_t label = 8;          // the column label, NUL-terminated
constexpr uint32_t value_length = 72;
constexpr uint32_t value = 76;         // the entry's header size
}  // namespace reply_entry_layout

// Reply statuses. A client that reads record_too_large has asked for a
// first record whose fields do not fit the section: the statement ran and
// found a record, but no entries follow; ask for fewer columns.
namespace reply_status {
constexpr uint32_t not_opened = 0;  // refused (not a single select) or the statement failed
constexpr uint32_t no_record = 1;   // opened, without a record
constexpr uint32_t record = 2;      // the first record's fields follow
constexpr uint32_t record_too_large = 3;
// Not run: the client's window already has a request waiting, or the
// engine's queue is full. A client asks again once its reply has come.
constexpr uint32_t busy = 4;
}  // namespace reply_status

// Capacities of the texts and payloads above, NULs included.
namespace channel_capacity {
constexpr uint32_t name = 1025;       // table names
constexpr uint32_t statement = 512;
constexpr uint32_t payload = 1025;
constexpr uint32_t label = 64;
}  // namespace channel_capacity
