/*
 * Finds local files among dropped URLs and takes paths apart as plain bytes.
 */
#include "ui/FilePaths.h"

#include <QByteArray>
#include <QList>
#include <QMimeData>
#include <algorithm>

namespace pelorin {

bool HasLocalFile(const QMimeData* mime) {
  if (mime == nullptr || !mime->hasUrls()) return false;
  const QList<QUrl> urls = mime->urls();
  return std::any_of(urls.begin(), urls.end(), [](const QUrl& u) { return u.isLocalFile(); });
}

std::string LocalPathBytes(const QUrl& url) {
  // A host is written before the path, as toLocalFile() writes it.
  std::string path = url.host().isEmpty() ? std::string() : "//" + url.host().toStdString();
  // The fully encoded path is pure ASCII, so toLatin1() loses nothing before the decoding.
  path += QByteArray::fromPercentEncoding(url.path(QUrl::FullyEncoded).toLatin1()).toStdString();
  return path;
}

std::string FolderOf(const std::string& path) {
  const size_t slash = path.find_last_of('/');
  if (slash == std::string::npos) return {};
  // A slash at index 0 is the root itself: "/a" gives "/", while "/a/b" gives "/a".
  return slash == 0 ? std::string("/") : path.substr(0, slash);
}

}  // namespace pelorin
