// Shows the general settings page ("settings"), the band plan page on a
// fresh logbook with the default rows ("bandmap"), or one of the image
// dialogs ("editor", "resize", "rotate") on a drawn picture, for pictures
// (scripts/screenshot-settingspages). Not a test.

#include "config/bandmappage.h"
#include "config/configurationpage.h"
#include "config/imageeditor.h"
#include "logbook/bandplan.h"
#include "logbook/cdbquorvel.h"
#include "tests/common/demolook.h"

#include <QApplication>
#include <QLinearGradient>
#include <QPainter>
#include <QTemporaryDir>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    kovatest::applyDemoLook(app);
    const QString stWhich = argc > 1 ? QString::fromLatin1(argv[1]) : QStringLiteral("settings");
    QTemporaryDir dir;

    QImage picture(480, 270, QImage::Format_ARGB32);
    {
        QPainter painter(&picture);
        QLinearGradient gradient(0, 0, 480, 270);
        gradient.setColorAt(0, QColor(20, 60, 140));
        gradient.setColorAt(1, QColor(240, 180, 40));
        painter.fillRect(picture.rect(), gradient);
        painter.setPen(Qt::white);
        painter.setFont(QFont(QStringLiteral("Sans"), 28));
        painter.drawText(picture.rect(), Qt::AlignCenter, QStringLiteral("Kova4"));
    }

    QWidget *pShown = nullptr;
    if (stWhich == QLatin1String("bandmap")) {
        if (!CDBQuorvel::instance()->openFile(dir.filePath(QStringLiteral("quorvel.db3"))))
            return 1;
        reloadBandLists();
        pShown = new CBandMapPage;
    } else if (stWhich == QLatin1String("editor")) {
        pShown = new ImageEditor(picture);
    } else if (stWhich == QLatin1String("resize")) {
        pShown = new ImageResize(picture);
    } else if (stWhich == QLatin1String("rotate")) {
        pShown = new ImageRotate(picture);
    } else {
        SGeneralSettings settings;
        pShown = new CConfigurationPage(settings);
    }
    if (stWhich == QLatin1String("settings") || stWhich == QLatin1String("bandmap"))
        pShown->resize(980, 740);
    pShown->show();
    const int iResult = app.exec();
    delete pShown;
    return iResult;
}
