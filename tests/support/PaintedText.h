#pragma once
// A paint device that keeps the texts painted on it, in order, each with the
// point it was drawn at (in the painter's own coordinates): a window
// rendered onto it shows what it would put on the screen.
#include <QPaintDevice>
#include <QPaintEngine>
#include <QPointF>
#include <QSize>
#include <QString>
#include <climits>
#include <vector>

class PaintedText : public QPaintDevice {
 public:
  explicit PaintedText(QSize size) : size(size) {}
  QPaintEngine* paintEngine() const override { return &engine; }
  struct Item {
    QPointF at;
    QString text;
  };
  std::vector<QString> Texts() const {
    std::vector<QString> texts;
    for (const Item& item : engine.items) texts.push_back(item.text);
    return texts;
  }
  const std::vector<Item>& Items() const { return engine.items; }

 protected:
  int metric(PaintDeviceMetric metric) const override {
    switch (metric) {
      case PdmWidth: return size.width();
      case PdmHeight: return size.height();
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
    void drawPath(const QPainterPath&) override {}
    void drawTextItem(const QPointF& at, const QTextItem& item) override {
      items.push_back({at, item.text()});
    }
    Type type() const override { return QPaintEngine::User; }
    std::vector<Item> items;
  };

  QSize size;
  mutable Engine engine;
};
