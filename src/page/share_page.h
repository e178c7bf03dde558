#pragma once

#include <string>

namespace quillbox {

// The share page for the send folder BaseDir (ending in the path delimiter): styles, the fixed header with the
// upload and zip-all controls and the progress bar, the two scripts and the recursive listing.
// An empty BaseDir (no send folder set) or an unreadable folder gives an empty listing.
std::string GenerateFileListHTML(const std::string& BaseDir);

}  // namespace quillbox
