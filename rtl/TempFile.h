#pragma once

#include <QString>

namespace rtl {

// Creates a new, empty file with a unique name in the system's temporary folder and returns its
// path. The file is created exclusively (O_EXCL), so no other process can take the name between
// choosing and creating it. The caller deletes the file when done. Raises rtl::EFileError when no
// file can be created.
QString createTempFile();

} // namespace rtl
