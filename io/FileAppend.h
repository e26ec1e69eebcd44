#pragma once
// Appending records to a log file beside the program, with the safety rules
// of the other outputs (io/FileReplace.h): a link or special file at the name
// is replaced, never followed or opened; nothing blocks; a failure loses
// nothing that was already in the file.

#include <string>
#include <string_view>

namespace pelorin {

// Appends data to the file at path. headerIfNew is written first when the
// file is new: missing, empty, or a link, pipe, device or socket at the name,
// which is replaced by a new regular file as ReplaceFile replaces it.
// - An existing regular file is appended to in place (other hard links see
//   the new records too). It must be one the process may write; otherwise
//   `Cannot create file "<path>". <reason>` and it stays untouched.
// - A failed write cuts the file back to the size it had before; a file made
//   by this call is removed again. SIGTERM, SIGINT, SIGHUP or SIGQUIT during
//   the write do the same before they end the process; a write past the
//   file-size limit fails (File too large) instead of killing it. The error is `Cannot write file
//   ...`.
// - Another writer appending at the same moment is waited for briefly (an
//   advisory lock); if it holds on, `Cannot write file ...` with the
//   system's reason for a busy resource.
// - A directory at path: `Cannot create file ... Is a directory`.
// - A file that does not end in a line break (a row cut short elsewhere, an
//   editor that leaves none) gets one first, so that data starts a line of
//   its own: LF after a lone CR, else the break data's lines end with.
// - headerMustMatch: an existing file that does not start with headerIfNew
//   (or cannot be read to tell) is another program's: nothing is written
//   and the call returns false. Otherwise it returns true.
bool AppendFileContents(const std::string& path, std::string_view data,
                        std::string_view headerIfNew, bool headerMustMatch = false);

}  // namespace pelorin
