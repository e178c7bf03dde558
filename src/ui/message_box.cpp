/*
 * Builds the program's standard message box and shows it. Being application-modal, it blocks input
 * to every window until OK is pressed.
 */
#include "ui/message_box.h"

namespace quillbox::ui {

std::unique_ptr<QMessageBox> MakeMessageBox(QMessageBox::Icon icon, const QString& text) {
  auto box = std::make_unique<QMessageBox>(icon, QStringLiteral("Quillbox"), text, QMessageBox::Ok);
  box->setWindowModality(Qt::ApplicationModal);
  return box;
}

void ShowMessageBox(QMessageBox::Icon icon, const QString& text) {
  // exec returns after the box is dismissed, and then the unique_ptr deletes the box.
  MakeMessageBox(icon, text)->exec();
}

}  // namespace quillbox::ui
