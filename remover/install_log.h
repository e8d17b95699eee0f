// The installer's log "install.log" beside the uninstaller, and the
// configuration folders the uninstaller marks in it for removal. Used by
// the configuration page, the hand-over and the tests.
#pragma once

#include <string>

// The log's name in folder (which ends with a separator) as the platform
// finds file names: "install.log" when it exists so spelled, else the first
// name of the folder, in byte order, that equals it without case; "" when
// there is none.
std::string find_install_log(const std::string& folder);

// The folder of a module's path: the part before its last "\" or "/".
std::string folder_of(const std::string& path);

// content with lines put just before its first "User Rights", or at its
// end, after a line end for a last line without one.
std::string with_file_trees(const std::string& content, const std::string& lines);

// The name of the file beside log that the new content is written to, for
// the attempt-th try: made of the tick count and the process, so that a
// test that holds the clock still knows it.
std::string install_log_temporary(const std::string& log, unsigned attempt);

// Puts lines into the log in folder ("install.log", made when missing):
// the new content goes to a file beside it that takes the log's place
// with the log's mode, so a failure leaves the log as it was. A log that
// is no regular file is left alone.
enum class mark_result { marked, not_a_file, failed };
mark_result mark_file_trees(const std::string& folder, const std::string& lines);
