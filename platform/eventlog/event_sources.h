// Event sources as the registry names them: HKLM
// "SYSTEM\CurrentControlSet\Services\Eventlog\<log>\<source>".
#pragma once

#include <string>

namespace hb::evt {

// The log a source is registered under; "Application" when it is under none.
std::string log_of_source(const std::string& source);
// The source's "EventMessageFile" (its first file when it names several).
std::string message_file_of(const std::string& log, const std::string& source);

}  // namespace hb::evt
