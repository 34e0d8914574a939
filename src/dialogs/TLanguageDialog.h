#pragma once
#include <QCoreApplication>
#include <string>

#include "dialogs/TPropertySheet.h"

class QComboBox;

// The settings page "言語": the interface language (setting `Language`:
// "system", "ja" or "en"). The program reads it at start-up, so a change shows
// from the next start.
class TLanguageDialog : public TPropertyPage {
    Q_DECLARE_TR_FUNCTIONS(TLanguageDialog)

public:
    struct TData {
        std::string language = "system";
    };
    TLanguageDialog(TData& data, QWidget* parent = nullptr);
    void Store() override;
    QComboBox* LanguageBox() const { return languageBox; }

private:
    TData& data;
    QComboBox* languageBox;
};
