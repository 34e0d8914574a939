#pragma once
#include <QPointer>
#include <QStringList>
#include <QWidget>

#include "app/UserInterface.h"

// Message boxes and file choosers shown with Qt, over `parent` (or over the
// active window when the parent is gone).
class QtUserInterface : public UserInterface {
public:
    explicit QtUserInterface(QWidget* parent = nullptr) : parent(parent) {}
    void SetParent(QWidget* window) { parent = window; }

    MessageAnswer Message(const std::string& text, const std::string& caption, MessageButtons buttons) override;
    std::string ChooseFile(ChooserKind kind, const std::string& title, const std::string& filter) override;
    std::unique_ptr<ProgressWindow> BeginProgress(const std::string& title, const std::string& text) override;

    // "desc|*.A;*.B|..." as Qt name filters "desc (*.A *.a *.B *.b)". The lower
    // case patterns are added because file names on this system are case sensitive.
    static QStringList NameFilters(const std::string& filter);

private:
    QWidget* Parent() const;
    QPointer<QWidget> parent;
};
