// The file dialogs: Open and Save as, where they start and what a typed name
// means.

#include "ui/uMain.h"

#include <QByteArray>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QGuiApplication>
#include <QKeySequence>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QStringList>
#include <QUrl>
#include <filesystem>
#include <optional>
#include <system_error>

#include "actions/FileNames.h"
#include "actions/SaveResult.h"
#include "ui/Controls.h"
#include "ui/FilePaths.h"
#include "ui/workbench/Confirmations.h"

namespace pelorin {

namespace {

// The folder a file dialog starts in, as Qt names it. Qt's dialog knows
// folders only by text: a name whose bytes do not come back from that text
// (not valid UTF-8, say) would leave it at no folder at all, where a typed
// name lands in the current directory. Such a folder, a missing one or none
// gives the home folder.
QString DialogFolder(const std::string& bytes) {
  QString name = QFile::decodeName(QByteArray::fromStdString(bytes));
  if (!bytes.empty() && QFile::encodeName(name).toStdString() == bytes && QDir(name).exists())
    return name;
  return QDir::homePath();
}

// The filter's text as the dialog lists it: "Vertices text (*.txt)".
QString FilterOf(const ResultFormatRow& row) {
  return ToQString(row.name) + " (*" + ToQString(row.extension) + ")";
}

constexpr const char* kOpenMenuText = "Open points file or picture\u2026";

}  // namespace

std::string TfrmMain::ChooseFile(QFileDialog& dialog, QString* nameFilter) {
  FileChoice choice;
  if (chooser_) {
    choice = chooser_(dialog);
  } else if (dialog.exec() == QDialog::Accepted && !dialog.selectedUrls().isEmpty()) {
    choice = FileChoice{dialog.selectedUrls().front(), dialog.selectedNameFilter()};
  }
  if (nameFilter != nullptr) *nameFilter = choice.nameFilter;
  if (choice.url.isEmpty() || !choice.url.isLocalFile()) return {};
  // The bytes of the name, as a drop keeps them.
  std::string path = LocalPathBytes(choice.url);
  if (path.empty() || path.front() == '/') return path;
  // A bare name belongs in the folder the dialog shows, not in the current
  // directory.
  return QFile::encodeName(dialog.directory().absolutePath()).toStdString() + "/" + path;
}

QString TfrmMain::StartFolder() const {
  return DialogFolder(lastFolder_.empty() ? program_.outputs().path : lastFolder_);
}

void TfrmMain::cmdInitFromFileContextPopup(const QPoint& at) {
  if (program_.Busy() || program_.Closing()) return;
  QMenu menu(this);
  QAction* open = menu.addAction(QString::fromUtf8(kOpenMenuText));
  // The key that opens as well, as the key table binds it.
  for (const Key& k : Keys()) {
    if (k.action == KeyAction::Open) open->setShortcut(QKeySequence(ToQString(k.sequence)));
  }
  open->setShortcutVisibleInContextMenu(true);
  if (menu.exec(cmdInitFromFile->mapToGlobal(at)) == open) FormOpenFile();
}

void TfrmMain::FormOpenFile() {
  // Like a click, ignored while a command runs: no dialog then.
  if (program_.Busy() || program_.Closing()) return;
  QFileDialog dialog(this, QString::fromUtf8(kOpenMenuText).chopped(1));
  dialog.setAcceptMode(QFileDialog::AcceptOpen);
  dialog.setFileMode(QFileDialog::ExistingFile);
  dialog.setNameFilters({QStringLiteral("Points files (*.txt)"),
                         QStringLiteral("Pictures (*.jpg *.jpe *.jpeg *.bmp)"),
                         QStringLiteral("All files (*)")});
  dialog.setDirectory(StartFolder());
  const std::string path = ChooseFile(dialog, nullptr);
  if (path.empty()) return;
  lastFolder_ = FolderOf(path);
  LoadAndConfirm([this, &path] { Run([this, &path] { program_.FileDropped(path); }); });
}

void TfrmMain::FormSaveResult() {
  if (program_.Busy() || program_.Closing()) return;
  QFileDialog dialog(this, QStringLiteral("Save result as"));
  dialog.setAcceptMode(QFileDialog::AcceptSave);
  dialog.setFileMode(QFileDialog::AnyFile);
  QStringList filters;
  for (const ResultFormatRow& row : kResultFormats) filters << FilterOf(row);
  dialog.setNameFilters(filters);
  // The name may still get the format's extension: asked below, for the
  // name written.
  dialog.setOption(QFileDialog::DontConfirmOverwrite);
  dialog.setDirectory(StartFolder());
  dialog.selectFile(QStringLiteral("result.txt"));
  QString filter;
  std::string path = ChooseFile(dialog, &filter);
  if (path.empty()) return;
  // A known extension names the format; otherwise the filter chosen does,
  // and a name without any extension gets that format's.
  std::optional<ResultFormat> format = ResultFormatOfName(path);
  if (!format) {
    const ResultFormatRow* chosen = &kResultFormats[0];
    for (const ResultFormatRow& row : kResultFormats) {
      if (FilterOf(row) == filter) chosen = &row;
    }
    format = chosen->format;
    if (UpperExtension(path).empty()) path += chosen->extension;
  }
  lastFolder_ = FolderOf(path);
  std::error_code ec;
  if (std::filesystem::exists(std::filesystem::symlink_status(path, ec))) {
    SyncView(true);
    const QMessageBox::StandardButton answer = QMessageBox::question(
        this, QGuiApplication::applicationDisplayName(),
        QString::fromStdString("\"" + path + "\" already exists. Replace it?"),
        QMessageBox::Yes | QMessageBox::No, QMessageBox::No);
    if (answer != QMessageBox::Yes) return;
  }
  const ResultFormat f = *format;
  bool saved = false;
  Run([this, &path, f, &saved] { saved = program_.SaveResult(path, f); });
  if (saved) Confirm(workbench::SaveConfirmation(path, program_.ws().nCount));
}

}  // namespace pelorin
