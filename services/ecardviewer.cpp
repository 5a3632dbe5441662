/*
 * Shows one picture in a dialog and lets the user print it or write it to a file. The constructor
 * builds the window and ties the buttons to print() and saveAs(), which both work from the image
 * kept in the dialog, not from the pixmap on the label. The start folder for saving depends on a
 * flag shared by all viewers of the run, not on the single dialog.
 */
#include "services/ecardviewer.h"

#include "platform/userprompt.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QImageWriter>
#include <QLabel>
#include <QMimeDatabase>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QStandardPaths>
#include <QVBoxLayout>

namespace {

// Set at start, cleared by the first save dialog of the run.
bool g_bFirstCardSave = true;

// The writable picture formats as file-dialog filters, JPEG first (the
// preselected one), the others by MIME type name.
QString writableFilters()
{
    QStringList lstMime;
    for (const QByteArray &mime : QImageWriter::supportedMimeTypes())
        lstMime.append(QString::fromLatin1(mime));
    // Sorting gives a steady order before JPEG is moved ahead: png, bmp, jpeg becomes bmp, jpeg,
    // png and then jpeg, bmp, png. JPEG is only put first when the writer supports it.
    lstMime.sort();
    lstMime.removeDuplicates();
    const QString stJpeg = QStringLiteral("image/jpeg");
    if (lstMime.removeAll(stJpeg) > 0)
        lstMime.prepend(stJpeg);
    QMimeDatabase db;
    QStringList lstFilters;
    for (const QString &stMime : qAsConst(lstMime)) {
        const QMimeType type = db.mimeTypeForName(stMime);
        // A MIME type the database doesn't know, or one without file patterns, would give an empty
        // filter entry, so it is left out.
        if (type.isValid() && !type.filterString().isEmpty())
            lstFilters.append(type.filterString());
    }
    return lstFilters.join(QStringLiteral(";;"));
}

} // namespace

void printImage(QPrinter &printer, const QImage &image)
{
    QPainter painter(&printer);
    const QRect rect = painter.viewport();
    QSize size = image.size();
    size.scale(rect.size(), Qt::KeepAspectRatio);
    // The viewport is the target area on the page and the window is the picture's own pixel grid,
    // so drawing at 0,0 scales by itself. A 600x400 picture on a 3000x4000 page gets a 3000x2000
    // viewport, a factor of 5 both ways.
    painter.setViewport(rect.x(), rect.y(), size.width(), size.height());
    painter.setWindow(image.rect());
    painter.drawImage(0, 0, image);
}

ECardViewer::ECardViewer(const QImage &image, QWidget *parent) : QDialog(parent), m_image(image)
{
    setObjectName(QStringLiteral("ECardViewer"));
    resize(541, 382);
    setWindowTitle(tr("eQSL"));

    m_pImageLabel = new QLabel(this);
    m_pImageLabel->setObjectName(QStringLiteral("imageLabel"));
    m_pImageLabel->setBackgroundRole(QPalette::Base);
    // Fixed at the picture's size (minimum and maximum below): a label that
    // ignored its size hints would be given a share of the dialog's width
    // by the layout and drawn under the buttons.
    m_pImageLabel->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    m_pImageLabel->setScaledContents(true);
    m_pImageLabel->setPixmap(QPixmap::fromImage(m_image));
    m_pImageLabel->setMinimumSize(m_image.size());
    m_pImageLabel->setMaximumSize(m_image.size());

    auto *pPrint = new QPushButton(tr("&Print"), this);
    pPrint->setObjectName(QStringLiteral("pushButtonPrint"));
    auto *pSave = new QPushButton(tr("&SaveAs"), this);
    pSave->setObjectName(QStringLiteral("pushButtonSaveAs"));
    auto *pClose = new QPushButton(tr("Clos&e"), this);
    pClose->setObjectName(QStringLiteral("pushButtonClose"));
    auto *pButtons = new QVBoxLayout;
    pButtons->addWidget(pPrint);
    pButtons->addWidget(pSave);
    pButtons->addStretch(1);
    pButtons->addWidget(pClose);
    auto *pLayout = new QHBoxLayout(this);
    pLayout->addWidget(m_pImageLabel, 0, Qt::AlignTop);
    pLayout->addLayout(pButtons);

    connect(pPrint, &QPushButton::clicked, this, &ECardViewer::print);
    connect(pSave, &QPushButton::clicked, this, &ECardViewer::saveAs);
    connect(pClose, &QPushButton::clicked, this, &ECardViewer::accept);
    adjustSize();
}

ECardViewer::~ECardViewer() = default;

void ECardViewer::print()
{
    QPrinter printer(QPrinter::ScreenResolution);
    QPrintDialog dialog(&printer, this);
    if (UserPrompt::instance()->runDialog(&dialog))
        printImage(printer, m_image);
}

void ECardViewer::saveAs()
{
    QString stDir;
    if (g_bFirstCardSave) {
        // Cleared before the dialog opens, so a cancelled first save counts as well. Later saves
        // pass an empty start folder.
        g_bFirstCardSave = false;
        const QStringList lstPictures = QStandardPaths::standardLocations(QStandardPaths::PicturesLocation);
        stDir = lstPictures.isEmpty() ? QDir::currentPath() : lstPictures.last();
    }
    const QString stFilters = writableFilters();
    for (;;) {
        QString stFile = UserPrompt::instance()->getSaveFileName(tr("Save File As"), stDir, stFilters);
        if (stFile.isEmpty())
            return;
        // The dialog's default suffix.
        if (QFileInfo(stFile).suffix().isEmpty())
            stFile += QStringLiteral(".jpg");
        // The writer picks the format from the file's suffix. An unknown suffix or an unwritable
        // place makes write() fail; the reason is shown and the loop asks for a name again until a
        // save works or the user cancels.
        QImageWriter writer(stFile);
        if (writer.write(m_image))
            return;
        UserPrompt::instance()->information(
            QGuiApplication::applicationDisplayName(),
            tr("Cannot write %1: %2").arg(QDir::toNativeSeparators(stFile), writer.errorString()));
    }
}
