#pragma once

#include <QMessageBox>
#include <QString>
#include <functional>
#include <memory>

namespace quillbox::ui {

// Shows one message to the person at the desktop and returns when it has been dismissed.
using ShowMessageFunction = std::function<void(QMessageBox::Icon icon, const QString& text)>;

// Modal, titled "Quillbox", one OK button.
std::unique_ptr<QMessageBox> MakeMessageBox(QMessageBox::Icon icon, const QString& text);

// The real one: MakeMessageBox(...)->exec().
void ShowMessageBox(QMessageBox::Icon icon, const QString& text);

}  // namespace quillbox::ui
