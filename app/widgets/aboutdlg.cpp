#include "app/widgets/aboutdlg.h"

#include <QCoreApplication>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPixmap>
#include <QSpacerItem>

#ifndef KOVA_REVISION
// Used when the build passes no revision; the label then reads "0 X64".
#define KOVA_REVISION 0
#endif

namespace {

QLabel *makeLabel(QWidget *pParent, const char *pszName, const QString &stText)
{
    auto *pLabel = new QLabel(stText, pParent);
    pLabel->setObjectName(QString::fromLatin1(pszName));
    return pLabel;
}

QLabel *makeLink(QWidget *pParent, const char *pszName, const QString &stUrl, const QString &stText)
{
    QLabel *pLabel = makeLabel(pParent, pszName, QStringLiteral("<a href=\"%1\">%2</a>").arg(stUrl, stText));
    // Rich text is set outright instead of being detected, and the browser flags make the link
    // work by mouse and keyboard. The label opens the address itself, so no slot is connected.
    pLabel->setTextFormat(Qt::RichText);
    pLabel->setTextInteractionFlags(Qt::TextBrowserInteraction);
    pLabel->setOpenExternalLinks(true);
    return pLabel;
}

QSpacerItem *expanding()
{
    return new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum);
}

QString siteUrl(const char *pszHost, const char *pszPath)
{
    // The prefix brings its own dot and the path no leading slash, as the pattern supplies the one
    // after the domain; an empty path leaves the address ending in it.
    return QStringLiteral("https://%1%2/%3")
        .arg(QLatin1String(pszHost), QCoreApplication::organizationDomain(), QLatin1String(pszPath));
}

} // namespace

QString CAboutDlg::versionText()
{
    // __DATE__ is the day this source was last compiled, so a build that does not recompile it
    // keeps the older date.
    return QStringLiteral("%1 (%2)").arg(QCoreApplication::applicationVersion(), QLatin1String(__DATE__));
}

QString CAboutDlg::revisionText()
{
    return QStringLiteral("%1 X64").arg(KOVA_REVISION);
}

QString CAboutDlg::homePageUrl()
{
    return siteUrl("www.", "");
}

QString CAboutDlg::forumUrl()
{
    return siteUrl("forum.", "");
}

QString CAboutDlg::manualUrl()
{
    return siteUrl("www.", "manual/kova4");
}

CAboutDlg::CAboutDlg(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("dlgAbout"));
    // Translations are looked up under the context "dlgAbout"; a text given another context would
    // miss its entry and show in English.
    setWindowTitle(QCoreApplication::translate("dlgAbout", "About"));
    resize(372, 285);
    auto *pForm = new QFormLayout(this);
    pForm->setObjectName(QStringLiteral("formLayout"));
    pForm->setFormAlignment(Qt::AlignHCenter | Qt::AlignTop);

    auto *pTop = new QHBoxLayout;
    pTop->setObjectName(QStringLiteral("horizontalLayout"));
    pTop->setContentsMargins(20, 0, 0, 0);
    pTop->addSpacerItem(expanding());
    QLabel *pLogo = makeLabel(this, "label_logo", QString());
    pLogo->setPixmap(QPixmap(QStringLiteral(":/res/logo.png")));
    // The picture is stretched to the fixed 96 by 96 pixels, whatever its own size.
    pLogo->setScaledContents(true);
    pLogo->setFixedSize(96, 96);
    pTop->addWidget(pLogo);
    auto *pVersionGrid = new QGridLayout;
    pVersionGrid->setObjectName(QStringLiteral("gridLayout_2"));
    // Expanding rows 0 and 3 keep the two text rows centred beside the logo.
    pVersionGrid->addItem(new QSpacerItem(20, 20, QSizePolicy::Minimum, QSizePolicy::Expanding), 0, 0);
    QLabel *pVersion = makeLabel(this, "label_Version", QCoreApplication::translate("dlgAbout", "Version"));
    pVersion->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    pVersionGrid->addWidget(pVersion, 1, 0);
    pVersionGrid->addWidget(makeLabel(this, "label_VersionNumber", versionText()), 1, 1);
    pVersionGrid->addWidget(makeLabel(this, "labelRevision", QCoreApplication::translate("dlgAbout", "Revision")), 2,
                            0);
    pVersionGrid->addWidget(makeLabel(this, "labelSVN", revisionText()), 2, 1);
    pVersionGrid->addItem(new QSpacerItem(20, 20, QSizePolicy::Minimum, QSizePolicy::Expanding), 3, 0);
    pTop->addLayout(pVersionGrid);
    pTop->addSpacerItem(expanding());
    pForm->addRow(pTop);

    auto *pNoticeRow = new QHBoxLayout;
    pNoticeRow->setObjectName(QStringLiteral("horizontalLayout_2"));
    pNoticeRow->addSpacerItem(expanding());
    // The name is put in after translation, since the lookup needs the text with its %1.
    pNoticeRow->addWidget(
        makeLabel(this, "label_Notice",
                  QCoreApplication::translate("dlgAbout", "Copyright \u00a9 %1. A station program for radio amateurs.")
                      .arg(QCoreApplication::organizationName())));
    pNoticeRow->addSpacerItem(expanding());
    pForm->addRow(pNoticeRow);

    auto *pLinks = new QGridLayout;
    pLinks->setObjectName(QStringLiteral("gridLayout"));
    pLinks->setHorizontalSpacing(9);
    pLinks->setContentsMargins(20, 20, 0, 0);
    pLinks->setSizeConstraint(QLayout::SetMaximumSize);
    pLinks->addWidget(makeLabel(this, "label_Home", QCoreApplication::translate("dlgAbout", "Home Page")), 0, 1);
    pLinks->addWidget(makeLink(this, "label_HomeLink", homePageUrl(), homePageUrl()), 0, 2);
    // Spacers in columns 0 and 3 of this one row widen those columns for the whole grid, and so
    // hold all three link rows towards the middle.
    pLinks->addItem(expanding(), 1, 0);
    pLinks->addWidget(makeLabel(this, "label_Forum", QCoreApplication::translate("dlgAbout", "Kova Forum")), 1, 1);
    pLinks->addWidget(makeLink(this, "label_ForumLink", forumUrl(), forumUrl()), 1, 2);
    pLinks->addItem(expanding(), 1, 3);
    pLinks->addWidget(makeLabel(this, "label_Help", QCoreApplication::translate("dlgAbout", "Help")), 2, 1);
    pLinks->addWidget(makeLink(this, "label", manualUrl(), QCoreApplication::translate("dlgAbout", "User Manual")), 2,
                      2);
    pForm->addRow(pLinks);
}

CAboutDlg::~CAboutDlg() = default;
