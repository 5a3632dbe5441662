#pragma once

#include "services/extentioncheck.h"
#include "services/extentionpackage.h"

#include <QDialog>
#include <QList>
#include <QModelIndex>
#include <QUrl>

#include <functional>
#include <memory>

class CExtentionTreeItem;
class CModelExtentions;
class CProgressDlg;
class ServiceNetwork;
class QShowEvent;

namespace Ui {
class CDlgListExtentions;
}

// The offered add-ons and updates, picked and installed. SQL updates are
// critical: picked on their own, not unpickable, and closing with them
// pending asks first. Every file is fetched over HTTPS (certificates
// checked), checked against the list's digest and only then applied and
// recorded under "ExtrasInstalled".
//
// Threading: GUI thread. Questions and messages go through UserPrompt.
class CDlgListExtentions : public QDialog
{
    Q_OBJECT
public:
    // pList is the main window's list (entries' m_bInstalled set in place);
    // null at start-up, where the dialog only runs applySqlUpdates().
    explicit CDlgListExtentions(QList<CExtentionData> *pList, QWidget *parent = nullptr);
    ~CDlgListExtentions() override;

    // The folder a kind's downloads go to.
    static QString targetFolder(const QString &stKind);

    // Applies one downloaded file (Errors go to a warning box "Error");
    // true when it did what it is for.
    bool applyPackage(const QString &stPath);
    // Runs the verified "*.sql_upd" scripts of the data folder.
    void applySqlUpdates();

    CModelExtentions *model() const { return m_pModel; }
    const QList<CExtentionTreeItem *> &pickedItems() const { return m_picked; }
    bool hasCriticalUpdates() const { return m_bCritical; }

public slots:
    void onItemClicked(const QModelIndex &index);
    void accept() override;
    void reject() override;
    void slotAutoStart();
    // The progress window follows the download in flight.
    void updateDownloadProgress(qlonglong iReceived, qlonglong iTotal);

signals:
    void signalAutoStart();

protected:
    void showEvent(QShowEvent *event) override;

private:
    // Runs a package step with a progress window; its errors are shown.
    CExtentionPackage::SResult
    runPackageStep(const std::function<CExtentionPackage::SResult(CExtentionPackage &)> &step);
    // Downloads one entry into its temporary file; the final path, or
    // empty (the user was told) when it failed.
    QString download(CExtentionTreeItem *pItem);
    // Fetches stUrl into stTmp, following same-host HTTPS redirects the
    // user agrees to.
    bool fetch(QUrl url, const QString &stTmp);
    void install(CExtentionTreeItem *pItem);

    std::unique_ptr<Ui::CDlgListExtentions> m_pUi;
    QList<CExtentionData> *m_pList = nullptr;
    CModelExtentions *m_pModel = nullptr;
    QList<CExtentionTreeItem *> m_picked;
    bool m_bCritical = false;
    CProgressDlg *m_pProgress = nullptr;
    ServiceNetwork *m_pNetwork = nullptr;
};
