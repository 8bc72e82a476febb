#pragma once
// Files that someone other than this process may have put in place. A FIFO or a device where a file is
// expected must neither block the program nor feed it without end, so these open without blocking, accept
// regular files only and read within a bound. Temporary files are made so that nobody can plant them first.

#include <cstddef>
#include <optional>
#include <string>

namespace kestu {

// A descriptor open for reading on a regular file, or -1 with errno set (EINVAL: not a regular file).
int OpenRegularFileForReading(const std::string& path);
// True when the descriptor refers to a regular file; false (errno EINVAL) otherwise.
bool IsRegularFile(int fd);
// The whole of a regular file of at most maxBytes. None with errno set when the file is missing,
// unreadable, not a regular file (EINVAL) or larger (EFBIG); files of /proc report no size, so the bound
// is kept while reading.
std::optional<std::string> ReadRegularFile(const std::string& path, size_t maxBytes);
// Creates a new file beside path, named path + ".tmp-<pid>-XXXXXX", exclusively and never through a link,
// with the permission bits mode less the process's umask. Returns the descriptor and sets *tempPath, or -1
// with errno set. Temporary files of path left by writers that died are removed first.
int CreateTempFileBeside(const std::string& path, std::string* tempPath, unsigned mode = 0600);
// Removes path's temporary files whose writer process no longer exists (a kill in the middle of a save).
void RemoveStaleTempFiles(const std::string& path);
// Writes text to a new temporary file beside path and renames it over path, so readers see the old or the new
// file whole; durable syncs it first, so a crash of the machine cannot leave an empty file. False (errno set)
// when any step fails; nothing is left behind then.
bool ReplaceFileWith(const std::string& path, const std::string& text, bool durable = true, unsigned mode = 0600);

}  // namespace kestu
