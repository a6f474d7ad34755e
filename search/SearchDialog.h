#pragma once

#include "search/SearchOptions.h"

#include <QDialog>

#include <initializer_list>

class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;
class SearchHost;
class RadioButtonGroup;
class TextEdit;

// What the find and the replace dialog share: the search text with its
// history, the option controls, the saved options, the change handler with
// its echo filter, the two button states and the clipboard keys of the text
// fields. A non-modal tool window of the main window, always on top, created
// once and only hidden and shown afterwards.
class SearchDialog : public QDialog, protected SearchOptions
{
    Q_OBJECT
public:
    // The dialog was opened by the main window's command and not hidden since.
    bool isShownFromMenu() const { return shownFromMenu; }
    // The options as saveOptions last copied them from the controls.
    const SearchOptions &savedOptions() const { return *this; }

    virtual void loadOptions();
    virtual void saveOptions();
    // Moves text to the top of the search-text history.
    void addFindHistory(const QString &text);

    // A change of what to search for: an edit of a text field, or a click
    // that leaves an option other than the search in progress used it.
    void searchChanged();
    void closeDialog();

    // New-search state: the primary button enabled and default, the next
    // button disabled; the continue state is the reverse.
    void setNewSearchState();
    void setContinueState();
    bool isNewSearch() const;

    // The main window's command: lastKey := 0, shownFromMenu, the new-search
    // state, then show.
    void showFromMainMenu();
    // Shows (and raises) the dialog without touching its state.
    void showDialog();

protected:
    SearchDialog(SearchHost &host, QWidget *owner);
    // Builds a combo box with an edit field and the dialog's text-field
    // handling; savedText is the member saveOptions copies its text to.
    QComboBox *createTextBox(const QString &name, const QRect &geometry,
                             const QString &savedText);
    void setButtons(QPushButton *primary, QPushButton *next);
    void setTabChain(std::initializer_list<QWidget *> widgets);
    // The search step on the editor holding the document: range and scan
    // only. A new search within the selection keeps its range for the steps
    // that continue it.
    qint64 runStep(qint64 stepOver);
    // The range of the search within the selection in progress: [from, to).
    // False when the search in progress is no such search.
    bool continuedSelectionRange(qint64 &from, qint64 &to) const;
    TextEdit *editor() const;

    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    void reject() override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    // Ctrl+C / Ctrl+V released in a text field; true when the key is used up.
    virtual bool textFieldKeyUp(QComboBox *box, int key, Qt::KeyboardModifiers modifiers);

    SearchHost &host;
    bool shownFromMenu = false;
    QLabel *findLabel = nullptr;
    QComboBox *findTextBox = nullptr;
    QCheckBox *matchCaseBox = nullptr;
    QCheckBox *wholeWordBox = nullptr;
    RadioButtonGroup *startPositionGroup = nullptr;
    RadioButtonGroup *directionGroup = nullptr;
    QPushButton *closeButton = nullptr;
    QPushButton *primaryButton = nullptr;
    QPushButton *nextButton = nullptr;

private:
    bool placed = false;
    // The selection a search within the selection began with: its start, and
    // its end counted back from the end of the text, so that the end moves
    // with every replacement made inside it. -1: no such search.
    qint64 rangeStart = 0;
    qint64 rangeEndFromTextEnd = -1;
};

// The history rule of both text fields: the entry equal to text ignoring
// letter case (if any) goes, and text becomes the first entry.
void addToHistory(QComboBox *box, const QString &text);
