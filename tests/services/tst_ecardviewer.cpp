// The eQSL card viewer offscreen: the picture at its natural size, printing
// into a PDF file checked with pdftoppm (poppler-utils) by pixel probes, and
// saving through the prompt (default suffix, failed writes, start folder).

#include "../common/messagerecorder.h"
#include "../common/peertools.h"
#include "../common/typingprompt.h"
#include "services/ecardviewer.h"

#include <QDir>
#include <QLabel>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

namespace {

// The two colours differ by 190 in red and in blue. With the tolerance of 40 in near(), no pixel
// can pass for both.
const QColor kLeft(220, 30, 30);
const QColor kRight(30, 30, 220);

// Left half red, right half blue: the probes tell the halves apart.
QImage halves(int iWidth, int iHeight)
{
    // A new QImage holds undefined pixels, so the two rectangles together have to cover all of it.
    QImage image(iWidth, iHeight, QImage::Format_RGB32);
    QPainter painter(&image);
    painter.fillRect(0, 0, iWidth / 2, iHeight, kLeft);
    // The right part takes the rest of the width, so an odd width leaves no gap: 5 pixels become 2
    // and 3.
    painter.fillRect(iWidth / 2, 0, iWidth - iWidth / 2, iHeight, kRight);
    return image;
}

bool near(QRgb rgb, const QColor &colour)
{
    // Scaling and compression shift the colours a little. A red of 200 against 220 still passes, a
    // red of 180 is exactly 40 off and does not.
    return qAbs(qRed(rgb) - colour.red()) < 40 && qAbs(qGreen(rgb) - colour.green()) < 40
           && qAbs(qBlue(rgb) - colour.blue()) < 40;
}

bool white(QRgb rgb)
{
    // Slightly below full white still counts as paper, so faint smoothing at the picture's edge
    // does not widen the measured box.
    return qRed(rgb) > 240 && qGreen(rgb) > 240 && qBlue(rgb) > 240;
}

// The first page of a PDF file as pdftoppm draws it at iDpi.
QImage renderPdf(const QString &stPdf, int iDpi)
{
    // With -singlefile, pdftoppm adds no page number to the name, so full.pdf becomes
    // full.pdf-page.png and can be opened without searching.
    const QString stBase = stPdf + QStringLiteral("-page");
    peer::run(QStringLiteral("pdftoppm"), {QStringLiteral("-png"), QStringLiteral("-r"), QString::number(iDpi),
                                           QStringLiteral("-singlefile"), stPdf, stBase});
    // Null if the tool wrote no file; checkPage() tests for that first.
    return QImage(stBase + QStringLiteral(".png"));
}

} // namespace

class TstECardViewer : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    // Qt runs the slots in the order of their declaration, so this one has to stay ahead of the
    // other tests that save.
    void saveStartsInPicturesOnce();
    void labelTakesPictureSize();
    void printImageFillsPageTopLeft();
    void printThroughDialog();
    void saveWithoutSuffixWritesJpeg();
    void unwritableAsksAgain();

private:
    void checkPage(const QString &stPdf, bool bFullPage);

    std::unique_ptr<kovatest::MessageRecorder> m_pRecorder;
    // Shared by all the tests of the run, so each test uses file names of its own.
    QTemporaryDir m_dir;
    TypingPrompt m_prompt;
};

void TstECardViewer::init()
{
    m_pRecorder = std::make_unique<kovatest::MessageRecorder>();
    // The prompt lives as long as the test object. A file name or callback left over from one test
    // would answer a dialog of the next.
    m_prompt.m_lEntries.clear();
    m_prompt.m_qFiles.clear();
    m_prompt.m_fnDialog = nullptr;
}

void TstECardViewer::cleanup()
{
    m_pRecorder.reset();
}

