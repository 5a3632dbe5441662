#pragma once

#include <QDialog>
#include <QString>

#include <memory>

namespace Ui {
class SelectName;
}
class QCheckBox;

// The shared prompt for a name, as a rule the name or path of a file: one
// line of text, an optional browse button that asks for a file through
// UserPrompt, and a check box (hidden) that callers label, show and read
// themselves. The dialog neither opens nor checks any file; callers check the
// name they get. Run with exec(); GUI thread only.
class SelectNameDlg : public QDialog
{
    Q_OBJECT
public:
    // An empty title or label keeps "Select name" / "Enter name". The filter
    // is the file browser's name filter; an empty folder lets the browser
    // choose (the macro folder for JSON filters, else the home folder).
    SelectNameDlg(const QString &stTitle, const QString &stLabel, const QString &stName, bool bShowBrowse,
                  QWidget *parent = nullptr, const QString &stFilter = QString(),
                  const QString &stDirectory = QString());
    ~SelectNameDlg() override;

    // Builds the dialog and runs it modally through UserPrompt (so tests
    // answer it); true when accepted, with the entered name in *pName.
    static bool ask(const QString &stTitle, const QString &stLabel, const QString &stName, bool bShowBrowse,
                    QWidget *parent, const QString &stFilter, const QString &stDirectory, QString *pName);

    QString fileName() const { return m_stName; }
    QCheckBox *checkBox() const;
    // The folder the browser opens in.
    QString browseFolder() const;

public slots:
    // Takes the line edit's text as the name, then accepts.
    void accept() override;
    // The browse button: asks for a file; cancelling empties the name.
    void open() override;

private:
    std::unique_ptr<Ui::SelectName> m_pUi;
    QString m_stName;
    QString m_stFilter;
    QString m_stDirectory;
};
