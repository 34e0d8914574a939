/*
 * Ties the pages to the sheet's buttons: a change on a page enables Apply, and applying stores the
 * pages in the order they were added, disables the button and then calls the handler.
 */
#include "dialogs/TPropertySheet.h"

#include <QDialogButtonBox>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

TPropertySheet::TPropertySheet(const QString& title, QWidget* parent) : QDialog(parent)
{
    setWindowTitle(title);
    auto* layout = new QVBoxLayout(this);
    tabs = new QTabWidget(this);
    layout->addWidget(tabs);
    auto* buttons
        = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel | QDialogButtonBox::Apply, this);
    layout->addWidget(buttons);
    applyButton = buttons->button(QDialogButtonBox::Apply);
    applyButton->setEnabled(false);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(applyButton, &QPushButton::clicked, this, [this] { Apply(); });
}

void TPropertySheet::AddPage(TPropertyPage* page, const QString& title)
{
    pages.push_back(page);
    tabs->addTab(page, title);
    page->SetChangeHandler([this] { applyButton->setEnabled(true); });
}

void TPropertySheet::Apply()
{
    for (TPropertyPage* page : pages)
        page->Store();
    // Disabled after the stores, so a page that reports a change while storing does not leave the
    // button enabled.
    applyButton->setEnabled(false);
    if (appliedHandler)
        appliedHandler();
}

void TPropertySheet::accept()
{
    // OK goes through Apply() even when the Apply button is disabled.
    Apply();
    QDialog::accept();
}
