// Writing a whole file the user named (a recording), replacing it only once the new content is
// complete: the text goes to a temporary file created new and exclusively beside it (a unique
// name, owner-only, never an existing file or a link planted there), then takes the name.
#pragma once

#include <string>
#include <string_view>

namespace qs {

// On failure the named file is as it was, no temporary file is left, and *error says why
// (without the path; callers put it in front).
bool WriteFileReplacing(const std::string& path, std::string_view bytes, std::string* error);

}  // namespace qs
