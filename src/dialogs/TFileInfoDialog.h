#pragma once
#include <QCoreApplication>
#include <QString>
#include <QStringList>

#include "dialogs/TPropertySheet.h"

class QLineEdit;
class QComboBox;
class QListWidget;

// The file information page: song title, copyright text, resolution and the
// WRD track. Texts here are display text (decoded from the song's CP932).
class TFileInfoDialog : public TPropertyPage {
    Q_DECLARE_TR_FUNCTIONS(TFileInfoDialog)

public:
    struct TData {
        QString title;
        QString copyright;
        QString resolution; // the combo box text; stored as its decimal number
        QStringList tracks; // "#%d %s" per track in use
        int wrdTrack = 0;   // index into tracks
    };
    static constexpr int TextLimit = 127; // CP932 bytes of the title and of the copyright text
    static const int Resolutions[6];

    TFileInfoDialog(TData& data, QWidget* parent = nullptr);
    void Store() override;

    // The decimal number at the start of the text; text that is not a number gives 0.
    static int ParseNumber(const QString& text);
    // Bytes the text takes in the song (CP932).
    static int Cp932Length(const QString& text);

    QLineEdit* TitleEdit() const { return titleEdit; }
    QLineEdit* CopyrightEdit() const { return copyrightEdit; }
    QComboBox* ResolutionBox() const { return resolutionBox; }
    QListWidget* WrdTrackList() const { return wrdTrackList; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    TData& data;
    bool focusGiven = false;
    QLineEdit* titleEdit;
    QLineEdit* copyrightEdit;
    QComboBox* resolutionBox;
    QListWidget* wrdTrackList;
};
