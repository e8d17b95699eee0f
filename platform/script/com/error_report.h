// The error record an engine hands to its site's OnScriptError.
#pragma once

#include <activscp.h>

#include <hbscript/script_error.h>

namespace hb::script::com {

// A new record with one reference; the caller releases it.
IActiveScriptError* make_error_report(const script_error& error, DWORDLONG cookie);

// The EXCEPINFO of an error, as the record gives it and as ParseScriptText
// fills it when the site did not take the error.
void fill_exception(const script_error& error, EXCEPINFO& info);

}  // namespace hb::script::com
