#pragma once
// Dropped and chosen files as the bytes the file system knows them by.

#include <QUrl>
#include <string>

class QMimeData;

namespace pelorin {

// Whether the drop holds a local file.
bool HasLocalFile(const QMimeData* mime);

// A file URL's path as the bytes the file system knows it by: the encoded
// path, percent-decoded. A name that is not valid UTF-8 (a Latin-1 "caf\xe9")
// keeps its bytes, which toLocalFile() would replace.
std::string LocalPathBytes(const QUrl& url);

// The folder part of a path (bytes), without its last "/"; empty for none.
std::string FolderOf(const std::string& path);

}  // namespace pelorin
