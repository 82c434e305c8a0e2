// A small tool, not a test: shows the sample page in a ladder window and
// saves what the window draws as a PNG, to look at the real glyphs under X.
// usage: ladder_screenshot OUT.png [text]
#include <QApplication>
#include <QPixmap>
#include <QTimer>
#include <filesystem>

#include "SamplePage.h"
#include "TempFolder.h"
#include "ladder/gui/LadderLogicView.h"

int main(int argc, char* argv[]) {
  QApplication app(argc, argv);
  if (argc < 2) return 2;
  testsupport::TempFolder folder;
  auto document = std::make_unique<LadderLogicDocument>();
  document->SetDocPath(folder.path() / "SAMPLE.LL");
  LadderLogicView view(std::move(document));
  sample::FillPage(view.GetDocument());
  view.SetCursor(1, 5);
  view.resize(1100, 560);
  view.show();
  QTimer::singleShot(300, [&] {
    view.grab().save(QString::fromLocal8Bit(argv[1]));
    app.quit();
  });
  return app.exec();
}
