#pragma once
// Answers every modal message box that opens while it lives by pressing its
// default (OK) button, and keeps the texts and icons it saw. For the window
// test programs (Qt Widgets).

#include <QAbstractButton>
#include <QApplication>
#include <QList>
#include <QMessageBox>
#include <QObject>
#include <QScreen>
#include <QStringList>
#include <QTimer>

namespace pelorin::test_support {

// A zero-delay timer, armed before the action, looks for the box.
class BoxAnswerer {
 public:
  BoxAnswerer() {
    timer_.setInterval(0);
    QObject::connect(&timer_, &QTimer::timeout, [this] {
      auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
      if (box == nullptr) return;
      texts << box->text();
      icons << box->icon();
      const QScreen* screen = box->screen();
      fitScreen << (screen == nullptr ||
                    box->frameGeometry().width() <= screen->availableGeometry().width());
      QAbstractButton* ok = box->defaultButton();
      if (ok == nullptr) ok = box->button(QMessageBox::Ok);
      if (ok != nullptr) ok->click();
    });
    timer_.start();
  }
  QStringList texts;
  QList<QMessageBox::Icon> icons;
  // Whether each box was no wider than its screen's free area.
  QList<bool> fitScreen;

 private:
  QTimer timer_;
};

}  // namespace pelorin::test_support
