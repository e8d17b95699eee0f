// The configuration folders the uninstaller may hand to the uninstall
// program, which removes each "File Tree" folder whole. Used by the
// configuration page and the tests.
#pragma once

#include <string>

// The folder as the file system resolves it (links followed, names as
// spelled on disk) when it may be named: an absolute path of an existing
// folder whose real path is the installation's real path or lies inside it,
// without control characters, at least two levels below the root, and
// neither is nor holds the Windows folder, the system folder, a special
// folder of the shell or a user's profile. "" when it may not.
std::string removable_folder(const std::string& folder, const std::string& installation);
