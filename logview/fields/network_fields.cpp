// The address, port, protocol, direction, state and reason fields.
#include "fields/network_fields.h"

#include <algorithm>
#include <cstring>

#include "caches/lookup_caches.h"
#include "columns/field_info.h"
#include "fields/cell_text.h"
#include "fields/field_options.h"
#include "interfaces/field_types.h"
#include "module/hb_cmn_library.h"
#include "module/log_module.h"
#include "module/resource_ids.h"

namespace {

// Up to 8 bytes zero-extended; false for a longer value.
bool read_number(const field_value_request* request, uint64_t* value) {
  if (request->value_length > 8) return false;
  *value = zero_extended(request->value, request->value_length);
  return true;
}

// "=%d" or "<>%d"; false when the mode asks for neither.
bool put_number_operand(field_value_request* request, int32_t number) {
  if (custom_field_info::is_equality(request->mode)) return put_format(request, "=%d", number);
  if (custom_field_info::is_inequality(request->mode)) return put_format(request, "<>%d", number);
  return false;
}

// The address in its dotted form, or its bytes read most significant first
// as a signed number.
bool format_raw_address(field_value_request* request) {
  const uint8_t* b = request->value;
  if (custom_field_info::is_display_mode(request->mode))
    return put_format(request, "%d.%d.%d.%d", b[0], b[1], b[2], b[3]);
  if (!custom_field_info::is_operand_mode(request->mode)) return false;
  // The bytes 192, 168, 0, 1 make 0xC0A80001, which does not fit a positive 32-bit signed number,
  // so the operand becomes "=-1062731775".
  return put_number_operand(request, static_cast<int32_t>(reverse_ip_bytes(read_u32(b))));
}

}  // namespace

// The returned pointer refers to text held in the map, which does not change after the first walk,
// so it stays good as long as this object. A missing tokenizer returns before the walk is marked
// as done, so one supplied later is still read.
const char* token_names::find(cmn_tokenizer* tokenizer, uint32_t number) {
  if (!tokenizer) return nullptr;
  if (!read) {
    // Set before the walk, so a tokenizer with no entries is not walked again for every cell.
    read = true;
    char name[250];
    for (cmn_token_entry entry = tokenizer->first(); entry; entry = tokenizer->next(entry)) {
      const uint32_t entry_number = tokenizer->number(entry);
      if (names.count(entry_number)) continue;
      // Emptied for each entry, so that a name left unwritten is not stored as the previous
      // entry's text. Callers treat an empty name as no name.
      name[0] = '\0';
      tokenizer->name(entry_number, name, sizeof name);
      names.emplace(entry_number, name);
    }
  }
  const auto it = names.find(number);
  return it == names.end() ? nullptr : it->second.c_str();
}

bool addr_raw_field::format_value(field_value_request* request) {
  if (!is_request_valid(request) || request->value_length != 4) return false;
  return format_raw_address(request);
}

void ip_address_field::load_options() {
  resolve_ip = read_option_flag("ResolveIP", true);
}

bool ip_address_field::format_value(field_value_request* request) {
  if (!is_request_valid(request) || request->value_length != 4) return false;
  // Without resolving, display and operands are the same as those of the raw address field.
  if (!resolve_ip) return format_raw_address(request);
  const uint32_t address = read_u32(request->value);
  ip_dns_cache& cache = get_ip_dns_cache();
  // The lookup runs before the mode is examined, so an operand, too, is given only when the cache
  // yields a text for the address.
  if (!cache.get_text(address, request->text, request->text_size, nullptr)) return false;
  if (is_display_mode(request->mode)) return true;
  if (!is_operand_mode(request->mode)) return false;
  return cache.get_operand(address, is_equality(request->mode), request->text, request->text_size);
}

// The field holds its tokenizers until it is destroyed; any of them may be null, for example when
// aliases were never switched on.
port_field::~port_field() {
  if (tcp_tokenizer) tcp_tokenizer->release();
  if (udp_tokenizer) udp_tokenizer->release();
  if (icmp_tokenizer) icmp_tokenizer->release();
}

void port_field::load_options() {
  show_port_alias = read_option_flag("ShowPortAliase", true);
  if (!show_port_alias) return;
  // Opened only when still null, so loading the options again neither opens a second tokenizer nor
  // loses the one held.
  if (!tcp_tokenizer) tcp_tokenizer = open_tokenizer(tokenizer_kind::tcp_ports);
  if (!udp_tokenizer) udp_tokenizer = open_tokenizer(tokenizer_kind::udp_ports);
  if (!icmp_tokenizer) icmp_tokenizer = open_tokenizer_icmp();
}