// First of the save tests: the start folder is a process-wide matter.
void TstECardViewer::saveStartsInPicturesOnce()
{
    ECardViewer viewer(halves(200, 120));
    const QStringList lstPictures = QStandardPaths::standardLocations(QStandardPaths::PicturesLocation);
    // The last of the picture folders is expected, or the current directory if the system names
    // none.
    const QString stPictures = lstPictures.isEmpty() ? QDir::currentPath() : lstPictures.last();
    // The first save goes through the button, the second through the method. No file name is
    // queued, so both dialogs end as cancelled.
    QTest::mouseClick(viewer.findChild<QPushButton *>(QStringLiteral("pushButtonSaveAs")), Qt::LeftButton);
    viewer.saveAs();
    QCOMPARE(m_prompt.count(QStringLiteral("save")), 2);
    QCOMPARE(m_prompt.m_lEntries.at(0).stTitle, QStringLiteral("Save File As"));
    QCOMPARE(m_prompt.m_lEntries.at(0).stText, stPictures);
    // An empty start folder leaves the choice to the file dialog, so the second save does not
    // force the user back to the pictures.
    QVERIFY(m_prompt.m_lEntries.at(1).stText.isEmpty());
    // JPEG first, the preselected filter; PNG among the others.
    QVERIFY2(m_prompt.m_lEntries.at(0).stFilter.startsWith(QStringLiteral("JPEG")),
             qPrintable(m_prompt.m_lEntries.at(0).stFilter));
    QVERIFY(m_prompt.m_lEntries.at(0).stFilter.contains(QStringLiteral("*.png")));
}

void TstECardViewer::labelTakesPictureSize()
{
    ECardViewer viewer(halves(400, 250));
    viewer.show();
    QVERIFY(QTest::qWaitForWindowExposed(&viewer));
    QCOMPARE(viewer.windowTitle(), QStringLiteral("eQSL"));
    QLabel *pLabel = viewer.imageLabel();
    QCOMPARE(pLabel->objectName(), QStringLiteral("imageLabel"));
    QCOMPARE(pLabel->size(), QSize(400, 250));
    auto *pClose = viewer.findChild<QPushButton *>(QStringLiteral("pushButtonClose"));
    auto *pPrint = viewer.findChild<QPushButton *>(QStringLiteral("pushButtonPrint"));
    // right() is the label's last pixel column, so the button starts beside the picture and does
    // not overlap it.
    QVERIFY(pPrint->x() > pLabel->geometry().right());
    QVERIFY(pClose->y() > pPrint->y());
    // The dialog fits the picture and the buttons, far from its form size.
    QVERIFY(viewer.width() < 541 + 100 && viewer.width() > 400);

    ECardViewer small(halves(120, 80));
    small.show();
    QCOMPARE(small.imageLabel()->size(), QSize(120, 80));
    QVERIFY(small.width() < viewer.width());
    QTest::mouseClick(pClose, Qt::LeftButton);
    // The close button ends the dialog as accepted, not as rejected.
    QCOMPARE(viewer.result(), int(QDialog::Accepted));
}

