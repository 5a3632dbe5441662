#pragma once

#include <QWidget>

// The About page: the program logo, the version with the build date, the
// build revision, links to the home page, the forum and the user manual on
// the organisation's web domain (opened in the system's browser), and the
// notice line. A plain widget; the configuration dialog holds it as its
// first page. GUI thread only.
class CAboutDlg : public QWidget
{
    Q_OBJECT
public:
    explicit CAboutDlg(QWidget *parent = nullptr);
    ~CAboutDlg() override;

    // "1.4.2 (Jan 11 2022)": the application version and the build date.
    static QString versionText();
    // The build's revision (the commit count at configure time) and " X64".
    static QString revisionText();
    // The three link targets on the organisation domain.
    static QString homePageUrl();
    static QString forumUrl();
    static QString manualUrl();
};
