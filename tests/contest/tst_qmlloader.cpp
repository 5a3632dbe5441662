// QML cases of the contest folder driven by Qt Quick Test (tests/contest/qml):
// the built-in loader of user plug-ins (tst_qmlloader.qml), with the context
// the runner gives its views and a stand-in runner that counts the loader's
// calls; the custom contest rules as the type ContestData
// (tst_contestdata.qml), registered as the main window registers it.

#include "contest/contestqmltypes.h"
#include "tests/common/testdirs.h"

#include <QObject>
#include <QQmlContext>
#include <QQmlEngine>
#include <QUrl>
#include <QtQuickTest>

// What the loader calls on the runner ("parentObj").
class LoaderRunner : public QObject
{
    Q_OBJECT
    Q_PROPERTY(int loadedCount MEMBER m_iLoaded NOTIFY changed)
    Q_PROPERTY(int closedCount MEMBER m_iClosed NOTIFY changed)
    Q_PROPERTY(QString lastLoaded MEMBER m_stLoaded NOTIFY changed)
    Q_PROPERTY(QString lastClosed MEMBER m_stClosed NOTIFY changed)
public slots:
    void loadedQML(QString strCmd)
    {
        ++m_iLoaded;
        m_stLoaded = strCmd;
        emit changed();
    }
    void closeQML(QString strCmd)
    {
        ++m_iClosed;
        m_stClosed = strCmd;
        emit changed();
    }
    void reset()
    {
        m_iLoaded = m_iClosed = 0;
        m_stLoaded.clear();
        m_stClosed.clear();
        emit changed();
    }

signals:
    void changed();

private:
    int m_iLoaded = 0;
    int m_iClosed = 0;
    QString m_stLoaded;
    QString m_stClosed;
};

class LoaderSetup : public QObject
{
    Q_OBJECT
public slots:
    void qmlEngineAvailable(QQmlEngine *pEngine)
    {
        QQmlContext *pContext = pEngine->rootContext();
        pContext->setContextProperty(QStringLiteral("parentObj"), &m_runner);
        pContext->setContextProperty(QStringLiteral("targetQML"),
                                     QUrl::fromLocalFile(testdirs::sourceDir("/tests/contest/qml/loaderfixture.qml")));
        pContext->setContextProperty(QStringLiteral("loaderUrl"),
                                     QUrl::fromLocalFile(testdirs::sourceDir("/resources/res/qml/qmlLoader.qml")));
    }

private:
    LoaderRunner m_runner;
};

int main(int argc, char **argv)
{
    qputenv("QT_QUICK_BACKEND", "software");
    registerContestQmlTypes(nullptr);
    LoaderSetup setup;
    const QByteArray baDir = testdirs::sourceDir("/tests/contest/qml").toLocal8Bit();
    return quick_test_main_with_setup(argc, argv, "tst_qmlloader", baDir.constData(), &setup);
}

#include "tst_qmlloader.moc"
