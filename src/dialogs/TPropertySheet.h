#pragma once
#include <QDialog>
#include <QWidget>
#include <functional>
#include <vector>

class QTabWidget;
class QPushButton;

// One page of a property sheet. Store writes the page's fields back; a change
// of a control calls Changed, which enables the sheet's Apply button.
class TPropertyPage : public QWidget {
public:
    explicit TPropertyPage(QWidget* parent = nullptr) : QWidget(parent) {}
    virtual void Store() = 0;
    void SetChangeHandler(std::function<void()> handler) { changeHandler = std::move(handler); }

protected:
    void Changed()
    {
        if (changeHandler)
            changeHandler();
    }

private:
    std::function<void()> changeHandler;
};

// A modal property sheet: titled pages in tabs with OK, Cancel and Apply. OK and
// Apply store every page (then call the applied handler); Cancel stores nothing.
class TPropertySheet : public QDialog {
public:
    explicit TPropertySheet(const QString& title, QWidget* parent = nullptr);
    void AddPage(TPropertyPage* page, const QString& title);
    // Runs after the pages stored their fields (OK and Apply).
    void SetAppliedHandler(std::function<void()> handler) { appliedHandler = std::move(handler); }
    QPushButton* ApplyButton() const { return applyButton; }
    QTabWidget* Tabs() const { return tabs; }
    void Apply();

    void accept() override;

private:
    QTabWidget* tabs;
    QPushButton* applyButton;
    std::vector<TPropertyPage*> pages;
    std::function<void()> appliedHandler;
};
