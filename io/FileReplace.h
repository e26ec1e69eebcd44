#pragma once
// Replacing an output file's whole content (vertices.txt, the snapshots) so
// that a failed or interrupted write never destroys the earlier file nor
// leaves a cut one, and so that the name can never steer the write
// elsewhere: a link at the name is replaced, not followed; a pipe or device
// is replaced, never opened; nothing blocks.

#include <cstddef>
#include <string>
#include <string_view>

namespace pelorin {

// Writes data to a temporary file in the folder of path and renames it over
// path.
// - An earlier regular file must be one the process may write: what a plain
//   open for writing would answer (EACCES, EROFS, ETXTBSY, ...) fails, and
//   the file stays as it was. The new file keeps its permission bits (rwx
//   for owner, group, others) and, where the process may set them, its
//   owner and group. Other hard links to the earlier file keep the earlier
//   content: the name gets a new file.
// - A symbolic link, a named pipe, a device or a socket at path is replaced
//   by the new regular file; what it points to is never opened.
// - A directory at path fails with EISDIR.
// SIGTERM, SIGINT, SIGHUP or SIGQUIT during the write remove the temporary
// file, wherever its folder is, then end the process as they would have; a
// write past the file-size limit fails (File too large) and removes it too.
// A failure throws PlatformError `Cannot write file "<path>". <reason>` when
// writing the data failed, else `Cannot create file ...` (the file could
// not be made, opened or put in place).
void ReplaceFile(const std::string& path, std::string_view data);

// Temporary files are named ".pelorin-<pid, 10 digits>-<4 digits>.tmp": 28
// bytes whatever the target's name, so any legal name can be replaced.
inline constexpr size_t kTemporaryNameLength = 28;

// Whether name is a temporary's name; *pid gets the writer's process id.
bool IsTemporaryName(std::string_view name, long* pid = nullptr);

// Removes the temporaries left in dir by writers that were killed: those
// whose process no longer runs and that no writer holds (a live writer
// holds a lock on its temporary, which also protects one whose process id
// is not visible from here). Returns how many were removed.
int RemoveStaleTemporaries(const std::string& dir);

}  // namespace pelorin
