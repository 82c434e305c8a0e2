#pragma once
// What the dialog picture programs share: each dialog shown and grabbed into
// "<name>.png" of the folder named on the command line.
#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QPixmap>
#include <cstdio>
#include <optional>

// The folder of argv[1]; nothing, after the usage line of `program`, when
// none is named.
inline std::optional<QDir> ShotsFolder(int argc, char** argv, const char* program) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s <folder>\n", program);
    return std::nullopt;
  }
  return QDir(QString::fromLocal8Bit(argv[1]));
}

inline void Shoot(QDialog& dialog, const QDir& folder, const char* name) {
  dialog.show();
  QApplication::processEvents();
  const QString path = folder.filePath(QString::fromLatin1(name) + ".png");
  if (!dialog.grab().save(path)) std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
  dialog.hide();
}
