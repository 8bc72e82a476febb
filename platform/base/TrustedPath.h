#pragma once
// Whether only root and the user could have put a file or folder where it is. Whoever could change a file, or
// any folder on its way, could make this process run their code (a library) or read and write where they say
// (a configuration, the settings folder): the rule ssh applies to its own files.

#include <optional>
#include <string>

namespace kestu {

struct TrustJudgement {
  std::optional<std::string> file;  // the resolved path of a trusted file
  std::string why;                  // why it is refused; empty when there is nothing at the path
};

// The file at path, after resolving links, with every folder above it, is owned by root or the user and
// writable by nobody else (a root-owned folder with the sticky bit, such as /tmp, may be writable by all:
// others cannot replace what lies in it); a link met on the way is root's or the user's, and so is the
// folder the name was found in.
TrustJudgement JudgeTrustedFile(const std::string& path);
// Why another user could change what the folder at path holds, or empty text when only root and the user can:
// the folder is root's or the user's and nobody else may write it (not even with the sticky bit: others could
// add entries), it is no link, and the folders above it follow the file rule. A folder that does not exist yet
// is judged by the folder it would be made in.
std::string DistrustFolder(const std::string& path);

}  // namespace kestu
