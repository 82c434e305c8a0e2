/*
 * A QPainter opened on the device gets the nested engine, which appends the string of each text
 * item to a vector and ignores pixmaps and state changes. Nothing clears the vector, so several
 * paintings on one object add up in Texts.
 */
#pragma once
// A paint device that keeps the texts painted on it, in order: a window
// rendered onto it shows what it would put on the screen.
#include <QPaintDevice>
#include <QPaintEngine>
#include <QSize>
#include <QString>
#include <climits>
#include <vector>

class PaintedText : public QPaintDevice {
 public:
  explicit PaintedText(QSize size) : size(size) {}
  QPaintEngine* paintEngine() const override { return &engine; }
  const std::vector<QString>& Texts() const { return engine.texts; }

 protected:
  int metric(PaintDeviceMetric metric) const override {
    switch (metric) {
      case PdmWidth: return size.width();
      case PdmHeight: return size.height();
      // At 96 dots per inch a pixel is 25.4 / 96 mm, kept in integers as 254 / 960: a width of 960
      // pixels gives 254 mm.
      case PdmWidthMM: return size.width() * 254 / 960;
      case PdmHeightMM: return size.height() * 254 / 960;
      case PdmDpiX:
      case PdmDpiY:
      case PdmPhysicalDpiX:
      case PdmPhysicalDpiY: return 96;
      case PdmDepth: return 32;
      case PdmNumColors: return INT_MAX;
      case PdmDevicePixelRatio: return 1;
      case PdmDevicePixelRatioScaled: return static_cast<int>(devicePixelRatioFScale());
      default: return 0;
    }
  }

 private:
  class Engine : public QPaintEngine {
   public:
    Engine() : QPaintEngine(QPaintEngine::AllFeatures) {}
    bool begin(QPaintDevice*) override { return true; }
    bool end() override { return true; }
    void updateState(const QPaintEngineState&) override {}
    void drawPixmap(const QRectF&, const QPixmap&, const QRectF&) override {}
    void drawTextItem(const QPointF&, const QTextItem& item) override { texts.push_back(item.text()); }
    Type type() const override { return QPaintEngine::User; }
    std::vector<QString> texts;
  };

  QSize size;
  // Mutable because paintEngine is const but has to return a pointer through which the painter
  // changes the engine.
  mutable Engine engine;
};
