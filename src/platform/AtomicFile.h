#pragma once
// Replacing a whole file so that a crash, a full disk or a failed write never leaves it half
// written: the new bytes go to a temporary file in the same folder, reach the disk, and only then
// take the file's name in one rename; the folder is then synced so that the rename itself lasts.
// At every moment the name stands for the whole old file or the whole new one.
#include <string>
#include <string_view>

// Throws IAccessError (naming the file and the system's reason; its errorId is the system's error
// number) when the file cannot be replaced; the old file is then left as it was and the temporary
// file is removed.
// - A symbolic link is followed: the file it points to is replaced and the link stays a link.
// - A file that is replaced keeps its owner, group and permission bits; a new one gets the usual
//   ones of the process. A read-only file (no write permission for this process by its mode bits,
//   which also holds for the superuser) is refused, and so is one whose owner cannot be kept.
// - Temporary files that an earlier process left behind in the folder (it ended before it could
//   rename them) are removed.
void replaceFileAtomically(const std::string& path, std::string_view bytes);

// The name of a temporary file for a file of the given name: hidden, within the length a name may
// have in a folder, and recognisable as one of ours with the process and number it carries.
std::string temporaryFileName(std::string_view base, long processId, unsigned long number,
                              std::size_t nameMax = 255);
