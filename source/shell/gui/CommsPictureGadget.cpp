#include "shell/gui/CommsPictureGadget.h"

#include "platform/gui/GuiThread.h"

CommsPictureGadget::CommsPictureGadget(const QString& strip, QWidget* parent) : QLabel(parent) {
  const QPixmap all(strip);
  const int width = all.width() / kPictureCount;
  for (int i = 0; i < kPictureCount && width > 0; ++i) pictures.push_back(all.copy(i * width, 0, width, all.height()));
  setFrameStyle(QFrame::Panel | QFrame::Raised);  // embossed
  Show(0);
}

void CommsPictureGadget::SetPicture(int number) {
  if (number < 0 || number >= kPictureCount) return;
  shown = number;
  if (platform::gui::OnGuiThread())
    Show(number);
  else
    platform::gui::PostToGuiThread(this, [this, number] { Show(number); });
}

void CommsPictureGadget::Show(int number) {
  if (static_cast<std::size_t>(number) < pictures.size()) setPixmap(pictures[number]);
}
