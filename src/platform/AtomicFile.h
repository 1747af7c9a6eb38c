#pragma once
// Replacing a whole file so that a crash, a full disk or a failed write never leaves it half
// written: the new bytes go to a temporary file in the same folder, reach the disk, and only then
// take the file's name in one rename; the folder is then synced so that the rename itself lasts.
// At every moment the name stands for the whole old file or the whole new one.
#include <string>
#include <string_view>

// Throws IAccessError (naming the file and the system's reason) when the file cannot be replaced;
// the old file is then left as it was and the temporary file is removed. A file that is replaced
// keeps its permission bits; a new one gets the usual ones of the process.
void replaceFileAtomically(const std::string& path, std::string_view bytes);