void TstECardViewer::checkPage(const QString &stPdf, bool bFullPage)
{
    // Low resolution keeps the page small and makes one inch 40 pixels, the bound for the margins
    // below.
    const int iDpi = 40;
    const QImage page = renderPdf(stPdf, iDpi);
    QVERIFY2(!page.isNull(), "pdftoppm drew nothing");
    // A4 at 40 dpi: 331 x 468 pixels.
    QVERIFY(qAbs(page.width() - 331) <= 2);
    // The picture's box: the first and last coloured pixels of the probe
    // row and column.
    int iLeft = -1, iRight = -1, iTop = -1, iBottom = -1;
    // Row 58 of 468. It cuts the picture in both modes: on the full page the picture covers about
    // rows 0 to 206, and with margins of up to 40 pixels it still reaches beyond row 190.
    const int iProbeY = page.height() / 8;
    for (int x = 0; x < page.width(); ++x) {
        if (!white(page.pixel(x, iProbeY))) {
            iLeft = iLeft < 0 ? x : iLeft;
            iRight = x;
        }
    }
    // Without a coloured pixel iLeft is still -1, and the column probe below would look at a place
    // that means nothing.
    QVERIFY(iLeft >= 0);
    for (int y = 0; y < page.height(); ++y) {
        // Four pixels inside the left edge, clear of the blended border and well within the red
        // half.
        if (!white(page.pixel(iLeft + 4, y))) {
            iTop = iTop < 0 ? y : iTop;
            iBottom = y;
        }
    }
    // Both ends are coloured pixels, hence the one added: columns 0 to 330 are 331 wide.
    const int iWidth = iRight - iLeft + 1;
    const int iHeight = iBottom - iTop + 1;
    if (bFullPage) {
        QVERIFY2(iLeft <= 1 && iTop <= 1, qPrintable(QStringLiteral("%1,%2").arg(iLeft).arg(iTop)));
        QVERIFY(iRight >= page.width() - 2);
    } else {
        // Anchored at the printable area's top-left: equal margins left and
        // top of at most an inch, the width filled up to the right margin.
        QVERIFY(iLeft > 1 && iLeft <= iDpi);
        QVERIFY(qAbs(iTop - iLeft) <= 2);
        // Counts the white columns right of the picture: on a page 331 wide with iRight at 316
        // there are 14.
        QVERIFY(qAbs((page.width() - 1 - iRight) - iLeft) <= 2);
    }
    // The aspect ratio kept: 400 by 250.
    QVERIFY2(qAbs(double(iWidth) / iHeight - 1.6) < 0.03, qPrintable(QStringLiteral("%1x%2").arg(iWidth).arg(iHeight)));
    // A quarter and three quarters of the width are the middles of the two halves, far from the
    // seam. Exchanged colours would mean a mirrored picture.
    QVERIFY(near(page.pixel(iLeft + iWidth / 4, iTop + iHeight / 2), kLeft));
    QVERIFY(near(page.pixel(iLeft + 3 * iWidth / 4, iTop + iHeight / 2), kRight));
    // Just below the picture the paper must be empty, so the picture is neither repeated nor
    // stretched down the page.
    QVERIFY(white(page.pixel(iLeft + iWidth / 4, iBottom + 6)));
}

void TstECardViewer::printImageFillsPageTopLeft()
{
    if (!peer::available(QStringLiteral("pdftoppm")))
        QSKIP("pdftoppm (poppler-utils) is not installed");
    for (const bool bFullPage : {true, false}) {
        const QString stPdf = m_dir.filePath(bFullPage ? QStringLiteral("full.pdf") : QStringLiteral("margins.pdf"));
        {
            // The printer sits in a block of its own so that it is destroyed, and the PDF file
            // complete, before checkPage() reads it.
            QPrinter printer(QPrinter::ScreenResolution);
            printer.setOutputFormat(QPrinter::PdfFormat);
            printer.setOutputFileName(stPdf);
            printer.setPageSize(QPageSize(QPageSize::A4));
            // Decides where the origin lies: at the corner of the paper if true, at the corner of
            // the printable area if false.
            printer.setFullPage(bFullPage);
            printImage(printer, halves(400, 250));
        }
        checkPage(stPdf, bFullPage);
    }
}

void TstECardViewer::printThroughDialog()
{
    if (!peer::available(QStringLiteral("pdftoppm")))
        QSKIP("pdftoppm (poppler-utils) is not installed");
    ECardViewer viewer(halves(400, 250));
    // Cancelled: nothing printed.
    QStringList lstDialogs;
    // Notes the dialog's class and leaves its result alone, which counts as cancelled.
    m_prompt.m_fnDialog = [&](QDialog *pDialog) { lstDialogs << pDialog->metaObject()->className(); };
    QTest::mouseClick(viewer.findChild<QPushButton *>(QStringLiteral("pushButtonPrint")), Qt::LeftButton);
    QCOMPARE(lstDialogs, QStringList {QStringLiteral("QPrintDialog")});

    // Accepted with a PDF file as the printer's output.
    const QString stPdf = m_dir.filePath(QStringLiteral("dialog.pdf"));
    // printer() is the printer the viewer prints with after the dialog, so the settings made here
    // take effect there. Setting the result stands for the user's click on the print button.
    m_prompt.m_fnDialog = [&](QDialog *pDialog) {
        auto *pPrint = qobject_cast<QPrintDialog *>(pDialog);
        QVERIFY(pPrint);
        pPrint->printer()->setOutputFormat(QPrinter::PdfFormat);
        pPrint->printer()->setOutputFileName(stPdf);
        pPrint->printer()->setPageSize(QPageSize(QPageSize::A4));
        pDialog->setResult(QDialog::Accepted);
    };
    viewer.print();
    QVERIFY(QFileInfo::exists(stPdf));
    // The viewer's printer keeps its margins, so the page is checked like margins.pdf.
    checkPage(stPdf, false);
}

