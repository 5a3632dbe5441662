#pragma once

#include <QDialog>
#include <QStringList>

class QLabel;
class QListWidget;
class QProgressBar;
class QPushButton;

// The first-start prompt that takes over the older edition's logs: one
// user-checkable entry per log file (its base name; the full path as the
// entry's user data), all unticked. "Import" reads every ticked file with
// the logbook's import of the older edition's ";" logs (as often as it is
// pressed; what happens to QSOs already in the log is the importer's
// rule), its progress in the shared progress dialog; "Continue" (or Esc)
// closes the prompt, "Exit" ends the program. Shown centred on the primary
// screen. GUI thread only.
class CImportKova32Dlg : public QDialog
{
    Q_OBJECT
public:
    CImportKova32Dlg(const QStringList &lstFiles, QWidget *parent = nullptr);
    ~CImportKova32Dlg() override;

protected:
    void showEvent(QShowEvent *pEvent) override;

protected slots:
    void onImport(bool);
    void onClose(bool);
    void onExit(bool);

private:
    QStringList m_lstFiles;
    QLabel *m_pMessage = nullptr;
    QListWidget *m_pLogs = nullptr;
    QLabel *m_pStatus = nullptr;
    QProgressBar *m_pProgress = nullptr;
    QLabel *m_pProgressText = nullptr;
    QPushButton *m_pImport = nullptr;
    QPushButton *m_pContinue = nullptr;
    QPushButton *m_pExit = nullptr;
};
