#pragma once
// The names downloads are saved under in the user's download folder.
#include <string>
#include <string_view>

namespace quillo::shell {

// The page's suggested name made safe to use as one file's name in the folder: it names no other
// folder, no hidden file and nothing empty, and holds no control characters.
std::string safe_download_name(std::string_view suggested);

// `name` with " (n)" before its extension: ("notes.txt", 2) gives "notes (2).txt". 0 gives `name`.
std::string numbered_name(const std::string& name, int n);

}  // namespace quillo::shell
