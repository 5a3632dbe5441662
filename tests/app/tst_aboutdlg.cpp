// The About page: version with the build date, the revision the build
// passed in, the logo, and the three links, each clicked and opened through
// the system's URL handler (caught here).

#include "app/widgets/aboutdlg.h"
#include "tests/common/messagerecorder.h"
#include "tests/common/testdirs.h"

#include <QDesktopServices>
#include <QLabel>
#include <QProcess>
#include <QtTest>

#include <memory>

// Stands in for the browser. QDesktopServices calls its handler by method name, which is why this
// is a QObject with a slot taking one QUrl.
class UrlCatcher : public QObject
{
    Q_OBJECT
public:
    QList<QUrl> urls;
public slots:
    void open(const QUrl &url) { urls << url; }
};

// One message recorder spans the whole test and is checked after each function, so an unexpected
// message is reported with the function that caused it. Each function builds its own page.
class TstAboutDlg : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void cleanup() { m_pWarnings->check(); }

    void versionAndRevision();
    void logoIsShown();
    void linksOpenExternally();

private:
    std::unique_ptr<kovatest::MessageRecorder> m_pWarnings;
    UrlCatcher m_catcher;
};

// The application version is set before a page is built, since the page is expected to show it.
// From here on https links go to m_catcher instead of the desktop.
void TstAboutDlg::initTestCase()
{
    m_pWarnings = std::make_unique<kovatest::MessageRecorder>();
    QCoreApplication::setApplicationVersion(QStringLiteral("1.4.2"));
    QCoreApplication::setOrganizationName(QStringLiteral("Pelmark"));
    QCoreApplication::setOrganizationDomain(QStringLiteral("pelmark.example"));
    QDesktopServices::setUrlHandler(QStringLiteral("https"), &m_catcher, "open");
}

// Qt keeps a pointer to the handler object, so it is taken out while m_catcher still exists.
void TstAboutDlg::cleanupTestCase()
{
    QDesktopServices::unsetUrlHandler(QStringLiteral("https"));
}

void TstAboutDlg::versionAndRevision()
{
    CAboutDlg page;
    QCOMPARE(page.objectName(), QStringLiteral("dlgAbout"));
    QCOMPARE(page.windowTitle(), QStringLiteral("About"));
    const QString stVersion = page.findChild<QLabel *>(QStringLiteral("label_VersionNumber"))->text();
    // The date is compared exactly as the compiler writes it, so a one-digit day keeps its
    // padding: "Jan  5 2024" has two spaces. Only the validity check below folds them into one for
    // the parser.
    QCOMPARE(stVersion, QStringLiteral("1.4.2 (") + QLatin1String(__DATE__) + QLatin1Char(')'));
    // The compiler's form: "Mmm dd yyyy", a valid date.
    QVERIFY(QDate::fromString(QString(QLatin1String(__DATE__)).simplified(), QStringLiteral("MMM d yyyy")).isValid());
    const QString stRevision = page.findChild<QLabel *>(QStringLiteral("labelSVN"))->text();
    // The number comes from the build as a macro: a revision of 120 must read "120 X64".
    QCOMPARE(stRevision, QStringLiteral("%1 X64").arg(KOVA_REVISION));
    // The commit count of the tree the build was configured from: the
    // history has grown since, never shrunk.
    QProcess git;
    git.setWorkingDirectory(testdirs::sourceDir());
    git.start(QStringLiteral("git"), {QStringLiteral("rev-list"), QStringLiteral("--count"), QStringLiteral("HEAD")});
    // Without git, outside a repository or after ten seconds, the count is not compared and the
    // test goes on with the labels.
    if (git.waitForFinished(10000) && git.exitCode() == 0) {
        QVERIFY(KOVA_REVISION > 0);
        QVERIFY(git.readAllStandardOutput().trimmed().toInt() >= KOVA_REVISION);
    }
    QCOMPARE(page.findChild<QLabel *>(QStringLiteral("label_Version"))->text(), QStringLiteral("Version"));
    QCOMPARE(page.findChild<QLabel *>(QStringLiteral("labelRevision"))->text(), QStringLiteral("Revision"));
    QVERIFY(page.findChild<QLabel *>(QStringLiteral("label_Notice"))->text().contains(QLatin1String("Pelmark")));
}

void TstAboutDlg::logoIsShown()
{
    CAboutDlg page;
    auto *pLogo = page.findChild<QLabel *>(QStringLiteral("label_logo"));
    // A label whose image resource was not found would hold a null pixmap, which this catches.
    QVERIFY(!pLogo->pixmap(Qt::ReturnByValue).isNull());
    QVERIFY(pLogo->hasScaledContents());
}

void TstAboutDlg::linksOpenExternally()
{
    CAboutDlg page;
    page.show();
    // The click positions below are computed from the laid-out labels, so the page has to be on
    // screen first.
    QVERIFY(QTest::qWaitForWindowExposed(&page));
    struct SLink
    {
        const char *pszLabel;
        const char *pszUrl;
        const char *pszText;
    };
    // The first two links show their own address as text; the third shows a title, so address and
    // text are checked apart.
    const SLink links[] = {
        {"label_HomeLink", "https://www.pelmark.example/", "https://www.pelmark.example/"},
        {"label_ForumLink", "https://forum.pelmark.example/", "https://forum.pelmark.example/"},
        {"label", "https://www.pelmark.example/manual/kova4", "User Manual"},
    };
    for (const SLink &link : links) {
        auto *pLabel = page.findChild<QLabel *>(QString::fromLatin1(link.pszLabel));
        QVERIFY2(pLabel, link.pszLabel);
        QVERIFY(pLabel->openExternalLinks());
        QCOMPARE(pLabel->textFormat(), Qt::RichText);
        QCOMPARE(pLabel->text(),
                 QStringLiteral("<a href=\"%1\">%2</a>").arg(QLatin1String(link.pszUrl), QLatin1String(link.pszText)));
        // A click on the middle of the link's text.
        const int iWidth = pLabel->fontMetrics().horizontalAdvance(QLatin1String(link.pszText));
        // Measured from the left edge by the width of the text, because the middle of a wide label
        // could lie beside the link. A text 200 pixels wide starting at 0 is clicked at x = 100,
        // however wide the label is.
        const QPoint at(pLabel->contentsRect().left() + iWidth / 2, pLabel->height() / 2);
        // Emptied for each link, so the comparison below demands exactly one opened address from
        // this one click.
        m_catcher.urls.clear();
        QTest::mouseClick(pLabel, Qt::LeftButton, Qt::NoModifier, at);
        QCOMPARE(m_catcher.urls, QList<QUrl> {QUrl(QLatin1String(link.pszUrl))});
    }
}

QTEST_MAIN(TstAboutDlg)
#include "tst_aboutdlg.moc"
