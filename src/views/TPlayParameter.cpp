/*
 * Builds a strip of gadgets once, in the constructor, and afterwards feeds two of them, the
 * keyboard and the chord, from the engine. Refresh reads one PlayerView and gives its key counts
 * to both, so they show the same moment. It runs once at construction and then from Notify, when
 * playing has moved on or the song has changed. The captions and gauge titles are set at
 * construction and not touched by Refresh.
 */
#include "views/TPlayParameter.h"

#include <QCoreApplication>
#include <array>
#include <string>

#include "config/Config.h"
#include "midi/Player.h"
#include "views/MonitorLayout.h"

using namespace MonitorLayout;

TPlayParameter::TPlayParameter(MonitorSource source, QWidget* parent)
    : TMGadgetWindow(parent), source(std::move(source))
{
    SetRowHeight(HeaderHeight);
    const int captionTop = (HeaderHeight - 8) / 2;
    // The captions are drawn in the monitor's own font, which has the ASCII
    // characters only; their translations stay within the field's cells.
    const auto caption = [&](int x, int cells, const char* text) {
        // Translated here, not in the table below: QT_TRANSLATE_NOOP just marks the literals for
        // extraction.
        const std::string shown = QCoreApplication::translate("TPlayParameter", text).toStdString();
        Add<MGadgetText>(QRect(x, captionTop, FieldWidth(cells), 8), shown);
    };
    caption(TrackX, 3, QT_TRANSLATE_NOOP("TPlayParameter", "Trk"));
    caption(ChannelX, 3, QT_TRANSLATE_NOOP("TPlayParameter", "CH#"));
    caption(MsbX, 3, QT_TRANSLATE_NOOP("TPlayParameter", "MSB"));
    caption(LsbX, 3, QT_TRANSLATE_NOOP("TPlayParameter", "LSB"));
    caption(ProgramX, 3, QT_TRANSLATE_NOOP("TPlayParameter", "PC#"));
    static const std::array<const char*, 8> names {QT_TRANSLATE_NOOP("TPlayParameter", "Vol"),
        QT_TRANSLATE_NOOP("TPlayParameter", "Pan"), QT_TRANSLATE_NOOP("TPlayParameter", "Exp"),
        QT_TRANSLATE_NOOP("TPlayParameter", "PBend"), QT_TRANSLATE_NOOP("TPlayParameter", "Mod"),
        QT_TRANSLATE_NOOP("TPlayParameter", "Rev"), QT_TRANSLATE_NOOP("TPlayParameter", "Crs"),
        QT_TRANSLATE_NOOP("TPlayParameter", "Var")};
    for (int c = 0; c < 8; ++c)
        caption(ControlX(c), c == PitchBendColumn ? 5 : 4, names[static_cast<size_t>(c)]);
    Config defaults;
    // Read through this->source because the parameter of the same name has been moved from.
    // Without settings the titles come from a default Config.
    const Config& settings = this->source.settings ? *this->source.settings : defaults;
    // Gauge titles are CP932 like the instrument names; the instrument gadget draws both kinds.
    for (int g = 0; g < 2; ++g) {
        auto* title = Add<MGadgetInstrument>(
            QRect(ControlX(8 + g), captionTop - 1, ControlWidth - 2, 10), MGadget::NotClickable);
        title->frameStyle = MGadget::FrameNone;
        title->SetText(settings.UserGauges[static_cast<size_t>(g)].Title);
    }
    keyboard = Add<MGadgetKeyboard>(QPoint(KeyboardX, 0));
    chord = Add<MGadgetChord>(QRect(KeyboardX, MGadgetKeyboard::PictureHeight, MGadgetKeyboard::PictureWidth,
        HeaderHeight - MGadgetKeyboard::PictureHeight));
    chord->background = Qt::white;
    // Attached after the gadgets exist, since a notification leads to Refresh, which uses keyboard
    // and chord without a null test.
    Attach();
    Refresh();
}

TPlayParameter::~TPlayParameter() { Detach(); }

QSize TPlayParameter::sizeHint() const { return QSize(MonitorLayout::ContentWidth, HeaderHeight); }

void TPlayParameter::Refresh()
{
    // Without an engine the gadgets keep what they last showed.
    Player* player = source.Engine();
    if (!player)
        return;
    PlayerView view;
    player->ReadView(view);
    keyboard->SetValues(view.keyCount);
    chord->SetValues(view.keyCount, view.key);
}

void TPlayParameter::Notify(int code, int, int)
{
    if (code == Notification::Played || code == Notification::Song)
        Refresh();
}