// Takes the first column, other than the field's own, whose display type is protocol. The search
// is marked as done at the start, so a list without such a column is not searched again for every
// cell.
void port_field::find_protocol_column() {
  protocol_column_searched = true;
  field_info_list* columns = owner->get_column_list();
  if (!columns) return;
  for (auto* n = columns->first; n; n = n->next) {
    if (n->data == owner || n->data->get_display_type_code() != field_type::protocol) continue;
    protocol_column = n->data->get_column_index();
    return;
  }
}

// A false result means no name, and the caller then shows the number. True means a name was found,
// with failed telling whether it could not be put into the buffer; in that case the cell fails
// instead of falling back to the number.
bool port_field::alias_of(field_value_request* request, uint32_t port, bool* failed) {
  uint32_t protocol = 0;
  uint32_t length = sizeof protocol;
  if (!request->record ||
      request->record->get_field_by_index(protocol_column, &protocol, &length) != 0)
    return false;
  const char* name = nullptr;
  if (protocol == 6) {
    name = tcp_names.find(tcp_tokenizer, port);
  } else if (protocol == 17) {
    name = udp_names.find(udp_tokenizer, port);
  } else if (protocol == 1 && icmp_tokenizer && request->text_size > 0) {
    // For ICMP the port value carries two bytes that are passed separately: 769, which is 0x0301,
    // passes 3 and 1. The tokenizer writes straight into the request's text, so an empty text is
    // what signals that there is no name.
    icmp_tokenizer->name(request->text, static_cast<int32_t>(request->text_size),
                         static_cast<int32_t>((port >> 8) & 0xFF),
                         static_cast<int32_t>(port & 0xFF));
    return request->text[0] != '\0';
  }
  if (!name || !*name) return false;
  *failed = !put_text(request, name);
  return true;
}

bool port_field::format_value(field_value_request* request) {
  uint64_t value = 0;
  if (!is_request_valid(request) || !read_number(request, &value)) return false;
  const auto port = static_cast<uint32_t>(value);
  if (is_operand_mode(request->mode)) {
    // Writers store ports as SMALLINT (signed) or as INTEGER: a port of
    // 32768 or more matches either form.
    const uint32_t low = port & 0xFFFF;
    const bool equal = is_equality(request->mode);
    if (!equal && !is_inequality(request->mode)) return false;
    // Port 443 gives "=443", while 50000 gives " in (50000,-15536)", the second number being the
    // same 16 bits read as signed.
    if (low < 32768) return put_number_operand(request, static_cast<int32_t>(low));
    return put_format(request, equal ? " in (%u,%d)" : " not in (%u,%d)", low,
                      static_cast<int32_t>(low) - 65536);
  }
  if (!is_display_mode(request->mode)) return false;
  // The search waits for the first displayed cell and happens once. While the column is -1, ports
  // are shown as plain numbers.
  if (show_port_alias && protocol_column == -1 && !protocol_column_searched) find_protocol_column();
  if (protocol_column != -1) {
    bool failed = false;
    if (alias_of(request, port, &failed)) return !failed;
  }
  return put_format(request, "%u", port);
}

protocol_field::~protocol_field() {
  if (protocol_tokenizer) protocol_tokenizer->release();
}

// The tokenizer is kept across reloads, while the fallback format is loaded afresh each time.
void protocol_field::load_options() {
  if (!protocol_tokenizer) protocol_tokenizer = open_tokenizer(tokenizer_kind::ip_protocols);
  other_protocol_format = load_string_resource(IDS_OTHER_PROTOCOL);
}

bool protocol_field::format_value(field_value_request* request) {
  uint64_t value = 0;
  if (!is_request_valid(request) || !read_number(request, &value)) return false;
  const auto protocol = static_cast<uint32_t>(value);
  if (is_operand_mode(request->mode))
    return put_number_operand(request, static_cast<int32_t>(protocol));
  if (!is_display_mode(request->mode)) return false;
  // A wide value such as 0x100000006 has 6 in its low half; testing the high half keeps it from
  // the built-in name TCP. The steps after this go by the low half alone.
  if ((value >> 32) == 0) {
    if (protocol == 1) return put_text(request, "ICMP");
    if (protocol == 6) return put_text(request, "TCP");
    if (protocol == 17) return put_text(request, "UDP");
  }
  const char* name = protocol_names.find(protocol_tokenizer, protocol);
  if (name && *name) return put_text(request, name);
  if (other_protocol_format.empty()) return true;
  // The resource text serves as the format string, so it must hold exactly one placeholder for an
  // int.
  return put_format(request, other_protocol_format.c_str(), static_cast<int32_t>(protocol));
}

