/*
 * A QPainter opened on the device draws through its own paint engine, which keeps text items and
 * drops every other shape. Each text is stored with its base line start mapped through the
 * painter's current transform, so positions are comparable across translated panes. Nothing clears
 * the list, so several paintings on one recorder add up in drawing order.
 */
#pragma once
// A paint device that records the texts drawn on it and where, so that a test
// can read back the labels a pane paints without comparing glyph pixels.
#include <QPaintDevice>
#include <QPaintEngine>
#include <QTextItem>
#include <vector>

class TextRecorder : public QPaintDevice {
public:
    struct Text {
        QString text;
        QPointF at; // the base line's start in device coordinates
    };

    explicit TextRecorder(QSize size) : size(size) {}
    ~TextRecorder() override = default;
    QPaintEngine* paintEngine() const override { return &engine; }
    const std::vector<Text>& Texts() const { return engine.texts; }
    // The texts whose base line lies in device rows top .. bottom - 1.
    QStringList TextsBetween(qreal top, qreal bottom) const
    {
        QStringList found;
        // The range is half open, so neighbouring rows never share a text: with rows 0 to 20 and
        // 20 to 40, a base line at 20 belongs to the second only.
        for (const Text& text : engine.texts)
            if (text.at.y() >= top && text.at.y() < bottom)
                found << text.text;
        return found;
    }

protected:
    int metric(PaintDeviceMetric metric) const override
    {
        switch (metric) {
        case PdmWidth:
            return size.width();
        case PdmHeight:
            return size.height();
        case PdmDepth:
            return 32;
        case PdmDpiX:
        case PdmDpiY:
        case PdmPhysicalDpiX:
        case PdmPhysicalDpiY:
            // A fixed resolution keeps fonts given in points from changing size with the screen of
            // the test machine.
            return 96;
        case PdmDevicePixelRatio:
            return 1;
        case PdmDevicePixelRatioScaled:
            return static_cast<int>(devicePixelRatioFScale());
        default:
            return 0;
        }
    }

private:
    struct Engine : QPaintEngine {
        std::vector<Text> texts;
        QTransform transform;
        // Claiming all features makes the painter hand over transforms and text as they are,
        // instead of emulating them first.
        Engine() : QPaintEngine(QPaintEngine::AllFeatures) {}
        bool begin(QPaintDevice*) override { return true; }
        bool end() override { return true; }
        void updateState(const QPaintEngineState& state) override
        {
            if (state.state() & QPaintEngine::DirtyTransform)
                transform = state.transform();
        }
        void drawTextItem(const QPointF& p, const QTextItem& item) override
        {
            texts.push_back({item.text(), transform.map(p)});
        }
        void drawPixmap(const QRectF&, const QPixmap&, const QRectF&) override {}
        void drawImage(const QRectF&, const QImage&, const QRectF&, Qt::ImageConversionFlags) override {}
        void drawRects(const QRectF*, int) override {}
        void drawRects(const QRect*, int) override {}
        void drawLines(const QLineF*, int) override {}
        void drawLines(const QLine*, int) override {}
        void drawPath(const QPainterPath&) override {}
        void drawPolygon(const QPointF*, int, PolygonDrawMode) override {}
        void drawPolygon(const QPoint*, int, PolygonDrawMode) override {}
        Type type() const override { return QPaintEngine::User; }
    };
    QSize size;
    // Mutable because paintEngine is const yet must return a pointer the painter can write
    // through.
    mutable Engine engine;
};
