#pragma once
// Collects the media files under a folder into a batch for a play list: each subfolder first (depth first,
// by name), then the folder's own files. Linked folders are walked like the others, but the walk enters no
// folder twice (a link or a bind mount of a parent, two routes to one folder), and it stops once the batch is
// full.

#include "library/PlayListEntry.h"

#include <string>
#include <vector>

// Appends to batch until it holds limit files. An empty folder path collects every offered drive in turn.
// Returns the number of files appended.
int CollectFolder(const std::u16string& folder, std::vector<PlayListFile>& batch, size_t limit);
