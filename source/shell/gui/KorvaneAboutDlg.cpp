#include "shell/gui/KorvaneAboutDlg.h"

#include <QDialogButtonBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QUrl>
#include <QVBoxLayout>

#include "platform/gui/DesktopOpen.h"
#include "shell/Version.h"
#include "shell/gui/ShellResources.h"

namespace {

constexpr int kStripWidth = 52;
constexpr int kStripHeight = 330;

// The label belongs to its parent, so callers never delete it. A name makes it findable as a child
// object; plain captions go without.
QLabel* Text(const QString& text, QWidget* parent, const char* name = nullptr) {
  auto* label = new QLabel(text, parent);
  if (name) label->setObjectName(QString::fromLatin1(name));
  return label;
}

}  // namespace

korvaneAboutDlg::korvaneAboutDlg(QWidget* parent, int /*resourceId*/) : QDialog(parent) {
  // Must precede the first ":/" path, since a picture from a resource that is not registered comes
  // out empty.
  InitShellResources();
  setWindowTitle(QStringLiteral("About Korvane 32"));
  QFont font = this->font();
  font.setPointSize(8);
  setFont(font);

  auto* icon = new QLabel(this);
  icon->setPixmap(QIcon(QStringLiteral(":/icons/1001.png")).pixmap(32, 32));
  auto* name = Text(QStringLiteral("Korvane 32 for Windows"), this);
  QFont bold = name->font();
  bold.setBold(true);
  name->setFont(bold);
  version = Text({}, this, "version");
  buildDate = Text({}, this, "buildDate");
  copyright = Text({}, this, "copyright");
  auto* link = Text(QStringLiteral("<a href=\"%1\">www.tarnell.example/korvane32</a>").arg(kWebPage), this, "link");
  link->setTextInteractionFlags(Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard);
  // A QLabel does not open links itself by default, it only emits this signal. The address it
  // passes is ignored, as the handler uses kWebPage.
  connect(link, &QLabel::linkActivated, this, [this] { EvLinkClick(); });
  auto* ok = new QDialogButtonBox(QDialogButtonBox::Ok, this);
  connect(ok, &QDialogButtonBox::accepted, this, &QDialog::accept);

  auto* heading = new QHBoxLayout;
  heading->addWidget(icon);
  heading->addWidget(name, 1);
  auto* facts = new QGridLayout;
  facts->addWidget(Text(QStringLiteral("Version"), this), 0, 0);
  facts->addWidget(version, 0, 1);
  facts->addWidget(Text(QStringLiteral("Build Date:"), this), 1, 0);
  facts->addWidget(buildDate, 1, 1);
  facts->setColumnStretch(1, 1);

  auto* text = new QVBoxLayout;
  text->addLayout(heading);
  text->addLayout(facts);
  text->addSpacing(6);
  text->addWidget(copyright);
  text->addSpacing(6);
  text->addWidget(Text(QStringLiteral("Tarnell Telemetry\n4 Harbour Way, Tarnell TN3 8QR"), this));
  text->addWidget(Text(QStringLiteral("Phone +44 1632 960 400   Fax +44 1632 960 401"), this));
  text->addWidget(link);
  text->addWidget(Text(QStringLiteral("Support: support@tarnell.example"), this));
  text->addStretch();
  text->addWidget(ok);

  auto* layout = new QHBoxLayout(this);
  // The left margin is 52 + 12 = 64 pixels, which starts the text 12 pixels to the right of the
  // strip's column.
  layout->setContentsMargins(kStripWidth + 12, 10, 12, 10);
  layout->addLayout(text);
  setMinimumHeight(kStripHeight);
}

void korvaneAboutDlg::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  // Show events come again each time a hidden dialog is reopened; the flag limits the filling to
  // the first one.
  if (!setUp) SetupWindow();
}

void korvaneAboutDlg::SetupWindow() {
  setUp = true;
  // __DATE__ is fixed when this source file is compiled, so the date shown moves on only when the
  // file is compiled again.
  buildDate->setText(QString::fromLatin1(__DATE__));
  version->setText(QString::fromLatin1(Korvane32::kAboutVersionText));
  copyright->setText(QStringLiteral("Copyright \u00A9 1997-2017 Tarnell Telemetry. All rights reserved."));
}

QString korvaneAboutDlg::VersionText() const { return version->text(); }
QString korvaneAboutDlg::BuildDateText() const { return buildDate->text(); }
QString korvaneAboutDlg::CopyrightText() const { return copyright->text(); }

void korvaneAboutDlg::paintEvent(QPaintEvent* event) {
  QDialog::paintEvent(event);
  QPainter dc(this);
  // Child widgets paint after their parent, so the strip can never cover them.
  dc.drawPixmap(0, 0, QPixmap(QStringLiteral(":/bitmaps/1007.png")));
}

// The dialog stays open; a desktop that cannot open the page says nothing.
void korvaneAboutDlg::EvLinkClick() { platform::gui::OpenUrl(QUrl(QString::fromLatin1(kWebPage))); }
