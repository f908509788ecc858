#pragma once
// The installation's ad folders and the logo sections of NGTV.INI. Below the installation
// folder: adv is the live set (every file in adv/logo at its NM_LOCALPATH), adv_tmp the staging
// folder of a sync, adv_d the previous live set while it is removed.
#include "adsync/MVK_XML_EX.h"

#include <optional>
#include <string>

namespace lodgeview {

// NM_LOCALPATH as a path below the logo folder, with "/" between folders ("\" and "/" both
// separate them in the reply). Nothing for a path that could leave the logo folder or names no
// file: empty, absolute, or with an empty, "." or ".." part.
std::optional<std::string> LogoRelativePath(const std::string& localPath);

// Puts back a live set stranded by a run that was stopped between the swap's two renames: with
// adv missing, adv_d becomes adv again.
void RestoreLiveSet(const std::string& adv);

// Makes the staged set tmp the live set adv, the old one going through adv_d. Neither rename
// replaces an existing folder. A leftover adv_d of an earlier run is removed first (or taken
// back as adv when adv is missing: RestoreLiveSet). When tmp cannot become adv the old set is
// put back: false leaves adv as it was and tmp for the next run.
bool SwapAdFolders(const std::string& adv, const std::string& tmp);

// Deletes everything below folder, not folder itself; symbolic links are removed, never followed.
void DeleteFolderTree(const std::string& folder);

// True when a regular file is at path and its length is the integer value of size.
bool FileMatchesSize(const std::string& path, const std::string& size);

// For each category in order, [<category>] LOGO = its files that are in adv/logo with their
// FILE_SIZE, sorted by the integer value of NO_ORDER (equal values keep document order), in the
// logo filter's list syntax; the first entry is preceded by itself for 1 ms at opacity 0. An
// empty text when none is there. Then [LOGO_VER] VER = the list's VER, only when the sync was
// complete (every listed file fetched, or none listed): a sync with a file missing leaves the
// version as it was, so the next start syncs again and fetches what is missing. A section or
// text that NGTV.INI cannot hold is traced and left out.
void WriteLogoSections(const std::string& folder, const AdListData& data, bool complete);

} // namespace lodgeview
