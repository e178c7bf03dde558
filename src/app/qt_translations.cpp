/*
 * Loads qtbase_ja from Qt's translations folder and installs it on the application, returning
 * whether both steps worked; on either failure the translator is deleted at once and false is
 * returned.
 */
#include "app/qt_translations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QTranslator>

namespace quillbox::ui {

bool InstallQtJapanese(QCoreApplication& application) {
  auto* translator = new QTranslator(&application);  // lives as long as the application
  if (!translator->load(QStringLiteral("qtbase_ja"),
                        QLibraryInfo::path(QLibraryInfo::TranslationsPath)) ||
      !QCoreApplication::installTranslator(translator)) {
    delete translator;
    return false;
  }
  return true;
}

}  // namespace quillbox::ui
