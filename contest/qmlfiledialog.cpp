/*
 * Shows a save-file dialog to QML through Qt's platform dialog helper interface, so that a native
 * dialog and a QFileDialog are driven the same way. The helper is chosen once, when the core is
 * constructed; open() then fills one shared options object, hands it over and shows the dialog.
 * The helper's accept or reject signal comes back to FileSaveDialog, which hides the dialog and,
 * on accept, takes over the chosen file before it tells QML.
 */
#include "contest/qmlfiledialog.h"

#include <QApplication>
#include <QFileDialog>
#include <QPointer>
#include <QQuickWindow>
#include <private/qguiapplication_p.h>
#include <qpa/qplatformdialoghelper.h>
#include <qpa/qplatformtheme.h>

namespace {

// Read when a core is constructed, so a factory set later does not change the helper of an
// existing dialog.
CFileDialogCore::HelperFactory g_helperFactory = nullptr;

// The dialog of a program without a native one: a QFileDialog that the
// helper builds from the options each time it is shown.
class CWidgetFileDialogHelper : public QPlatformFileDialogHelper
{
public:
    CWidgetFileDialogHelper() = default;
    ~CWidgetFileDialogHelper() override { delete m_pDialog.data(); }

    void exec() override
    {
        if (dialog()->exec() == QDialog::Accepted)
            emit accept();
        else
            emit reject();
    }
    bool show(Qt::WindowFlags flags, Qt::WindowModality modality, QWindow *parent) override
    {
        QFileDialog *pDialog = dialog();
        // Read at each show, so values changed since the last one take effect; without options the
        // dialog keeps its earlier settings.
        const QSharedPointer<QFileDialogOptions> pOptions = options();
        pDialog->setWindowFlags(flags);
        pDialog->setWindowModality(modality);
        if (pOptions) {
            pDialog->setWindowTitle(pOptions->windowTitle());
            pDialog->setAcceptMode(pOptions->acceptMode() == QFileDialogOptions::AcceptSave ? QFileDialog::AcceptSave
                                                                                            : QFileDialog::AcceptOpen);
            pDialog->setFileMode(QFileDialog::AnyFile);
            pDialog->setNameFilters(pOptions->nameFilters());
            // The folder is set before the file, so that a bare file name is looked up in that
            // folder.
            pDialog->setDirectoryUrl(pOptions->initialDirectory());
            if (!pOptions->initiallySelectedFiles().isEmpty())
                pDialog->selectUrl(pOptions->initiallySelectedFiles().first());
        }
        // Forces the native window into being. Before the first show windowHandle() would
        // otherwise be null and the transient parent would not be set.
        pDialog->winId();
        if (parent && pDialog->windowHandle())
            pDialog->windowHandle()->setTransientParent(parent);
        pDialog->show();
        return true;
    }
    void hide() override
    {
        if (m_pDialog)
            m_pDialog->hide();
    }
    bool defaultNameFilterDisables() const override { return false; }
    void setDirectory(const QUrl &directory) override { dialog()->setDirectoryUrl(directory); }
    // The getters do not create a dialog: before the first use they give empty values, while the
    // setters go through dialog() and do create it.
    QUrl directory() const override { return m_pDialog ? m_pDialog->directoryUrl() : QUrl(); }
    void selectFile(const QUrl &filename) override { dialog()->selectUrl(filename); }
    QList<QUrl> selectedFiles() const override { return m_pDialog ? m_pDialog->selectedUrls() : QList<QUrl>(); }
    // Nothing to apply here, because show() takes the name filters from the options.
    void setFilter() override {}
    void selectNameFilter(const QString &filter) override { dialog()->selectNameFilter(filter); }
    QString selectedNameFilter() const override { return m_pDialog ? m_pDialog->selectedNameFilter() : QString(); }

private:
    // Creates the dialog on first use and then returns the same one. It has no parent widget, so
    // the destructor has to delete it.
    QFileDialog *dialog()
    {
        if (!m_pDialog) {
            m_pDialog = new QFileDialog;
            m_pDialog->setOption(QFileDialog::DontUseNativeDialog);
            // First link of the result's path: the dialog's signal becomes the helper's, which
            // FileSaveDialog has connected to its own slots.
            QObject::connect(m_pDialog.data(), &QDialog::accepted, this, &QPlatformDialogHelper::accept);
            QObject::connect(m_pDialog.data(), &QDialog::rejected, this, &QPlatformDialogHelper::reject);
        }
        return m_pDialog;
    }