void TstECardViewer::saveWithoutSuffixWritesJpeg()
{
    ECardViewer viewer(halves(200, 120));
    m_prompt.m_qFiles << m_dir.filePath(QStringLiteral("card"));
    viewer.saveAs();
    QFile file(m_dir.filePath(QStringLiteral("card.jpg")));
    QVERIFY(file.open(QIODevice::ReadOnly));
    // Looks at the first bytes of the file, since the name alone would not prove that JPEG was
    // written.
    QCOMPARE(file.read(3), QByteArray("\xFF\xD8\xFF", 3));
    QCOMPARE(QImage(file.fileName()).size(), QSize(200, 120));
    // The suffix must be added before writing, leaving no second file under the bare name.
    QVERIFY(!QFileInfo::exists(m_dir.filePath(QStringLiteral("card"))));

    // A suffix chooses the format.
    m_prompt.m_qFiles << m_dir.filePath(QStringLiteral("card.png"));
    viewer.saveAs();
    QFile png(m_dir.filePath(QStringLiteral("card.png")));
    QVERIFY(png.open(QIODevice::ReadOnly));
    // The escape ends before the P, which is no hexadecimal digit, so this is one byte followed by
    // three letters.
    QCOMPARE(png.read(4), QByteArray("\x89PNG"));
    QCOMPARE(m_prompt.count(QStringLiteral("information")), 0);
}

void TstECardViewer::unwritableAsksAgain()
{
    // A folder nobody can write into, also not root: a path below a file.
    QFile blocker(m_dir.filePath(QStringLiteral("not-a-folder")));
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    // Opening for writing has created the file, which must exist as a plain file for the path
    // below it to fail.
    blocker.close();
    const QString stBad = m_dir.filePath(QStringLiteral("not-a-folder/card.jpg"));
    const QString stGood = m_dir.filePath(QStringLiteral("second.jpg"));
    // The prompt hands these out in turn: the first dialog gets the bad path, the one after the
    // message the good path.
    m_prompt.m_qFiles << stBad << stGood;
    ECardViewer viewer(halves(200, 120));
    viewer.saveAs();
    QCOMPARE(m_prompt.m_lEntries.size(), 3);
    QCOMPARE(m_prompt.m_lEntries.at(0).stKind, QStringLiteral("save"));
    QCOMPARE(m_prompt.m_lEntries.at(1).stKind, QStringLiteral("information"));
    QCOMPARE(m_prompt.m_lEntries.at(1).stTitle, QGuiApplication::applicationDisplayName());
    const QString stText = m_prompt.m_lEntries.at(1).stText;
    QVERIFY2(stText.startsWith(QStringLiteral("Cannot write %1: ").arg(QDir::toNativeSeparators(stBad))),
             qPrintable(stText));
    // The message must go on after the colon with a reason. Native separators do not change the
    // length, so stBad can be used here.
    QVERIFY(stText.size() > QStringLiteral("Cannot write %1: ").arg(stBad).size());
    QCOMPARE(m_prompt.m_lEntries.at(2).stKind, QStringLiteral("save"));
    QVERIFY(QFileInfo::exists(stGood));

    // Cancelling the second dialog ends it.
    m_prompt.m_lEntries.clear();
    // One bad path and nothing after it: the second dialog finds the queue empty and is cancelled.
    // That makes two save dialogs but a single message.
    m_prompt.m_qFiles << stBad;
    viewer.saveAs();
    QCOMPARE(m_prompt.count(QStringLiteral("save")), 2);
    QCOMPARE(m_prompt.count(QStringLiteral("information")), 1);
}

QTEST_MAIN(TstECardViewer)
#include "tst_ecardviewer.moc"
