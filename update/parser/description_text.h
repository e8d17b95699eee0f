// The text of an update description as the /makeinfo step writes it.
#pragma once

#include <functional>
#include <optional>
#include <string>

#include <windows.h>

#include "update/parser/update_parser.h"

// The date of an application's exec inside its archives, when one holds it.
using exec_time_fn = std::function<std::optional<FILETIME>(const update_application&)>;

// Components, applications and scripts in the writer's forms.
std::string description_text(const CUpdateParser& parser, const exec_time_fn& exec_time);
