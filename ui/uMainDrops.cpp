// Files dropped on the window: the first local one is loaded.

#include "ui/uMain.h"

#include <QDragEnterEvent>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QUrl>

#include "ui/FilePaths.h"

namespace pelorin {

void TfrmMain::FormDropFiles(const QMimeData* mime) {
  if (mime == nullptr) return;
  for (const QUrl& url : mime->urls()) {
    if (!url.isLocalFile()) continue;
    const std::string path = LocalPathBytes(url);
    lastFolder_ = FolderOf(path);
    LoadAndConfirm([this, &path] { Run([this, &path] { program_.FileDropped(path); }); });
    return;  // further files of the drop are ignored
  }
}

void TfrmMain::dragEnterEvent(QDragEnterEvent* event) {
  if (HasLocalFile(event->mimeData())) event->acceptProposedAction();
}

void TfrmMain::dragMoveEvent(QDragMoveEvent* event) {
  if (HasLocalFile(event->mimeData())) event->acceptProposedAction();
}

void TfrmMain::dropEvent(QDropEvent* event) {
  if (!HasLocalFile(event->mimeData())) return;
  event->acceptProposedAction();
  FormDropFiles(event->mimeData());
}

}  // namespace pelorin
