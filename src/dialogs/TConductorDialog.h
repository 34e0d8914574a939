#pragma once
#include <QCoreApplication>
#include <QDialog>
#include <functional>

#include "model/TimeSignatureList.h"

class QListWidget;
class QPushButton;

// "Conductor / Marker": the list of conductor entries of a private copy, with
// Add, Delete and Edit. OK leaves the edited copy for the caller to assign
// back; Cancel drops it.
class TConductorDialog : public QDialog {
    Q_DECLARE_TR_FUNCTIONS(TConductorDialog)

public:
    // Shows the entry dialog on an entry; true when it ended with OK. Tests replace it.
    using EntryEditor = std::function<bool(QWidget* parent, TimeSignature& entry)>;

    TConductorDialog(TimeSignatureList& copy, QWidget* parent = nullptr);
    void SetEntryEditor(EntryEditor editor) { entryEditor = std::move(editor); }

    // "M%d %d/%d %s %.20s": measure, signature, key name and the start of the mark.
    static QString EntryLine(const TimeSignature& entry);

    void AddEntry();
    void EditEntry();
    void DeleteEntry();
    QListWidget* List() const { return list; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Fill(int select);
    TimeSignatureList& copy;
    QListWidget* list;
    EntryEditor entryEditor;
};