    QPointer<QFileDialog> m_pDialog;
};

QPlatformFileDialogHelper *platformHelper()
{
    // A factory has the last word: even a null result is returned, with no fallback to the
    // platform.
    if (g_helperFactory)
        return g_helperFactory();
    if (QPlatformTheme *pTheme = QGuiApplicationPrivate::platformTheme()) {
        if (pTheme->usePlatformNativeDialog(QPlatformTheme::FileDialog)) {
            QPlatformDialogHelper *pHelper = pTheme->createPlatformDialogHelper(QPlatformTheme::FileDialog);
            if (auto *pFile = qobject_cast<QPlatformFileDialogHelper *>(pHelper))
                return pFile;
            // The theme handed over ownership, so a helper of another type must be freed here;
            // deleting null does nothing.
            delete pHelper;
        }
    }
    // QFileDialog is a widget and needs a QApplication; under a plain QGuiApplication the result
    // is null and valid() becomes false.
    if (qobject_cast<QApplication *>(QCoreApplication::instance()))
        return new CWidgetFileDialogHelper;
    return nullptr;
}

} // namespace

void CFileDialogCore::setHelperFactory(HelperFactory factory)
{
    g_helperFactory = factory;
}

CFileDialogCore::CFileDialogCore() : m_pHelper(platformHelper()), m_pOptions(QFileDialogOptions::create()) {}

CFileDialogCore::~CFileDialogCore()
{
    if (m_pHelper) {
        m_pHelper->hide();
        delete m_pHelper;
    }
}

void CFileDialogCore::open(const QQuickItem *pItem, const QString &stTitle, const QStringList &lNameFilters,
                           const QString &stFilename, const QString &stFolder)
{
    if (!m_pHelper)
        return;
    QWindow *pParentWindow = pItem && pItem->parentItem() ? pItem->parentItem()->window() : nullptr;
    m_pOptions->setFileMode(QFileDialogOptions::AnyFile);
    m_pOptions->setAcceptMode(QFileDialogOptions::AcceptSave);
    m_pOptions->setWindowTitle(stTitle);
    m_pOptions->setNameFilters(lNameFilters);
    // An empty name still gives a list of one empty URL, so a helper that tests only for an empty
    // list goes on to select that URL.
    m_pOptions->setInitiallySelectedFiles({QUrl::fromLocalFile(stFilename)});
    m_pOptions->setInitialDirectory(QUrl::fromLocalFile(stFolder));
    m_pHelper->setOptions(m_pOptions);
    m_pHelper->setFilter();
    Qt::WindowFlags flags = Qt::Dialog;
    if (!stTitle.isEmpty())
        flags |= Qt::WindowTitleHint;
    // Does not wait for the user; the outcome arrives later through the helper's signals.
    m_pHelper->show(flags, Qt::WindowModal, pParentWindow);
}

void CFileDialogCore::hide()
{
    if (m_pHelper)
        m_pHelper->hide();
}

QList<QUrl> CFileDialogCore::selectedFiles() const
{
    return m_pHelper ? m_pHelper->selectedFiles() : QList<QUrl>();
}

FileSaveDialog::FileSaveDialog(QQuickItem *parent) : QQuickItem(parent)
{
    if (QPlatformFileDialogHelper *pHelper = m_core.helper()) {
        connect(pHelper, &QPlatformDialogHelper::accept, this, &FileSaveDialog::accept);
        connect(pHelper, &QPlatformDialogHelper::reject, this, &FileSaveDialog::reject);
    }
}

FileSaveDialog::~FileSaveDialog() = default;

void FileSaveDialog::setFilename(const QString &st)
{
    // Only stored here, as in the other setters: a dialog already on screen keeps its values until
    // the next open().
    if (assignChanged(m_stFilename, st))
        emit filenameChanged();
}

void FileSaveDialog::setFolder(const QString &st)
{
    if (assignChanged(m_stFolder, st))
        emit folderChanged();
}

void FileSaveDialog::setTitle(const QString &st)
{
    if (assignChanged(m_stTitle, st))
        emit titleChanged();
}

void FileSaveDialog::setNameFilters(const QStringList &l)
{
    if (assignChanged(m_lNameFilters, l))
        emit nameFiltersChanged();
}

void FileSaveDialog::open()
{
    m_core.open(this, m_stTitle, m_lNameFilters, m_stFilename, m_stFolder);
}

void FileSaveDialog::close()
{
    m_core.hide();
}

void FileSaveDialog::accept()
{
    if (!m_core.valid())
        return;
    m_core.hide();
    const QList<QUrl> lFiles = m_core.selectedFiles();
    // fileUrl is updated before accepted(), so a handler reads the new file. Choosing the same
    // file twice emits fileUrlChanged() once and accepted() twice; an empty selection leaves the
    // previous URL in place.
    if (!lFiles.isEmpty() && lFiles.first() != m_fileUrl) {
        m_fileUrl = lFiles.first();
        emit fileUrlChanged();
    }
    emit accepted();
}

void FileSaveDialog::reject()
{
    if (!m_core.valid())
        return;
    m_core.hide();
    emit rejected();
}