direction_field::~direction_field() {
  for (HICON icon : {first_icon, second_icon, third_icon})
    if (icon) DestroyIcon(icon);
}

// The three icon resources must have consecutive ids starting at first_id, in the order undefined,
// first direction, second direction. The option keys come from virtual methods, so a derived class
// reads its own settings through this same code.
void direction_field::load_icons_and_options(int first_id) {
  for (HICON* icon : {&first_icon, &second_icon, &third_icon}) {
    if (*icon) DestroyIcon(*icon);
    // Icons of the field's own, not the shared ones LoadIconA hands out:
    // the field destroys them, and a destroyed shared icon would be handed
    // out dead to the next field.
    *icon = static_cast<HICON>(
        LoadImageA(get_module_instance(), MAKEINTRESOURCEA(first_id++), IMAGE_ICON, 16, 16, 0));
  }
  show_text = read_option_flag(text_option_key(), true);
  show_icon = read_option_flag(icon_option_key(), false);
}

void direction_field::load_options() {
  load_icons_and_options(IDI_DIRECTION_UNDEFINED);
}

// Only the icons and the option keys differ from the direction field; the formatting is inherited,
// so a change there affects both columns.
void state_field::load_options() {
  load_icons_and_options(IDI_STATE_UNDEFINED);
}

// The two lowest bits choose the word and the icon, and 0x10 and 0x40 each append a flag word. The
// value 0x12 thus gives the outgoing word followed by the refused one.
bool direction_field::format_value(field_value_request* request) {
  uint64_t value = 0;
  if (!is_request_valid(request) || !read_number(request, &value)) return false;
  const auto v = static_cast<uint32_t>(value);
  if (is_operand_mode(request->mode)) return put_number_operand(request, static_cast<int32_t>(v));
  if (!is_display_mode(request->mode)) return false;
  // An empty buffer has no room for the terminator, and text_size - 1 below would wrap around to a
  // huge length.
  if (request->text_size == 0) return false;
  request->text[0] = '\0';
  if (show_text) {
    static constexpr UINT word_ids[] = {IDS_DIRECTION_UNK, IDS_DIRECTION_IN, IDS_DIRECTION_OUT};
    // The value 3 has no entry in the three-word table, so it must be caught before the index is
    // used.
    _string word = (v & 3) == 3 ? _string("? ") : load_string_resource(word_ids[v & 3]);
    if (v & 0x10) word.append(load_string_resource(IDS_FLAG_REFUSED).c_str());
    if (v & 0x40) word.append(load_string_resource(IDS_FLAG_CLOSING).c_str());
    // Text that is too long is clipped to leave room for the terminator, and the cell still
    // succeeds.
    const size_t length =
        std::min(static_cast<size_t>(word.length()), static_cast<size_t>(request->text_size - 1));
    std::memcpy(request->text, word.c_str(), length);
    request->text[length] = '\0';
  }
  if (wants_icon(request->mode)) {
    int32_t index = -1;
    // The key is the whole value, flags included, so 1 and 0x11 each add an image although both
    // use the second icon.
    if (show_icon && !icon_indexes.find(v, &index)) {
      const HICON icon = (v & 3) == 1 ? second_icon : (v & 3) == 2 ? third_icon : first_icon;
      // Nothing is stored when the icon failed to load, so the value is looked at again on the
      // next cell.
      if (icon) {
        index = add_icon(request->images, icon);
        icon_indexes.store(v, index);
      }
    }
    request->image_index = show_icon ? index : -1;
  }
  return true;
}

// Display and operand both come from the reason cache, and a code for which it has no text fails
// in either mode.
bool reason_field::format_value(field_value_request* request) {
  uint64_t value = 0;
  if (!is_request_valid(request) || !read_number(request, &value)) return false;
  const auto code = static_cast<uint32_t>(value);
  context_reason_cache& cache = get_context_reason_cache();
  if (!cache.get_text(code, request->text, request->text_size, nullptr)) return false;
  if (is_display_mode(request->mode)) return true;
  if (!is_operand_mode(request->mode)) return false;
  return cache.get_operand(code, is_equality(request->mode), request->text, request->text_size);
}
